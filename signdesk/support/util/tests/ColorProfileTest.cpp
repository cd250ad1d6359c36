// Calibration profiles and the tables and curve edits behind them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "support/ColorProfile.h"
#include "testing/PlatformTest.h"

namespace color_profile_test {

// Adds points in the order given, with no clamping or merging, so tests can build steps and
// out-of-range values.
CColorCurve ProfileCurve(std::initializer_list<std::pair<float, float>> points) {
    CColorCurve c;
    for (auto [x, y] : points) {
        c.input.Append(x);
        c.output.Append(y);
    }
    return c;
}

// Lists the pairs up to the input array's length, for whole-curve comparisons.
std::vector<std::pair<float, float>> ProfilePoints(const CColorCurve& c) {
    std::vector<std::pair<float, float>> out;
    for (std::uint16_t i = 0; i < c.input.Filled(); ++i)
        out.push_back({c.input[i], c.output[i]});
    return out;
}

TEST(ColorProfile, TablesFollowTheCurve) {
    BYTE table[256];
    // The default curves are identity, so every byte maps to itself.
    BuildCorrectionTable(ColorCurves().curve[0], table);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(table[i], i);
    BuildCorrectionTable(ProfileCurve({{0, 0.2f}, {1, 0.8f}}), table);
    // 0.2 × 255 = 51. At 128, 0.2 + 0.6 × 128/255 ≈ 0.501, and × 255 ≈ 127.8, which rounds to 128.
    // At 255, 0.8 × 255 = 204.
    EXPECT_EQ(table[0], 51);
    EXPECT_EQ(table[128], 128);
    EXPECT_EQ(table[255], 204);
    // A vertical step: the zero-length segment is skipped, the value after it taken.
    BuildCorrectionTable(ProfileCurve({{0, 0}, {0.5f, 0.2f}, {0.5f, 0.8f}, {1, 1}}), table);
    EXPECT_EQ(table[127], 51);  // 0.2 x 127/127.5
    EXPECT_EQ(table[128], 204); // 0.8 + 0.2 x (128/255 - 0.5) / 0.5
    // Outputs outside 0..1 are clamped.
    BuildCorrectionTable(ProfileCurve({{0, -0.5f}, {1, 1.5f}}), table);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[255], 255);
}

TEST(ColorProfile, MonotoneDragsPullNeighboursAndComeBack) {
    const CColorCurve base = ProfileCurve({{0, 0}, {0.25f, 0.25f}, {0.5f, 0.5f}, {0.75f, 0.75f}, {1, 1}});
    CColorCurve curve = base;
    int selected = 2, dragged = 2;
    // x stays at 0.5 within its neighbours, so the call returns true; lowering point 2 to 0.1
    // pulls point 1 down from 0.25 to 0.1.
    EXPECT_TRUE(MoveCurvePoint(curve, &base, 2, 0.5f, 0.1f, true, 255, &selected, &dragged));
    EXPECT_EQ(ProfilePoints(curve), (std::vector<std::pair<float, float>>{
                                 {0, 0}, {0.25f, 0.1f}, {0.5f, 0.1f}, {0.75f, 0.75f}, {1, 1}}));
    // Back up, still from the drag's start: the earlier point is as it was.
    MoveCurvePoint(curve, &base, 2, 0.5f, 0.5f, true, 255, &selected, &dragged);
    EXPECT_EQ(ProfilePoints(curve), ProfilePoints(base));
    // Raising to 0.9 pushes point 3 up to 0.9; point 4 at 1 is already above.
    MoveCurvePoint(curve, &base, 2, 0.5f, 0.9f, true, 255, &selected, &dragged);
    EXPECT_EQ(ProfilePoints(curve), (std::vector<std::pair<float, float>>{
                                 {0, 0}, {0.25f, 0.25f}, {0.5f, 0.9f}, {0.75f, 0.9f}, {1, 1}}));
    // Without the switch only the point moves; x stays between its neighbours.
    EXPECT_FALSE(MoveCurvePoint(curve, &base, 2, 0.9f, 0.1f, false, 255, &selected, &dragged));
    EXPECT_EQ(ProfilePoints(curve), (std::vector<std::pair<float, float>>{
                                 {0, 0}, {0.25f, 0.25f}, {0.75f, 0.1f}, {0.75f, 0.75f}, {1, 1}}));
    EXPECT_EQ(selected, 2);
}

