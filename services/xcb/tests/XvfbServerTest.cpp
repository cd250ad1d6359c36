// The test server's own ending: a server that does not end when asked is killed, so a test
// program never waits on it without end.

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "testing/XvfbServer.h"

namespace fs = std::filesystem;

TEST(XvfbServerTest, AServerThatIgnoresTheRequestToEndIsKilled) {
    std::string dirTemplate = (fs::temp_directory_path() / "xvfb-stand-in-XXXXXX").string();
    ASSERT_NE(mkdtemp(dirTemplate.data()), nullptr);
    const fs::path dir = dirTemplate;
    // A stand-in that tells a display number, ignores SIGTERM and would run for ten minutes.
    {
        std::ofstream script(dir / "Xvfb");
        script << "#!/bin/sh\ntrap '' TERM\necho $$ > '" << (dir / "pid").string()
               << "'\necho 97 >&3\nexec sleep 600\n";
    }
    fs::permissions(dir / "Xvfb", fs::perms::owner_all);
    const char* oldPath = std::getenv("PATH");
    const std::string saved = oldPath ? oldPath : "";
    setenv("PATH", (dir.string() + ":" + saved).c_str(), 1);
    pid_t pid = -1;
    {
        XvfbServer server;
        setenv("PATH", saved.c_str(), 1);
        ASSERT_EQ(server.Name(), ":97") << server.WhyNot();
        std::ifstream(dir / "pid") >> pid;
        ASSERT_GT(pid, 0);
        EXPECT_EQ(kill(pid, 0), 0); // running
    }
    // Ended and reaped.
    errno = 0;
    EXPECT_EQ(kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    fs::remove_all(dir);
}
