/*
 * Splits a command line by Windows quoting rules and starts its first word with posix_spawnp,
 * which searches PATH, passing this process's environment. RunProcessAndWait then polls the child
 * until a timeout. A child still running when the wait ends, or any child when the timeout is -1,
 * goes to a detached thread that reaps it, so none stays a zombie. A failed start shows a message
 * box and nothing is waited for.
 */
#include "support/ProcessLaunch.h"

#include <cerrno>
#include <chrono>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <win32/user.h>

extern char** environ;

namespace {

bool Blank(char c) {
    return c == ' ' || c == '\t';
}

// Waits for the child in the background so that it never stays a zombie.
void ReapLater(pid_t pid) {
    std::thread([pid] {
        // Only an interrupted wait is retried; the child's end or any other error lets the thread
        // finish.
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

// True once the child has ended (and been reaped) within the time.
bool WaitFor(pid_t pid, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        pid_t done = ::waitpid(pid, nullptr, WNOHANG);
        // Any error other than EINTR means there is nothing left to wait for, so it counts as
        // ended.
        if (done == pid || (done < 0 && errno != EINTR)) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(pause);
        // The pause doubles through 1, 2, 4, 8, 16 and 32 ms, then stays at 32 ms.
        if (pause < std::chrono::milliseconds(20)) pause *= 2;
    }
}

} // namespace

// The program name is taken literally up to a blank or closing quote. Later arguments follow the
// backslash rules: backslashes before a quote are halved, an odd one left over makes the quote
// literal, and backslashes anywhere else stay as they are. A missing closing quote runs to the end
// of the line.
std::vector<std::string> SplitCommandLine(const char* commandLine) {
    std::vector<std::string> args;
    if (!commandLine) return args;
    const char* p = commandLine;
    while (Blank(*p))
        ++p;
    if (!*p) return args;

    // The program: no backslash rules.
    std::string program;
    if (*p == '"') {
        for (++p; *p && *p != '"'; ++p)
            program += *p;
        if (*p == '"') ++p;
    } else {
        for (; *p && !Blank(*p); ++p)
            program += *p;
    }
    args.push_back(program);

    for (;;) {
        while (Blank(*p))
            ++p;
        if (!*p) break;
        std::string arg;
        bool quoted = false;
        while (*p && (quoted || !Blank(*p))) {
            if (*p == '\\') {
                std::size_t slashes = 0;
                while (*p == '\\') {
                    ++slashes;
                    ++p;
                }
                if (*p == '"') {
                    // For example, a\\"b c" gives a, one backslash, then a quoted part: a\b c.
                    arg.append(slashes / 2, '\\');
                    if (slashes % 2) {
                        arg += '"';
                        ++p;
                    }
                } else {
                    arg.append(slashes, '\\');
                }
            } else if (*p == '"') {
                // Inside quotes, a doubled quote is one literal quote: "a""b" gives a"b.
                if (quoted && p[1] == '"') {
                    arg += '"';
                    p += 2;
                } else {
                    quoted = !quoted;
                    ++p;
                }
            } else {
                arg += *p++;
            }
        }
        args.push_back(arg);
    }
    return args;
}

void RunProcessAndWait(const char* commandLine, int timeoutMs) {
    std::vector<std::string> args = SplitCommandLine(commandLine);
    pid_t pid = -1;
    int error = ENOENT;
    // An empty program name never reaches the spawn, so error stays ENOENT and the failure is
    // reported.
    if (!args.empty() && !args[0].empty()) {
        std::vector<char*> argv;
        // argv points into the strings held in args, which must live until posix_spawnp returns.
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        error = ::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    }
    if (error != 0) {
        std::string text = std::string("Unable to run:") + (commandLine ? commandLine : "");
        MessageBoxA(nullptr, text.c_str(), nullptr, MB_OK);
        return;
    }
    // A timeout of -1 skips waiting entirely; any other negative timeout polls once.
    if (timeoutMs == -1 || !WaitFor(pid, timeoutMs < 0 ? 0 : timeoutMs)) ReapLater(pid);
}