// A point dragged onto its neighbour is merged away: the indexes stay on the curve.
TEST(ColorProfile, NormalisingKeepsTheIndexesInsideTheCurve) {
    const CColorCurve base = ProfileCurve({{0, 0}, {0.5f, 0.5f}, {1, 1}});
    CColorCurve curve = base;
    int selected = 2, dragged = 2;
    // x 0.2 is clamped up to 0.5, making point 2 equal to point 1, so point 2 is merged away and
    // both indexes move from 2 to 1.
    MoveCurvePoint(curve, &base, 2, 0.2f, 0.5f, false, 255, &selected, &dragged);
    EXPECT_EQ(ProfilePoints(curve), (std::vector<std::pair<float, float>>{{0, 0}, {0.5f, 0.5f}}));
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(dragged, 1);
    // Values outside the square are clamped; 1/100 apart counts as one point at scale 100.
    curve = ProfileCurve({{0, 0}, {0.004f, 0.004f}, {1, 1}});
    selected = 1;
    // With no base the curve itself is edited. (1.5, 1.2) clamps to (1, 1), and (0.004, 0.004)
    // lies within 0.01 of (0, 0), so point 1 goes and selected moves from 1 to 0.
    MoveCurvePoint(curve, nullptr, 2, 1.5f, 1.2f, false, 100, &selected, nullptr);
    EXPECT_EQ(ProfilePoints(curve), (std::vector<std::pair<float, float>>{{0, 0}, {1, 1}}));
    EXPECT_EQ(selected, 0);
}

// The exact bytes WriteColorProfile gives the default curves: the header, then four copies of one
// 24-byte curve, 104 bytes in all.
std::vector<unsigned char> IdentityProfile() {
    std::vector<unsigned char> bytes = {'W', 'L', 'U', 'T', 1, 0, 0, 0};
    for (int c = 0; c < 4; ++c) {
        const unsigned char curve[] = {1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0,    0, 0, 0,    0,
                                       0, 0, 0x80, 0x3F, 0, 0, 0x80, 0x3F};
        bytes.insert(bytes.end(), std::begin(curve), std::end(curve));
    }
    return bytes;
}

TEST(ColorProfile, ProfilesRoundTripByteForByte) {
    EXPECT_EQ(WriteColorProfile(ColorCurves()), IdentityProfile());
    ColorCurves curves;
    curves.curve[1] = ProfileCurve({{0, 0.1f}, {0.3f, 0.45f}, {1, 0.9f}});
    // A vertical step: both points at one x survive the round trip, since reading does no merging.
    curves.curve[3] = ProfileCurve({{0, 0}, {0.5f, 0.2f}, {0.5f, 0.8f}, {1, 1}});
    const std::vector<unsigned char> bytes = WriteColorProfile(curves);
    ColorCurves read;
    ASSERT_TRUE(ReadColorProfile(bytes.data(), bytes.size(), read));
    // Writing what was read gives back the same bytes.
    EXPECT_EQ(WriteColorProfile(read), bytes);
    EXPECT_EQ(ProfilePoints(read.curve[3]), ProfilePoints(curves.curve[3]));
}

TEST(ColorProfile, DamagedProfilesAreRefusedAndChangeNothing) {
    std::vector<unsigned char> good = WriteColorProfile([] {
        ColorCurves c;
        c.curve[0] = ProfileCurve({{0, 0.3f}, {1, 0.6f}});
        return c;
    }());
    // Copies the good profile with a 32-bit value placed at a byte offset: offset 4 is the file
    // version, 8 the first curve's version and 12 its point count.
    auto with = [&](std::size_t at, std::uint32_t v) {
        std::vector<unsigned char> b = good;
        std::memcpy(&b[at], &v, 4);
        return b;
    };
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    // The good profile is 104 bytes, so 88 remain after the first count, room for 11 pairs; both
    // oversized counts are refused before any allocation. Cutting 3 bytes leaves only 13 for the
    // last curve's 2 pairs.
    const Case cases[] = {
        {"wrong magic", [&] {
             auto b = good;
             b[0] = 'X';
             return b;
         }()},
        {"version 2", with(4, 2)},
        {"curve version 2", with(8, 2)},
        {"count past the bytes left", with(12, 1000)},
        {"count far past", with(12, 0xFFFFFFFF)},
        {"ends early", std::vector<unsigned char>(good.begin(), good.end() - 3)},
        {"only the magic", {'W', 'L', 'U', 'T'}},
    };
    for (const Case& c : cases) {
        ColorCurves curves;
        // Curve 2 is made different from the profile's and curve 0 is left at identity, so any
        // partial copy would show.
        curves.curve[2] = ProfileCurve({{0, 0.5f}, {1, 0.5f}});
        EXPECT_FALSE(ReadColorProfile(c.bytes.data(), c.bytes.size(), curves)) << c.what;
        EXPECT_EQ(ProfilePoints(curves.curve[2]), ProfilePoints(ProfileCurve({{0, 0.5f}, {1, 0.5f}}))) << c.what;
        EXPECT_EQ(ProfilePoints(curves.curve[0]), ProfilePoints(ColorCurves().curve[0])) << c.what;
    }
}

