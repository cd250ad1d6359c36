#pragma once
// Another program a test runs (xclip, the program itself): under timeout(1), so that it ends by
// itself and is killed when it overruns, and in a process group of its own, so that whatever
// it starts ends with it. Its standard output is taken as the test looks, so that the test
// can go on answering it (pumping the display) until it has ended: nothing waits on it
// blindly, and nothing it waits for is held up by the test.

#include <sys/types.h>

#include <string>

class BoundedProgram {
public:
    // Generous: a loaded machine runs a test's helper many times slower than an idle one.
    static constexpr int kSeconds = 120;

    // Starts `sh -c command` with its standard input and error on /dev/null; SIGTERM after
    // `seconds`, SIGKILL 5 s later.
    explicit BoundedProgram(const std::string& command, int seconds = kSeconds);
    // Kills its group if it still runs, and reaps it.
    ~BoundedProgram();
    BoundedProgram(const BoundedProgram&) = delete;
    BoundedProgram& operator=(const BoundedProgram&) = delete;

    // Takes what it has written; true once it has ended (at once when it could not start).
    bool Ended();
    // Its standard output so far.
    const std::string& Output() const { return output_; }
    // Its exit status once it has ended (124 when it overran); -1 before, or when it did not
    // exit by itself.
    int Status() const { return status_; }

    // Runs a program that needs nothing of the caller to its end; its exit status.
    static int Run(const std::string& command, int seconds = kSeconds);

private:
    void Read();

    pid_t pid_ = -1;
    int out_ = -1;
    int status_ = -1;
    std::string output_;
};
