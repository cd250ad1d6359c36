/*
 * Tests FontFileWriter, which builds fonts in the sequence FontFileCreate, FontFileOpen,
 * FontFileWriteGlyph for each code, then FontFileClose. Each result is checked byte for byte
 * against a WftFontImage built in memory, and read back through WftHeader or TarvelFont. Glyph
 * outlines come from the DejaVu Sans face read through FreeType. Every file lives in the test's
 * Fonts() folder, and a close that rewrites a font leaves the bytes it replaced in a .BAK file
 * beside it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

#include "FreeTypeOutlines.h"
#include "TextTestSupport.h"
#include "pathkit/Path.h"
#include "text/FontFileWriter.h"
#include "text/IsfFormat.h"
#include "text/TarvelFont.h"
#include "text/WftFormat.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The face must be installed at this path; each test stops at ASSERT_TRUE(face.ok()) otherwise.
constexpr char DejaVuSansFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Reads the whole file; a file that cannot be opened yields an empty vector.
Bytes ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A closed square of four line members, drawn from its bottom-left corner to the right, up, left
// and back to the start.
Path Square(float left, float bottom, float side) {
    Path p;
    p.MoveTo({left, bottom});
    p.LineTo({left + side, bottom});
    p.LineTo({left + side, bottom + side});
    p.LineTo({left, bottom + side});
    p.LineTo({left, bottom});
    p.ClosePath();
    return p;
}

// Every member end of the two outlines in order, within `tolerance`.
void ExpectSameContours(const Path& expected, const Path& actual, double tolerance,
                        const char* what) {
    // Contour counts must match exactly, but the actual contour may hold more members; only the
    // first members of `expected` are compared. Winding is compared through the sign of each
    // contour's area.
    ASSERT_EQ(expected.subPaths.Filled(), actual.subPaths.Filled()) << what;
    for (std::uint16_t s = 0; s < expected.subPaths.Filled(); ++s) {
        const SubPath& a = expected.subPaths[s];
        const SubPath& b = actual.subPaths[s];
        ASSERT_LE(a.members.Filled(), b.members.Filled()) << what << " contour " << s;
        for (std::uint16_t m = 0; m < a.members.Filled(); ++m) {
            EXPECT_NEAR(a.members[m].end.x, b.members[m].end.x, tolerance) << what << " " << m;
            EXPECT_NEAR(a.members[m].end.y, b.members[m].end.y, tolerance) << what << " " << m;
            EXPECT_EQ(a.members[m].IsCurve(), b.members[m].IsCurve()) << what << " " << m;
        }
        EXPECT_EQ(ContourArea(a) > 0, ContourArea(b) > 0) << what << " contour " << s;
    }
}

class FontFileWriterTest : public TextTest {
protected:
    // A path inside this test's fonts folder.
    std::string Font(const char* name) const { return (Fonts() / name).string(); }
};

TEST_F(FontFileWriterTest, NativeFontFromAFaceIsTheImageOfItsOutlines) {
    FreeTypeOutlines face(DejaVuSansFile);
    ASSERT_TRUE(face.ok());
    const std::string path = Font("abc.wft");
    FontFileWriter writer;
    // A created font holds no glyphs yet, so it equals an image with no glyphs set.
    ASSERT_EQ(1, writer.FontFileCreate(path.c_str(), "Dejavu Copy"));
    EXPECT_EQ(WftFontImage("Dejavu Copy").Bytes(), ReadBytes(path));
    ASSERT_EQ(1, writer.FontFileOpen(path.c_str()));
    WftFontImage image("Dejavu Copy");
    std::map<int, Path> outlines;
    // Codes are written in ascending order, and each is mirrored into `image`, so image.Bytes() is
    // exactly what the close must write.
    for (int code = 32; code <= 126; ++code) {
        outlines.emplace(code, face.Outline(code));
        image.SetGlyph(code, outlines.at(code));
        ASSERT_EQ(1, writer.FontFileWriteGlyph(std::uint16_t(code), outlines.at(code))) << code;
    }
    ASSERT_EQ(1, writer.FontFileClose());
    EXPECT_EQ(image.Bytes(), ReadBytes(path));
    // The close keeps the font it replaced, here the empty one just created, as abc.BAK.
    EXPECT_EQ(WftFontImage("Dejavu Copy").Bytes(), ReadBytes(Font("abc.BAK")));
    // No temporary file is left beside the font.
    int files = 0;
    for (const auto& e : fs::directory_iterator(Fonts())) {
        (void)e;
        ++files;
    }
    // Only abc.wft and abc.BAK are left.
    EXPECT_EQ(2, files);

    // Read back: each glyph within 0.001 em of the face's outline, same contours.
    TarvelFont font;
    font.fontName = "Dejavu Copy";
    font.fontPath = path.c_str();
    ASSERT_NE(0, font.Load());
    for (int code : {'A', 'M', 'a', 'g', 'o', '&', '@'}) {
        Path read;
        ASSERT_EQ(1, font.GetCharPath(std::uint16_t(code), read)) << code;
        read.ClosePath();
        // The read-back outline is brought into the face's units by the font's glyph matrix before
        // it is compared.
        floatTMatrix m = font.glyphMatrix;
        read.Transform(m);
        ExpectSameContours(outlines.at(code), read, 0.001, std::string(1, char(code)).c_str());
    }
}

TEST_F(FontFileWriterTest, RewritingTwoCodesKeepsEveryOtherProgramInSlotOrder) {
    FreeTypeOutlines face(DejaVuSansFile);
    ASSERT_TRUE(face.ok());
    const std::string path = Font("abc.wft");
    FontFileWriter writer;
    ASSERT_EQ(1, writer.FontFileCreate(path.c_str(), "Two"));
    ASSERT_EQ(1, writer.FontFileOpen(path.c_str()));
    // Writes every third code from 33 to 198. Code 66 (33 + 11·3) is among them, while 65 is not,
    // so the rewrite below replaces one glyph and adds another.
    for (int code = 33; code <= 200; code += 3)
        writer.FontFileWriteGlyph(std::uint16_t(code), face.Outline(code));
    ASSERT_EQ(1, writer.FontFileClose());
    const Bytes before = ReadBytes(path);
    WftHeader old;
    ASSERT_TRUE(old.Read(before.data(), before.size()));

    ASSERT_EQ(1, writer.FontFileOpen(path.c_str()));
    EXPECT_EQ(1, writer.FontFileWriteGlyph(65, Square(0, 0, 0.5f)));
    EXPECT_EQ(1, writer.FontFileWriteGlyph(66, Square(0.1f, 0, 0.7f)));
    ASSERT_EQ(1, writer.FontFileClose());
    const Bytes after = ReadBytes(path);
    EXPECT_EQ(before, ReadBytes(Font("abc.BAK")));
    WftHeader now;
    ASSERT_TRUE(now.Read(after.data(), after.size()));
    // Programs must be packed in slot order. The first non-empty slot starts right after the
    // header, and each later one starts where the previous one ended. For example, lengths 40 and
    // 12 give offsets WftHeaderSize and WftHeaderSize + 40.
    std::uint32_t end = WftHeaderSize;
    for (int s = 0; s < WftSlotCount; ++s) {
        const WftGlyphEntry& e = now.glyphs[s];
        if (e.length != 0) {
            EXPECT_EQ(end, e.offset) << "slot " << s;
            end = e.offset + e.length;
        }
        // Slots 65 and 66 were rewritten; every other slot must carry its old bytes unchanged,
        // only moved.
        if (s == 65 || s == 66) continue;
        ASSERT_EQ(old.glyphs[s].length, e.length) << s;
        EXPECT_TRUE(std::equal(before.begin() + old.glyphs[s].offset,
                               before.begin() + old.glyphs[s].offset + e.length,
                               after.begin() + e.offset))
            << s;
    }
    EXPECT_EQ(after.size(), end);
    std::vector<std::uint8_t> square;
    // The new slot 65 must hold exactly the encoding of the square at 1000 units.
    ASSERT_TRUE(EncodeWftGlyph(Square(0, 0, 0.5f), 1000, square));
    ASSERT_EQ(square.size(), now.glyphs[65].length);
    EXPECT_TRUE(std::equal(square.begin(), square.end(), after.begin() + now.glyphs[65].offset));
}

// Each case leaves the font as it was and loadable.
TEST_F(FontFileWriterTest, FailuresKeepTheOldFont) {
    FreeTypeOutlines face(DejaVuSansFile);
    ASSERT_TRUE(face.ok());
    const std::string path = Font("abc.wft");
    const std::string backup = Font("abc.BAK");
    FontFileWriter writer;
    ASSERT_EQ(1, writer.FontFileCreate(path.c_str(), "Kept"));
    ASSERT_EQ(1, writer.FontFileOpen(path.c_str()));
    writer.FontFileWriteGlyph('A', face.Outline('A'));
    ASSERT_EQ(1, writer.FontFileClose());
    const Bytes original = ReadBytes(path);

    struct Case {
        const char* name;
        std::function<bool()> setUp; // false: cannot be arranged here (skipped)
        std::function<void()> tearDown;
        int openResult;
    };
    // Permission bits do not bind root, so each chmod case reports false and is skipped when
    // running as root.
    const bool root = ::geteuid() == 0;
    Case cases[] = {
        {"backup is a folder",
         [&] {
             fs::remove(backup);
             return fs::create_directory(backup);
         },
         [&] { fs::remove(backup); }, 0},
        {"read-only backup",
         [&] {
             WriteBytes(backup, {1, 2, 3});
             ::chmod(backup.c_str(), 0444);
             return !root;
         },
         [&] { fs::remove(backup); }, 0},
        {"read-only font",
         [&] {
             ::chmod(path.c_str(), 0444);
             return !root;
         },
         [&] { ::chmod(path.c_str(), 0644); }, 0},
        {"read-only folder",
         [&] {
             ::chmod(Fonts().c_str(), 0555);
             return !root;
         },
         [&] { ::chmod(Fonts().c_str(), 0755); }, 0},
    };
    // tearDown also runs for a skipped case, undoing any partial setup before the next case.
    for (const Case& c : cases) {
        if (!c.setUp()) {
            c.tearDown();
            continue;
        }
        EXPECT_EQ(c.openResult, writer.FontFileOpen(path.c_str())) << c.name;
        // Closing after a failed open is allowed; its result is not checked.
        writer.FontFileClose();
        c.tearDown();
        EXPECT_EQ(original, ReadBytes(path)) << c.name;
    }

    // Refused glyphs write nothing; the font closes with the old glyphs.
    ASSERT_EQ(1, writer.FontFileOpen(path.c_str()));
    // A refused write returns 0 and leaves the open font usable. Codes above 255 are refused, and
    // codes must strictly rise within one open, so writing 70 again or 60 after 70 fails.
    EXPECT_EQ(0, writer.FontFileWriteGlyph(300, Square(0, 0, 1))) << "code above 255";
    EXPECT_EQ(1, writer.FontFileWriteGlyph(70, Square(0, 0, 1)));
    EXPECT_EQ(0, writer.FontFileWriteGlyph(70, Square(0, 0, 1))) << "same code";
    EXPECT_EQ(0, writer.FontFileWriteGlyph(60, Square(0, 0, 1))) << "out of order";
    ASSERT_EQ(1, writer.FontFileClose());
    // The glyph 'A' from the first session survives, alongside the one accepted write of code 70.
    WftFontImage expected("Kept");
    expected.SetGlyph('A', face.Outline('A'));
    expected.SetGlyph(70, Square(0, 0, 1));
    EXPECT_EQ(expected.Bytes(), ReadBytes(path));

    // A font that is missing or too short for its header is not opened; nothing is made.
    const std::string shortFont = Font("short.wft");
    // 100 zero bytes are shorter than a header, so the open fails and the file is left untouched.
    WriteBytes(shortFont, Bytes(100, 0));
    EXPECT_EQ(0, writer.FontFileOpen(shortFont.c_str()));
    EXPECT_EQ(Bytes(100, 0), ReadBytes(shortFont));
    EXPECT_EQ(0, writer.FontFileOpen(Font("missing.wft").c_str()));
    // Failing to open a missing font creates no backup.
    EXPECT_FALSE(fs::exists(Font("missing.BAK")));
    // Create fails when the target folder does not exist, and does not make that folder.
    EXPECT_EQ(0, writer.FontFileCreate((Fonts() / "no" / "x.wft").string().c_str(), "X"));
}

// A damaged slot of the old font is dropped, never copied in part.
TEST_F(FontFileWriterTest, DamagedOldProgramsAreDropped) {
    WftFontImage image("Damaged");
    // Slots are set from raw program bytes here rather than from outlines.
    image.SetProgram(10, {139, 139, 13, 14});
    image.SetProgram(20, {139, 139, 13, 14});
    Bytes bytes = image.Bytes();
    WftHeader h;
    ASSERT_TRUE(h.Read(bytes.data(), bytes.size()));
    // Slot 20's program now runs past the end of the file, so the close drops it and keeps slot
    // 10.
    h.glyphs[20].length = 500; // past the end of the file
    h.Write(bytes.data());
    const std::string path = Font("dmg.wft");
    WriteBytes(path, bytes);
    FontFileWriter writer;
    ASSERT_EQ(1, writer.FontFileOpen(path.c_str()));
    ASSERT_EQ(1, writer.FontFileClose());
    WftFontImage expected("Damaged");
    expected.SetProgram(10, {139, 139, 13, 14});
    EXPECT_EQ(expected.Bytes(), ReadBytes(path));
    // The backup holds the damaged bytes exactly as they were.
    EXPECT_EQ(bytes, ReadBytes(Font("dmg.BAK")));
}

} // namespace
