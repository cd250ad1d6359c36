// The HTML help control's one entry, served by ordinal 14 (the ANSI help function). Each
// request goes into the layer's help log; with a display connected, a request to show the
// file (its default topic or a context) opens it with the desktop's viewer, xdg-open. When
// xdg-open is missing or refuses the page, a message box says so and gives its address.
//
// A help "file" that is a folder holds the help unpacked: HTML pages, "index.html" its default
// topic, and "context.map" mapping context ids to pages, one "id page" pair a line (the id in
// decimal or 0x hex, the page relative to the folder, "#anchor" allowed). The viewer is given
// the page; a context the map does not know opens the default topic.

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <win32/help.h>
#include <win32/module.h>
#include <win32/user.h>

extern char** environ;

namespace {

// The file part of "file.chm::/topic.htm".
std::string HelpFileOf(LPCSTR file) {
    std::string path = file != nullptr ? file : "";
    const std::size_t topic = path.find("::");
    if (topic != std::string::npos) path.erase(topic);
    return path;
}

// The topic part of "file.chm::/topic.htm", without its leading slash; empty when none.
std::string TopicOf(LPCSTR file) {
    const std::string path = file != nullptr ? file : "";
    const std::size_t topic = path.find("::");
    if (topic == std::string::npos) return "";
    std::string page = path.substr(topic + 2);
    while (!page.empty() && page.front() == '/')
        page.erase(0, 1);
    return page;
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The page of a context in the folder's map, or "" when the map does not name it.
std::string MappedPage(const std::string& folder, DWORD_PTR context) {
    std::ifstream map(folder + "/context.map");
    for (std::string line; std::getline(map, line);) {
        std::istringstream fields(line);
        std::string id, page;
        if (!(fields >> id >> page) || id.front() == '#') continue;
        char* end = nullptr;
        const unsigned long long value = std::strtoull(id.c_str(), &end, 0);
        if (end != nullptr && *end == '\0' && value == context) return page;
    }
    return "";
}

// A file URL of the path, so that a page's anchor reaches the browser.
std::string FileUrl(const std::string& path, const std::string& anchor) {
    static const char hex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            url += char(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return anchor.empty() ? url : url + "#" + anchor;
}

// What the viewer is given: the file itself, or for a help folder the page asked for.
std::string Target(LPCSTR file, UINT command, DWORD_PTR data) {
    const std::string path = HelpFileOf(file);
    if (!IsFolder(path)) return path;
    std::string page = TopicOf(file);
    if (command == HH_HELP_CONTEXT) page = MappedPage(path, data);
    if (page.empty()) page = "index.html";
    const std::size_t hash = page.find('#');
    const std::string anchor = hash == std::string::npos ? "" : page.substr(hash + 1);
    return FileUrl(path + "/" + page.substr(0, hash), anchor);
}

// How long the viewer's starter may take to say whether it took the page. xdg-open hands
// the page to the desktop's opener and ends at once; where it runs a browser itself it stays
// as long as the browser does, so a starter still running after this time is taken to show it.
constexpr int handOverMilliseconds = 2000;

// Taken also when the starter is still at it after the time.
enum class HandOver { Taken, NoStarter, Refused, NotRun };

struct HandOverResult {
    HandOver outcome = HandOver::Taken;
    int status = 0; // the starter's exit status when it refused
};

constexpr int stillRunning = -1;
constexpr int noStatus = -2;

// The exit status line the starter's shell writes: stillRunning when none came within the
// time, noStatus when the shell ended without one.
int ReadStatus(int fd) {
    std::string text;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(handOverMilliseconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return stillRunning;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) return stillRunning;
        if (ready < 0) return noStatus;
        char buffer[16];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break; // the shell is gone
        text.append(buffer, std::size_t(n));
        if (text.find('\n') != std::string::npos) break;
    }
    char* end = nullptr;
    const long status = std::strtol(text.c_str(), &end, 10);
    return end != text.c_str() && status >= 0 ? int(status) : noStatus;
}

// Starts xdg-open on the target in the background: a shell puts it there and ends at once, so
// no child is left to reap and a viewer that stays open never holds the program up. The
// background shell writes xdg-open's exit status down a pipe, which neither xdg-open nor what
// it starts holds open.
HandOverResult OpenWithViewer(const std::string& target) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return {HandOver::NotRun, 0};
    // The child gets the writing end as descriptor 3; one already numbered 3 would keep its
    // close-on-exec mark through the copy onto itself.
    if (fds[1] == 3) {
        const int moved = ::fcntl(fds[1], F_DUPFD_CLOEXEC, 4);
        ::close(fds[1]);
        if (moved < 0) {
            ::close(fds[0]);
            return {HandOver::NotRun, 0};
        }
        fds[1] = moved;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    const char* argv[] = {"/bin/sh",
                          "-c",
                          "( xdg-open \"$1\" 3>&-; echo $? >&3 ) </dev/null >/dev/null 2>&1 &",
                          "sh",
                          target.c_str(),
                          nullptr};
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, "/bin/sh", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        return {HandOver::NotRun, 0};
    }
    const int status = ReadStatus(fds[0]);
    // A background shell that writes later finds no reader and ends.
    ::close(fds[0]);
    int shellStatus = 0;
    while (waitpid(pid, &shellStatus, 0) < 0 && errno == EINTR) {
    }
    // 127: the shell found no xdg-open; 126: it found one it cannot run.
    if (status == 127 || status == 126) return {HandOver::NoStarter, status};
    if (status == noStatus) return {HandOver::NotRun, 0};
    if (status > 0) return {HandOver::Refused, status};
    return {HandOver::Taken, 0};
}

// Tells the user that the page did not open, with its address to open by hand.
void TellNotShown(HWND caller, const HandOverResult& result, const std::string& target) {
    std::string why;
    if (result.outcome == HandOver::NoStarter)
        why = "xdg-open, which hands pages to the desktop's viewer, was not found (it comes with "
              "xdg-utils).";
    else if (result.outcome == HandOver::Refused)
        why = "the desktop has no viewer for it (xdg-open ended with status " +
              std::to_string(result.status) + ").";
    else
        why = "xdg-open could not be run.";
    const std::string text =
        "The help page could not be shown: " + why + "\n\nOpen it by hand:\n" + target;
    ::MessageBoxA(caller, text.c_str(), "Help", MB_OK | MB_ICONEXCLAMATION);
}

HWND HtmlHelpEntry(HWND caller, LPCSTR file, UINT command, DWORD_PTR data) {
    ::HtmlHelpA(caller, file, command, data);
    if ((command == HH_DISPLAY_TOPIC || command == HH_HELP_CONTEXT) && ::SdDisplayActive()) {
        const std::string target = Target(file, command, data);
        if (!target.empty()) {
            const HandOverResult result = OpenWithViewer(target);
            if (result.outcome != HandOver::Taken) TellNotShown(caller, result, target);
        }
    }
    // The viewer is another program: there is no help window of ours.
    return nullptr;
}

} // namespace

extern "C" {
__attribute__((visibility("default"))) extern const SdOrdinalEntry SdOrdinalTable[];
const SdOrdinalEntry SdOrdinalTable[] = {
    {14, reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&HtmlHelpEntry))},
    {0, nullptr},
};
} // extern "C"
