// The HTML help control's one entry, served by ordinal 14 (the ANSI help function). Each
// request goes into the layer's help log; with a display connected, a request to show the
// file (its default topic or a context) opens it with the desktop's viewer, xdg-open.
//
// A help "file" that is a folder holds the help unpacked: HTML pages, "index.html" its default
// topic, and "context.map" mapping context ids to pages, one "id page" pair a line (the id in
// decimal or 0x hex, the page relative to the folder, "#anchor" allowed). The viewer is given
// the page; a context the map does not know opens the default topic.

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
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

// The shell puts the viewer in the background and ends at once, so no child is left to reap
// and a viewer that stays open never holds the program up.
void OpenWithViewer(const std::string& file) {
    const char* argv[] = {"/bin/sh", "-c",         "xdg-open \"$1\" </dev/null >/dev/null 2>&1 &",
                          "sh",      file.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        return;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

HWND HtmlHelpEntry(HWND caller, LPCSTR file, UINT command, DWORD_PTR data) {
    ::HtmlHelpA(caller, file, command, data);
    if ((command == HH_DISPLAY_TOPIC || command == HH_HELP_CONTEXT) && ::SdDisplayActive()) {
        const std::string target = Target(file, command, data);
        if (!target.empty()) OpenWithViewer(target);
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
