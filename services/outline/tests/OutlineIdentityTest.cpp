// The outline engine's results recorded member for member (tests/data/identity-outline.txt):
// the shapes of the engine tests, smooth random outlines and the stored path files, outwards
// and inwards in every corner mode. Faster ways to the same results must keep them exactly.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "IdentityFixture.h"
#include "RandomPolygon.h"
#include "OutlineEngine.h"
#include "OutlineTestUtil.h"
#include "outline/OutlineManager.h"
#include "pathkit/BezRecordFile.h"

using pathtest::Identity;
using pathtest::IdentityTable;

namespace {

// Passed both to every Path made here and to the engine's accuracy setting, so any change to it
// feeds into every result checked against the recorded table.
constexpr float Accuracy = 0.01f;

// A function-local static, so the table is opened on first use and every test in this file checks
// against the same one.
IdentityTable& Table() {
    static IdentityTable table(SD_TEST_DATA_DIR "/identity-outline.txt");
    return table;
}

// For each distance this runs the engine in each of the three corner modes and checks the result
// under the key name/distance/mode. std::to_string prints a double with six decimals, so "square"
// at 2 gives keys beginning "square/2.000000/" and followed by the mode's number.
void Offsets(const std::string& name, const Path& source, std::initializer_list<double> distances) {
    for (double d : distances) {
        for (int mode : {OUTLINE_ROUND, OUTLINE_MITRE, OUTLINE_BEVEL}) {
            OutlineSettings s;
            s.distance = d;
            s.mode = mode;
            s.accuracy = Accuracy;
            // Run gets a fresh copy each time, so the same source serves every distance and mode
            // whatever Run does with its input.
            Path copy(source), out(Accuracy);
            OutlineEngine(s).Run(copy, out);
            Identity id;
            id.Add(out);
            Table().Check(name + "/" + std::to_string(d) + "/" + std::to_string(mode), id);
        }
    }
}

TEST(OutlineIdentity, TestShapes) {
    using namespace outlinetest;
    // The circle o gets a second, clockwise circle inside it, making a ring. The path two holds
    // two squares 2 apart. The bottom edge of kink bends up by 0.2 at its middle.
    Path square(Accuracy), o(Accuracy), rounded(Accuracy), two(Accuracy), kink(Accuracy);
    Rect(square, 0, 0, 20, 20);
    Circle(o, 0, 0, 10);
    Circle(o, 0, 0, 6, true);
    RoundedRect(rounded, 0, 0, 30, 12, 3);
    Rect(two, 0, 0, 10, 10);
    Rect(two, 12, 0, 22, 10);
    Polygon(kink, {{0, 0}, {10, 0.2f}, {20, 0}, {20, 10}, {0, 10}});
    // Negative distances go inwards. For example, -3 on the 20-wide square leaves a 14-wide square
    // under the round mode's key.
    Offsets("square", square, {2, -3, 0.3});
    Offsets("o", o, {2, -2, 5});
    Offsets("rounded", rounded, {1.5, -1, 4});
    Offsets("two", two, {1.5, -1});
    Offsets("kink", kink, {1, -1});
}

TEST(OutlineIdentity, SmoothRandomOutlines) {
    // Two seeds times two jag values give four outlines. jag / 1000 passes 0.05 and 0.3.
    for (unsigned seed : {31u, 33u}) {
        for (int jag : {50, 300}) {
            Path p = pathtest::Smoothed(pathtest::RandomPolygon(30, seed, jag / 1000.0, Accuracy));
            // Down to the size of the letters of a sign.
            Path small(Accuracy);
            // Each member is added as a cubic through its four points divided by 16. Only a
            // sub-path's first member supplies a MoveTo; each later one continues from the
            // previous end.
            for (const SubPath& sp : p.subPaths) {
                bool first = true;
                for (const PathMember& m : sp.members) {
                    auto f = [](const floatPoint& q) {
                        return floatPoint(q.x / 16.0f, q.y / 16.0f);
                    };
                    if (first) small.MoveTo(f(m.start));
                    first = false;
                    small.CurveTo(f(m.ctrl1), f(m.ctrl2), f(m.end));
                }
                small.ClosePath();
            }
            // The key combines seed and jag, for example "smooth31-50".
            Offsets("smooth" + std::to_string(seed) + "-" + std::to_string(jag), small,
                    {1.5, -1.5});
        }
    }
}

TEST(OutlineIdentity, StoredPathFiles) {
    const std::filesystem::path data = SD_TEST_DATA_DIR;
    // The second file is reached by a relative path four levels up, into pathkit's own test data.
    for (const auto& file : {data / "flyoff-spike.bez",
                             data / "../../../../pathkit/tests/data/bez/writer.bez"}) {
        std::ifstream in(file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // An unreadable or missing file stops the test here, before an empty path could be
        // outlined and compared.
        ASSERT_FALSE(bytes.empty()) << file;
        Path path(Accuracy);
        ReadBezRecords(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), path,
                       1, 1);
        // Only the file name goes into the key, for example "writer.bez", so keys do not depend on
        // where the data folder lies.
        Offsets(file.filename().string(), path, {1.5, -1.5});
    }
}

} // namespace
