/*
 * Runs a shell command under timeout(1) in a new process group, with its standard output on a
 * nonblocking pipe that Ended drains each time it is asked. Run loops on Ended with short polls,
 * and the destructor kills the whole group and reaps it.
 */
#include "testing/BoundedProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

BoundedProgram::BoundedProgram(const std::string& command, int seconds) {
    int fds[2];
    // O_CLOEXEC keeps both pipe ends out of the child; the dup2 onto descriptor 1 hands it the
    // write end alone.
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&files, fds[1], 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes timeout the leader of a new group whose id is its pid, which the destructor's
    // kill(-pid_) relies on.
    posix_spawnattr_setpgroup(&attributes, 0);
    const std::string limit = std::to_string(seconds);
    const char* argv[] = {"timeout",       "-k",   "5", limit.c_str(), "sh", "-c",
                          command.c_str(), nullptr};
    if (posix_spawnp(&pid_, "timeout", &files, &attributes, const_cast<char* const*>(argv),
                     environ) != 0)
        pid_ = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    // The parent must drop its write end, or reads never see the end of the output.
    close(fds[1]);
    if (pid_ > 0)
        out_ = fds[0];
    else
        close(fds[0]);
}

BoundedProgram::~BoundedProgram() {
    if (pid_ > 0) {
        kill(-pid_, SIGKILL); // the group: timeout, the shell and what they started
        waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
}

void BoundedProgram::Read() {
    char buffer[65536];
    while (out_ >= 0) {
        const ssize_t n = read(out_, buffer, sizeof buffer);
        if (n > 0) {
            output_.append(buffer, size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return; // nothing more for now
        close(out_);                          // the end of its output
        out_ = -1;
    }
}

bool BoundedProgram::Ended() {
    Read();
    if (pid_ <= 0) return true;
    int status = 0;
    const pid_t reaped = waitpid(pid_, &status, WNOHANG);
    if (reaped == 0) return false;
    // A child ended by a signal leaves status_ at -1.
    if (reaped == pid_ && WIFEXITED(status)) status_ = WEXITSTATUS(status);
    pid_ = -1;
    Read(); // what it wrote before it ended
    return true;
}

int BoundedProgram::Run(const std::string& command, int seconds) {
    BoundedProgram program(command, seconds);
    while (!program.Ended()) {
        // With out_ at -1 poll ignores the entry and just waits the 20 ms.
        pollfd output{program.out_, POLLIN, 0}; // ignored once the output has ended
        poll(&output, 1, 20);
    }
    return program.Status();
}