// Random damage to a profile: read or refused, never a crash (counts in the test's output).
TEST(ColorProfile, MutatedProfilesNeverCrashTheReader) {
    ColorCurves source;
    source.curve[0] = ProfileCurve({{0, 0.1f}, {0.4f, 0.5f}, {1, 0.9f}});
    const std::vector<unsigned char> good = WriteColorProfile(source);
    // A fixed seed makes every run apply the same edits.
    std::mt19937 random(123);
    int read = 0, refused = 0;
    for (int round = 0; round < 20000; ++round) {
        std::vector<unsigned char> b = good;
        // Each round makes 1 to 6 edits; each either overwrites a byte, cuts the end (possibly to
        // nothing) or inserts a byte.
        const int edits = 1 + int(random() % 6);
        for (int e = 0; e < edits; ++e) {
            switch (random() % 3) {
            case 0: b[random() % b.size()] = static_cast<unsigned char>(random()); break;
            case 1: b.resize(random() % (b.size() + 1)); break;
            default: b.insert(b.begin() + long(random() % (b.size() + 1)), static_cast<unsigned char>(random()));
            }
            // Stops once the buffer is empty, since the next overwrite would compute random() % 0.
            if (b.empty()) break;
        }
        ColorCurves curves;
        if (ReadColorProfile(b.data(), b.size(), curves)) {
            ++read;
            // Accepted curves also go through table building, so odd points produced by damage get
            // evaluated too.
            BYTE table[256];
            for (const CColorCurve& c : curves.curve)
                BuildCorrectionTable(c, table);
        } else {
            ++refused;
        }
    }
    std::cout << "mutated profiles: " << read << " read, " << refused << " refused\n";
    // Both counts being above zero shows the damage reaches both outcomes.
    EXPECT_GT(read, 0);
    EXPECT_GT(refused, 0);
}

class ColorProfileFileTest : public PlatformTest {};

TEST_F(ColorProfileFileTest, LoadingFillsTheTablesOrLeavesThemIdentity) {
    const std::string path = (DataFolder() / "Press.wcl").string();
    ColorCurves curves;
    curves.curve[0] = ProfileCurve({{0, 0.2f}, {1, 0.8f}});
    // Saves and loads back through the file; only curve 0 differs from identity.
    ASSERT_TRUE(SaveColorProfile(path.c_str(), curves));
    BYTE c[256], m[256], y[256], k[256];
    EXPECT_TRUE(LoadColorCorrection(path.c_str(), c, m, y, k));
    // 0.2 × 255 = 51 and 0.8 × 255 = 204, while the untouched m table stays identity.
    EXPECT_EQ(c[0], 51);
    EXPECT_EQ(c[255], 204);
    EXPECT_EQ(m[100], 100);
    // An empty name and a missing file both refill c with identity, replacing the 51 from before.
    for (const char* name : {"", "/no/such/profile.wcl"}) {
        EXPECT_FALSE(LoadColorCorrection(name, c, m, y, k)) << name;
        EXPECT_EQ(c[0], 0) << name;
        EXPECT_EQ(c[255], 255) << name;
    }
    // The file keeps the magic but is not a valid profile, so it counts as damaged and the tables
    // fall back to identity.
    std::ofstream(path, std::ios::trunc) << "WLUT broken";
    EXPECT_FALSE(LoadColorCorrection(path.c_str(), c, m, y, k));
    EXPECT_EQ(c[0], 0);
}

} // namespace color_profile_test
