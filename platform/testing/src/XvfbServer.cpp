#include "testing/XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// Asks the server to end and waits for it: 5 s at most, then it is killed.
void Stop(pid_t pid) {
    kill(pid, SIGTERM);
    for (int waited = 0; waited < 100; ++waited) {
        if (waitpid(pid, nullptr, WNOHANG) != 0) return;
        usleep(50000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

} // namespace

XvfbServer::XvfbServer(int display) {
    // Given a display, the server takes that one and still writes its number.
    const std::string wanted = display >= 0 ? ":" + std::to_string(display) : "";
    std::vector<const char*> args = {"Xvfb"};
    if (!wanted.empty()) args.push_back(wanted.c_str());
    for (const char* arg :
         {"-displayfd", "3", "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset"})
        args.push_back(arg);
    args.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) {
        whyNot = "no pipe for Xvfb";
        return;
    }
    pid = fork();
    if (pid == 0) {
        // The server keeps none of the test's descriptors: a pipe it held open would keep a
        // death test's parent waiting after the test process ended.
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        dup2(fds[1], 3);
        close_range(4, ~0u, 0);
        execvp("Xvfb", const_cast<char* const*>(args.data()));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    // The server writes its display number once it accepts connections (a loaded machine may
    // take many seconds to start it).
    while (pid > 0 && poll(&p, 1, 60000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty()) {
        whyNot = "Xvfb did not start (is the package xvfb installed?)";
        if (pid > 0) Stop(pid);
        pid = -1;
        return;
    }
    name = ":" + number;
}

XvfbServer::~XvfbServer() {
    if (pid > 0) Stop(pid);
}

XvfbServer& XvfbServer::Shared() {
    static XvfbServer server;
    return server;
}

void XvfbServer::Kill() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
    const std::string number = name.substr(1);
    unlink(("/tmp/.X11-unix/X" + number).c_str());
    unlink(("/tmp/.X" + number + "-lock").c_str());
}
