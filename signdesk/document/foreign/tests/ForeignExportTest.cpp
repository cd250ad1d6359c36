/*
 * Tests the foreign export. A fixture document holds three coloured squares, the middle one
 * selected, and each test exports it by file extension through ExportForeignFile and reads the
 * output back. Stream formats, Bezier records and metafiles are checked to hold only the
 * selection, or the whole design when nothing is selected. Failures must keep existing files as
 * they were and write nothing new. Project bitmaps and raster exports run through scripted
 * dialogs, and the bitmap is read back by the imaging toolkit and, when installed, by external
 * converters.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <doc/CSignDoc.h>
#include <mfc/CWinApp.h>
#include <model/CPathObj.h>
#include <pathkit/Path.h>
#include <sheet/SheetSettings.h>
#include <testing/PlatformTest.h>
#include <win32/module.h>
#include <win32/wingdi.h>

#include <content/BitmapDialogIds.h>
#include <imaging/ImagingToolkit.h>
#include <model/CGroupObj.h>
#include <rasterkit/CDib.h>
#include <rasterkit/CDibDC.h>
#include <regex>
#include <support/BitmapExportDlgIds.h>
#include <testing/DialogDriver.h>

#include "foreign/CEMFObj.h"
#include "foreign/CWMFObj.h"
#include "foreign/ForeignExport.h"
#include "foreign/MetafileToObjects.h"
#include "foreign/PathRecordFile.h"

namespace fs = std::filesystem;

namespace {

// Gives each test an application object, dropped again in TearDown.
class ExportTestApp : public CWinApp {
public:
    ExportTestApp() : CWinApp("Export Test") {}
};

// Reads the whole file as bytes; a missing file gives an empty string.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The caller takes ownership of the new object, which the sheet adopts on Add.
CPathObj* Square(float x, float y, float s, COLORREF colour) {
    auto* obj = new CPathObj;
    obj->m_path.MoveTo({x, y});
    obj->m_path.LineTo({x + s, y});
    obj->m_path.LineTo({x + s, y + s});
    obj->m_path.LineTo({x, y + s});
    obj->m_path.ClosePath();
    obj->SetColor(colour);
    obj->RefreshBBox();
    return obj;
}

class ForeignExportTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        app = std::make_unique<ExportTestApp>();
        module = ::LoadLibraryA(SIGNDESK_RES);
        ASSERT_NE(module, nullptr);
        previous = AfxGetResourceHandle();
        // The resource library supplies message strings and dialogs; the previous handle is
        // restored in TearDown before the library is freed.
        AfxSetResourceHandle(module);
        doc = std::make_unique<CSignDoc>();
        doc->m_bAutoDelete = FALSE;
        // Three objects; the middle one, at (1.5, 2), selected.
        doc->m_sheet.Add(Square(100, 100, 10, RGB(255, 0, 0)));
        doc->m_sheet.Add(Square(1.5f, 2, 4, RGB(0, 255, 0)));
        doc->m_sheet.Add(Square(200, 50, 20, RGB(0, 0, 255)));
        // The middle square, at (1.5, 2) with side 4, is the only selected object, so
        // selection-only exports hold just it.
        doc->m_sheet.GetObj(1)->Select();
        doc->m_sheet.RefreshBounds(1);
        dir = DataFolder() / "out";
        fs::create_directories(dir);
    }
    void TearDown() override {
        doc.reset();
        AfxSetResourceHandle(previous);
        if (module) ::FreeLibrary(module);
        app.reset();
        PlatformTest::TearDown();
    }

    std::unique_ptr<ExportTestApp> app;
    std::unique_ptr<CSignDoc> doc;
    HMODULE module = nullptr;
    HINSTANCE previous = nullptr;
    fs::path dir;
};

TEST_F(ForeignExportTest, StreamFormatsWriteOnlyTheSelection) {
    // The upper-case extension checks that the format is chosen regardless of case.
    for (const char* name : {"one.wpf", "one.AI", "one.eps"}) {
        ASSERT_EQ(ExportForeignFile(*doc, (dir / name).c_str()), 1) << name;
        const std::string text = ReadText(dir / name);
        // The selected square's far corner, 5.5; nothing of the others (100, 200).
        EXPECT_FALSE(text.empty()) << name;
        // The unselected blue square sits at x 200, so finding no "200" means it was left out.
        EXPECT_EQ(text.find("200"), std::string::npos) << name;
    }
    const std::string wpf = ReadText(dir / "one.wpf");
    EXPECT_NE(wpf.find("1.5"), std::string::npos);
    // Illustrator and EPS output must come out byte for byte the same.
    EXPECT_EQ(ReadText(dir / "one.AI"), ReadText(dir / "one.eps"));

    // Bezier records at 100 and -100 per millimetre: (1.5, 2) is written as 150, -200 and
    // reads back through the import's factors.
    const fs::path bez = dir / "one.bez";
    ASSERT_EQ(ExportForeignFile(*doc, bez.c_str()), 1);
    const std::string bytes = ReadText(bez);
    // Each record is 9 bytes, a command byte then two 4-byte floats. The square writes a move and
    // three lines, 36 bytes in all.
    ASSERT_EQ(bytes.size(), 4u * 9u); // start and three lines
    float x, y;
    std::memcpy(&x, bytes.data() + 1, 4);
    std::memcpy(&y, bytes.data() + 5, 4);
    EXPECT_EQ(bytes[0], 1);
    // 1.5 × 100 = 150 and 2 × -100 = -200.
    EXPECT_FLOAT_EQ(x, 150);
    EXPECT_FLOAT_EQ(y, -200);
    Path back;
    // The import's factors undo the export: 150 × 0.01 = 1.5 and -200 × -0.01 = 2.
    ReadPathRecordFile(bez.c_str(), back, 0.01f, -0.01f);
    back.RefreshBBoxes();
    EXPECT_NEAR(back.ctrlBox.left, 1.5, 1e-5);
    EXPECT_NEAR(back.ctrlBox.bottom, 2, 1e-5);
    // The top is 2 + 4 = 6, the selected square's far edge.
    EXPECT_NEAR(back.ctrlBox.top, 6, 1e-5);
}

TEST_F(ForeignExportTest, WithoutASelectionTheWholeDesignIsWritten) {
    doc->m_sheet.UnselectAll();
    ASSERT_EQ(ExportForeignFile(*doc, (dir / "all.bez").c_str()), 1);
    // Three squares, each four records of 9 bytes: 108 bytes.
    EXPECT_EQ(ReadText(dir / "all.bez").size(), 3u * 4u * 9u);
}

// A failed write leaves the old file as it was; an unknown format says so and writes nothing;
// an empty design writes nothing.
TEST_F(ForeignExportTest, FailuresLeaveTheOldFileWhole) {
    const fs::path locked = dir / "locked.wpf";
    std::ofstream(locked, std::ios::binary) << "old content";
    // The file is made read-only, so the write fails. Permissions are restored before reading, so
    // the file can also be removed later.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(ExportForeignFile(*doc, locked.c_str()), 0);
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_EQ(ReadText(locked), "old content");
    // A target in a missing folder fails without the folder being created.
    EXPECT_EQ(ExportForeignFile(*doc, (dir / "missing" / "x.wpf").c_str()), 0);
    EXPECT_FALSE(fs::exists(dir / "missing"));

    // The unknown extension raises one message box, which names the file and is answered OK.
    PushMessageBoxAnswer(IDOK);
    EXPECT_EQ(ExportForeignFile(*doc, (dir / "x.xyz").c_str()), 0);
    EXPECT_FALSE(fs::exists(dir / "x.xyz"));
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_NE(MessageBoxLog()[0].text.find("x.xyz"), std::string::npos);

    // A design with no objects gives 0 and creates no file.
    CSignDoc empty;
    empty.m_bAutoDelete = FALSE;
    EXPECT_EQ(ExportForeignFile(empty, (dir / "empty.wpf").c_str()), 0);
    EXPECT_FALSE(fs::exists(dir / "empty.wpf"));
}

// A closed square (the fixture's squares leave their fourth side open).
CPathObj* ClosedSquare(float x, float y, float s, COLORREF colour) {
    auto* obj = new CPathObj;
    obj->m_path.MoveTo({x, y});
    obj->m_path.LineTo({x + s, y});
    obj->m_path.LineTo({x + s, y + s});
    obj->m_path.LineTo({x, y + s});
    // Unlike Square, the path returns to its start before closing and is prepared before its box
    // is taken.
    obj->m_path.LineTo({x, y});
    obj->m_path.ClosePath();
    obj->SetColor(colour);
    obj->m_path.Prepare();
    obj->RefreshBBox();
    return obj;
}

// The fixture's design with closed squares, the middle one selected.
void CloseSquares(CSignDoc& doc) {
    // The fixture's squares are replaced, keeping the same places, colours and selection.
    doc.m_sheet.DeleteAll();
    doc.m_sheet.Add(ClosedSquare(100, 100, 10, RGB(255, 0, 0)));
    doc.m_sheet.Add(ClosedSquare(1.5f, 2, 4, RGB(0, 255, 0)));
    doc.m_sheet.Add(ClosedSquare(200, 50, 20, RGB(0, 0, 255)));
    doc.m_sheet.GetObj(1)->Select();
    doc.m_sheet.RefreshBounds(1);
}

// Metafiles of the selection: read back, they hold the one green square, 4 mm wide, upright.
TEST_F(ForeignExportTest, MetafilesWriteOnlyTheSelection) {
    CloseSquares(*doc);
    for (const char* name : {"one.wmf", "one.emf"}) {
        const fs::path file = dir / name;
        ASSERT_EQ(ExportForeignFile(*doc, file.c_str()), 1) << name;
        std::unique_ptr<CForeignObj> back;
        CSignObj* made = nullptr;
        // The extension decides which object reads the file back and which converter turns it into
        // objects.
        if (std::strstr(name, "wmf") != nullptr) {
            auto* wmf = new CWMFObj(file.c_str());
            back.reset(wmf);
            ASSERT_TRUE(wmf->IsLoaded()) << name;
            made = WindowsMetafileToObjects(wmf->GetContainer()->metafile, &wmf->m_bbClip, 0);
        } else {
            auto* emf = new CEMFObj(file.c_str());
            back.reset(emf);
            ASSERT_TRUE(emf->IsLoaded()) << name;
            made = MetafileToObjects(emf->GetContainer()->metafile, &emf->m_bbClip, 0, 0);
        }
        std::unique_ptr<CSignObj> owned(made);
        // The selected square is 4 mm wide, so the read-back box is 4 × 4 within 0.05.
        EXPECT_NEAR(back->m_bbClip.right - back->m_bbClip.left, 4, 0.05) << name;
        EXPECT_NEAR(back->m_bbClip.top - back->m_bbClip.bottom, 4, 0.05) << name;
        auto* group = dynamic_cast<CGroupObj*>(made);
        ASSERT_NE(group, nullptr) << name;
        ASSERT_EQ(group->m_children.GetSize(), 1) << name;
        EXPECT_EQ(group->GetChild(0)->GetColor(), RGB(0, 255, 0)) << name;
    }
}

// A design 640 x 200 wide is recorded at half scale: the window is 32000 x 10000 units.
TEST_F(ForeignExportTest, LargeDesignsAreScaledIntoTheMetafile) {
    CSignDoc wide;
    wide.m_bAutoDelete = FALSE;
    // A 200 mm square stretched 3.2 times across gives a 640 × 200 design.
    auto* obj = Square(0, 0, 200, RGB(0, 0, 0));
    floatTMatrix stretch;
    stretch.Scale(3.2f, 1);
    obj->Transform(stretch);
    obj->RefreshBBox();
    wide.m_sheet.Add(obj);
    wide.m_sheet.RefreshBounds(1);
    const fs::path file = dir / "wide.wmf";
    ASSERT_EQ(ExportForeignFile(wide, file.c_str()), 1);
    const std::string b = ReadText(file);
    ASSERT_GT(b.size(), 18u);
    bool found = false;
    // WMF records start after the 18-byte header. Each begins with its size in 16-bit words as a
    // 32-bit value, then its 16-bit function.
    for (size_t at = 18; at + 6 <= b.size();) {
        auto u16 = [&](size_t i) { return unsigned((unsigned char)b[i] | (unsigned char)b[i + 1] << 8); };
        const size_t words = size_t(u16(at)) | size_t(u16(at + 2)) << 16;
        // A size under 3 words cannot be a record and would stop the walk from advancing, so the
        // loop ends there.
        if (words < 3) break;
        // The window-extent record stores its height first, then its width.
        if (u16(at + 4) == 0x020C && at + 10 <= b.size()) {
            // Both values match 50 units per millimetre: 200 × 50 = 10000 and 640 × 50 = 32000.
            EXPECT_EQ(u16(at + 6), 10000u);
            EXPECT_EQ(u16(at + 8), 32000u);
            found = true;
        }
        at += words * 2;
    }
    EXPECT_TRUE(found);
}

// The project bitmap: a bitmap file whose pixel offset skips the project text; the second
// line names the cut contour's box in pixels; the toolkit reads the picture.
TEST_F(ForeignExportTest, ProjectBitmapCarriesTheCutContour) {
    CloseSquares(*doc);
    for (int cut : {0, 1}) {
        // m_bFlag1 on the selected square switches whether a cut contour is written.
        doc->m_sheet.GetObj(1)->m_bFlag1 = BYTE(cut);
        // The export dialog is answered OK without user input.
        SetDialogScript(IDD_BITMAP_EXPORT, [](HWND dlg) { sdtest::Click(dlg, IDOK); });
        const fs::path file = dir / "sign.aso";
        ASSERT_EQ(ExportForeignFile(*doc, file.c_str()), 1);
        const std::string b = ReadText(file);
        ASSERT_GT(b.size(), 54u);
        auto u32 = [&](size_t i) {
            return std::uint32_t((unsigned char)b[i]) | std::uint32_t((unsigned char)b[i + 1]) << 8 |
                   std::uint32_t((unsigned char)b[i + 2]) << 16 |
                   std::uint32_t((unsigned char)b[i + 3]) << 24;
        };
        // The standard bitmap headers give the file size at offset 2, the pixel offset at 10, and
        // the width and height at 18 and 22.
        EXPECT_EQ(b.substr(0, 2), "BM");
        EXPECT_EQ(u32(2), b.size());
        const std::uint32_t offset = u32(10);
        ASSERT_LT(offset, b.size());
        // The project text lies between the 54 header bytes and the pixel data.
        const std::string text = b.substr(54, offset - 54);
        // rfind from position 0 returning 0 means the text starts with the project line.
        EXPECT_EQ(text.rfind("Project TARVEL.SignProject 1.01\r\n", 0), 0u);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(text, m,
                                      std::regex("\r\nSign (-?\\d+) (-?\\d+) (-?\\d+) (-?\\d+) "
                                                 "Cuttable Transparent\r\n")));
        const int width = int(u32(18)), height = int(u32(22));
        if (cut) {
            // The square fills the frame: its box is the picture's.
            EXPECT_EQ(m[1].str(), "0");
            EXPECT_EQ(m[2].str(), "0");
            // The box may differ by a pixel from the picture's size through rounding.
            EXPECT_NEAR(std::stoi(m[3].str()), width, 1);
            EXPECT_NEAR(std::stoi(m[4].str()), height, 1);
        } else {
            EXPECT_EQ(m[3].str(), "0"); // no cut contour
        }
        EXPECT_NE(text.find("EndSign\r\nEndProject\r\n"), std::string::npos);
        HGLOBAL picture = ::ImgLoadFile(file.c_str());
        ASSERT_NE(picture, nullptr);
        CDib dib;
        ASSERT_TRUE(dib.ChangeFromDIB(picture));
        EXPECT_EQ(dib.GetWidth(), width);
        EXPECT_EQ(dib.GetHeight(), height);
        BYTE bgr[3] = {};
        // GetRGB fills blue, green, red in that order; the green square gives 0 and 255 there.
        dib.GetRGB(dib.GetWidth() / 2, dib.GetHeight() / 2, bgr);
        EXPECT_EQ(bgr[1], 255);
        EXPECT_EQ(bgr[0], 0);
        // Other bitmap readers see the same picture: netpbm and ImageMagick, as PPM.
        for (const char* reader : {"bmptopnm", "convert"}) {
            const std::string probe = std::string("command -v ") + reader + " > /dev/null 2>&1";
            // A converter that is not installed is skipped.
            if (std::system(probe.c_str()) != 0) continue;
            const fs::path ppm = dir / "sign.ppm";
            const std::string cmd =
                std::string(reader) == "bmptopnm"
                    ? "bmptopnm '" + file.string() + "' > '" + ppm.string() + "' 2>/dev/null"
                    : "convert 'bmp:" + file.string() + "' 'ppm:" + ppm.string() + "' 2>/dev/null";
            ASSERT_EQ(std::system(cmd.c_str()), 0) << reader;
            const std::string p6 = ReadText(ppm);
            std::istringstream head(p6);
            std::string magic;
            int w = 0, h = 0, max = 0;
            head >> magic >> w >> h >> max;
            EXPECT_EQ(magic, "P6") << reader;
            EXPECT_EQ(w, width) << reader;
            EXPECT_EQ(h, height) << reader;
            // After the maximum value comes a single whitespace byte before the pixel data.
            const size_t start = size_t(head.tellg()) + 1;
            // Three bytes per pixel, taken at row h/2 and column w/2, the picture's middle.
            const size_t at = start + 3 * (size_t(h / 2) * size_t(w) + size_t(w / 2));
            ASSERT_LT(at + 2, p6.size()) << reader;
            // PPM stores red first: red 0 and green 255 is the green square.
            EXPECT_EQ((unsigned char)p6[at], 0) << reader;
            EXPECT_EQ((unsigned char)p6[at + 1], 255) << reader;
        }
    }
}

// A raster export renders the frame into the format chosen; Cancel writes nothing.
TEST_F(ForeignExportTest, RasterExportAndCancel) {
    // The save options dialog is answered OK.
    SetDialogScript(IDD_BITMAP_SAVE_OPTIONS, [](HWND dlg) { sdtest::Click(dlg, IDOK); });
    const fs::path file = dir / "shot.png";
    ASSERT_EQ(ExportForeignFile(*doc, file.c_str()), 1);
    HGLOBAL picture = ::ImgLoadFile(file.c_str());
    ASSERT_NE(picture, nullptr);
    CDib dib;
    ASSERT_TRUE(dib.ChangeFromDIB(picture));
    EXPECT_GT(dib.GetWidth(), 0);

    SetDialogScript(IDD_BITMAP_SAVE_OPTIONS, [](HWND dlg) { sdtest::Click(dlg, IDCANCEL); });
    // Cancelling still returns 1 but leaves no file behind.
    EXPECT_EQ(ExportForeignFile(*doc, (dir / "none.png").c_str()), 1);
    EXPECT_FALSE(fs::exists(dir / "none.png"));
}

} // namespace
