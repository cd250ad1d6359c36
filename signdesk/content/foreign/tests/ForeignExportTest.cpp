/*
 * Tests ExportForeignFile on three squares, with the middle one selected. The resource library is
 * loaded so that message texts resolve. The tests check that only the selection is written, the
 * BEZ byte layout and its read-back, the whole design when nothing is selected, and failures that
 * leave files untouched.
 */
#include <gtest/gtest.h>

#include <cstring>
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

#include "foreign/ForeignExport.h"
#include "foreign/PathRecordFile.h"

namespace fs = std::filesystem;

namespace {

class ExportTestApp : public CWinApp {
public:
    ExportTestApp() : CWinApp("Export Test") {}
};

// Reads a whole file as bytes; a missing file gives an empty string.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A closed square with its lower-left corner at (x, y) and side s, with its box refreshed.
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
    // The resource handle is switched to the loaded module so the export's message text can be
    // found, and the previous handle is restored in TearDown. The sheet's object 1 is the second
    // square added.
    void SetUp() override {
        PlatformTest::SetUp();
        app = std::make_unique<ExportTestApp>();
        module = ::LoadLibraryA(SIGNDESK_RES);
        ASSERT_NE(module, nullptr);
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(module);
        doc = std::make_unique<CSignDoc>();
        doc->m_bAutoDelete = FALSE;
        // Three objects; the middle one, at (1.5, 2), selected.
        doc->m_sheet.Add(Square(100, 100, 10, RGB(255, 0, 0)));
        doc->m_sheet.Add(Square(1.5f, 2, 4, RGB(0, 255, 0)));
        doc->m_sheet.Add(Square(200, 50, 20, RGB(0, 0, 255)));
        doc->m_sheet.GetObj(1)->Select();
        doc->m_sheet.RefreshBounds(1);
        dir = DataFolder() / "out";
        fs::create_directories(dir);
    }
    // The document goes first, while the application and resources it may use still exist.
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
    for (const char* name : {"one.wpf", "one.AI", "one.eps"}) {
        ASSERT_EQ(ExportForeignFile(*doc, (dir / name).c_str()), 1) << name;
        const std::string text = ReadText(dir / name);
        // The selected square's far corner, 5.5; nothing of the others (100, 200).
        EXPECT_FALSE(text.empty()) << name;
        // The blue square at x 200 must not appear in any format.
        EXPECT_EQ(text.find("200"), std::string::npos) << name;
    }
    const std::string wpf = ReadText(dir / "one.wpf");
    EXPECT_NE(wpf.find("1.5"), std::string::npos);
    // AI and EPS take the same branch and the same frame, so their bytes must match.
    EXPECT_EQ(ReadText(dir / "one.AI"), ReadText(dir / "one.eps"));

    // Bezier records at 100 and -100 per millimetre: (1.5, 2) is written as 150, -200 and
    // reads back through the import's factors.
    const fs::path bez = dir / "one.bez";
    ASSERT_EQ(ExportForeignFile(*doc, bez.c_str()), 1);
    const std::string bytes = ReadText(bez);
    // Each record is one type byte and two 4-byte floats. The square gives a start and three
    // lines, so 4 x 9 = 36 bytes.
    ASSERT_EQ(bytes.size(), 4u * 9u); // start and three lines
    float x, y;
    std::memcpy(&x, bytes.data() + 1, 4);
    std::memcpy(&y, bytes.data() + 5, 4);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_FLOAT_EQ(x, 150);
    EXPECT_FLOAT_EQ(y, -200);
    Path back;
    // The inverse factors read 150 and -200 back as 1.5 and 2; the top is 2 + 4 = 6.
    ReadPathRecordFile(bez.c_str(), back, 0.01f, -0.01f);
    back.RefreshBBoxes();
    EXPECT_NEAR(back.ctrlBox.left, 1.5, 1e-5);
    EXPECT_NEAR(back.ctrlBox.bottom, 2, 1e-5);
    EXPECT_NEAR(back.ctrlBox.top, 6, 1e-5);
}

TEST_F(ForeignExportTest, WithoutASelectionTheWholeDesignIsWritten) {
    doc->m_sheet.UnselectAll();
    ASSERT_EQ(ExportForeignFile(*doc, (dir / "all.bez").c_str()), 1);
    // With nothing selected, three squares are written, each 36 bytes, for 108 in all.
    EXPECT_EQ(ReadText(dir / "all.bez").size(), 3u * 4u * 9u);
}

// A failed write leaves the old file as it was; an unknown format says so and writes nothing;
// an empty design writes nothing.
TEST_F(ForeignExportTest, FailuresLeaveTheOldFileWhole) {
    const fs::path locked = dir / "locked.wpf";
    std::ofstream(locked, std::ios::binary) << "old content";
    // The owner loses write permission, so the replacement fails. Permissions are restored before
    // the content is read and checked.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(ExportForeignFile(*doc, locked.c_str()), 0);
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_EQ(ReadText(locked), "old content");
    // A missing folder fails the export, and the folder is not created.
    EXPECT_EQ(ExportForeignFile(*doc, (dir / "missing" / "x.wpf").c_str()), 0);
    EXPECT_FALSE(fs::exists(dir / "missing"));

    // The queued IDOK answers the box raised for the unknown extension. Exactly one box must
    // appear, and its text names the file.
    PushMessageBoxAnswer(IDOK);
    EXPECT_EQ(ExportForeignFile(*doc, (dir / "x.xyz").c_str()), 0);
    EXPECT_FALSE(fs::exists(dir / "x.xyz"));
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_NE(MessageBoxLog()[0].text.find("x.xyz"), std::string::npos);

    // An empty design returns 0 before any stream is built, so no file appears.
    CSignDoc empty;
    empty.m_bAutoDelete = FALSE;
    EXPECT_EQ(ExportForeignFile(empty, (dir / "empty.wpf").c_str()), 0);
    EXPECT_FALSE(fs::exists(dir / "empty.wpf"));
}

} // namespace
