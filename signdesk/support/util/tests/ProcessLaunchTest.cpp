#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>

#include "support/ProcessLaunch.h"
#include "testing/PlatformTest.h"

namespace fs = std::filesystem;

namespace {

// Children of this process: all of them, or only those that have ended but were never reaped.
int Children(bool zombiesOnly) {
    int n = 0;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        std::size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        long parent = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &parent) == 2 &&
            parent == ::getpid() && (state == 'Z' || !zombiesOnly))
            ++n;
    }
    return n;
}
int Zombies() {
    return Children(true);
}

TEST(SplitCommandLine, WindowsQuotingRules) {
    using V = std::vector<std::string>;
    struct Case {
        const char* line;
        V args;
    } cases[] = {
        {"", V{}},
        {"  prog  a\tb ", V{"prog", "a", "b"}},
        {"\"C:\\Program Files\\x.exe\" \"two words\"", V{"C:\\Program Files\\x.exe", "two words"}},
        {"p a\\\\\"b c\" d", V{"p", "a\\b c", "d"}},
        {"p a\\\\\\\"b", V{"p", "a\\\"b"}},
        {"p a\\b\\\\c", V{"p", "a\\b\\\\c"}},
        {"p \"a\"\"b\"", V{"p", "a\"b"}},
        {"p \"\"", V{"p", ""}},
        {"p \"open", V{"p", "open"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.line;
}

class ProcessLaunchTest : public PlatformTest {};

TEST_F(ProcessLaunchTest, WaitsForTheProcessWithinItsTime) {
    fs::path mark = DataFolder() / "mark";
    std::string line = "sh -c \"echo done > '" + mark.string() + "'\"";
    RunProcessAndWait(line.c_str(), 10000);
    EXPECT_TRUE(fs::exists(mark));
    EXPECT_EQ(Zombies(), 0);
}

// -1, and a wait shorter than the child's life, return while the child still runs; both
// children are reaped once they end, never left as zombies.
TEST_F(ProcessLaunchTest, MinusOneReturnsAtOnceAndLeavesNoZombie) {
    const fs::path go = DataFolder() / "go";
    // A child that ends once `go` exists (or after a minute of looking: bounded on its side
    // too), leaving `ended` behind.
    auto child = [&](const fs::path& ended) {
        return "sh -c \"i=0; while [ ! -e '" + go.string() +
               "' ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done; : > '" + ended.string() +
               "'\"";
    };
    const fs::path first = DataFolder() / "first", second = DataFolder() / "second";
    RunProcessAndWait(child(first).c_str(), -1);
    RunProcessAndWait(child(second).c_str(), 50); // outlives its wait
    // Neither call waited for its child's end: neither could end before `go`.
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(second));
    std::ofstream(go).close();
    // A minute is more than a child takes to see `go` however busy the machine: only a child
    // never reaped is still there after it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Children(false) > 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(fs::exists(first));
    EXPECT_TRUE(fs::exists(second));
    EXPECT_EQ(Zombies(), 0);
    EXPECT_EQ(Children(false), 0);
}

TEST_F(ProcessLaunchTest, AFailedStartIsReported) {
    PushMessageBoxAnswer(IDOK);
    RunProcessAndWait("sd-no-such-program --x", 1000);
    auto log = MessageBoxLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, "Unable to run:sd-no-such-program --x");
}

} // namespace
