/*
 * Tests for importing foreign files into a design. Each fixture test builds the application, loads
 * the resource library, points TMPDIR at an empty folder of its own and starts a design holding
 * one selected object. Helpers write the byte fixtures and call ImportForeignFile with layer 5. A
 * success must add exactly one selected object in a step named Import, while a refusal adds
 * nothing, shows the expected message box and leaves no temporary file. The cases cover saved
 * designs, text path and record files, bitmaps, converted DXF and plot files and the lists of what
 * converters left out, while free tests call ConverterLibraryName, the converter runners,
 * LeftOutList and ReadPathRecordFile directly.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <content/CBitmapObj.h>
#include <doc/CSignDoc.h>
#include <imaging/ImagingToolkit.h>
#include <mfc/CWinApp.h>
#include <model/CGroupObj.h>
#include <model/CPathObj.h>
#include <model/CUndoStep.h>
#include <pathkit/Path.h>
#include <rasterkit/CDib.h>
#include <sheet/SheetSettings.h>
#include <testing/PlatformTest.h>
#include <win32/module.h>
#include <win32/wingdi.h>

#include "foreign/ConverterBinding.h"
#include "foreign/ForeignImport.h"
#include "foreign/LeftOutMessage.h"
#include "foreign/PathRecordFile.h"

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

namespace {

// Made in SetUp before any document and reset last in TearDown, so every document lives within the
// application object's lifetime.
class ImportTestApp : public CWinApp {
public:
    ImportTestApp() : CWinApp("Import Test") {}
};

// Writes the bytes as they are, replacing any earlier file of that name; an empty vector leaves an
// empty file, which several refused cases rely on.
void WriteAll(const fs::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

void WriteText(const fs::path& p, const std::string& s) {
    WriteAll(p, Bytes(s.begin(), s.end()));
}

// Reads the fixture whole and in binary, so CR, LF and NUL bytes reach the import unchanged; a
// missing fixture gives an empty string.
std::string FixtureText(const char* name) {
    std::ifstream in(fs::path(SD_TEST_DATA_DIR) / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Appends one 9-byte record: the command byte, then x and y as 4-byte floats in the machine's own
// byte order.
void PutRecord(Bytes& b, unsigned char cmd, float x, float y) {
    b.push_back(cmd);
    unsigned char v[4];
    std::memcpy(v, &x, 4);
    b.insert(b.end(), v, v + 4);
    std::memcpy(v, &y, 4);
    b.insert(b.end(), v, v + 4);
}

// Appends v least significant byte first: 0x01020304 becomes 04 03 02 01.
void PutU32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back((unsigned char)(v >> (8 * i)));
}

// A packed 24-bit bitmap of w x h pixels (or 1 bit, for a mask).
Bytes PackedBitmap(int w, int h, int bits) {
    // Copy hands back a global memory block; its whole GlobalSize is taken as the packed bitmap,
    // and the block is freed once copied.
    CDib dib(w, h, bits);
    void* handle = dib.Copy();
    const SIZE_T size = ::GlobalSize(handle);
    const auto* p = static_cast<const unsigned char*>(::GlobalLock(handle));
    Bytes b(p, p + size);
    ::GlobalUnlock(handle);
    ::GlobalFree(handle);
    return b;
}

Bytes PngFile(int w, int h) {
    // The PNG is made by encoding the packed 24-bit bitmap; ImgEncode returning 0 is taken as
    // success.
    const Bytes packed = PackedBitmap(w, h, 24);
    HGLOBAL out = nullptr;
    DWORD size = 0;
    EXPECT_EQ(ImgEncode(packed.data(), packed.size(), IMG_FORMAT_PNG, &out, &size), 0);
    const auto* p = static_cast<const unsigned char*>(::GlobalLock(out));
    Bytes b(p, p + size);
    ::GlobalUnlock(out);
    ::GlobalFree(out);
    return b;
}

// A closed red triangle that names its own layer 2, so the import must keep the file's layer over
// the settings' layer 5.
const std::string Triangle = "Path Layer=2 Color=R255G0B0\r\n"
                             "SubPath 0 0\r\n L 10 0\r\n L 10 10\r\n L 0 0\r\nEndSubPath\r\n"
                             "EndPath\r\n";

class ForeignImportTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        app = std::make_unique<ImportTestApp>();
        // Loading the resource library and making it the resource handle gives the import its
        // message texts; the old handle is put back in TearDown.
        module = ::LoadLibraryA(SIGNDESK_RES);
        ASSERT_NE(module, nullptr);
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(module);
        dir = DataFolder() / "files";
        temp = DataFolder() / "temp";
        fs::create_directories(dir);
        fs::create_directories(temp);
        // TMPDIR is pointed at an empty folder of the test's own so ExpectNoTemporaryFile can see
        // whether an import left anything behind; the old value, or its absence, is restored in
        // TearDown.
        const char* old = std::getenv("TMPDIR");
        hadTmp = old != nullptr;
        if (old) oldTmp = old;
        ::setenv("TMPDIR", temp.c_str(), 1);
        SdResetBeeps();
        NewDesign();
    }
    // A design of one selected object, to see the selection move to the import.
    void NewDesign() {
        doc = std::make_unique<CSignDoc>();
        // The fixture owns the document through unique_ptr, so auto delete is turned off.
        doc->m_bAutoDelete = FALSE;
        doc->m_fDocWidth = 400;
        doc->m_fDocHeight = 300;
        auto* first = new CPathObj;
        first->m_path.MoveTo({1, 1});
        first->m_path.LineTo({2, 1});
        first->m_path.LineTo({2, 2});
        first->m_path.ClosePath();
        first->RefreshBBox();
        doc->m_sheet.Add(first);
        first->Select();
        // Recording this step makes the count 1 before any import; a successful import must bring
        // it to exactly 2.
        doc->RecordStep("Start");
    }
    void TearDown() override {
        // The document goes first, while the application and resource library are still there;
        // TMPDIR and the resource handle are restored before the library is freed.
        doc.reset();
        if (hadTmp)
            ::setenv("TMPDIR", oldTmp.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        AfxSetResourceHandle(previous);
        if (module) ::FreeLibrary(module);
        app.reset();
        PlatformTest::TearDown();
    }

    int Import(const fs::path& p) {
        ForeignImportSettings settings;
        // Layer 5 lets tests tell objects placed on the settings' layer from those whose file
        // names a layer of its own.
        settings.layer = 5;
        return ImportForeignFile(*doc, p.c_str(), settings);
    }

    // The import added exactly one object, selected alone, in one step "Import".
    CSignObj* ImportedObject() {
        // On a wrong count the method returns null after recording the failure, so callers
        // ASSERT_NE on it instead of reading past the sheet.
        EXPECT_EQ(doc->m_sheet.GetSize(), 2);
        if (doc->m_sheet.GetSize() != 2) return nullptr;
        EXPECT_FALSE(doc->m_sheet.GetObj(0)->m_bSelected);
        CSignObj* obj = doc->m_sheet.GetObj(1);
        EXPECT_TRUE(obj->m_bSelected);
        EXPECT_EQ(doc->GetStepCount(), 2);
        if (doc->GetStepCount() == 2) {
            EXPECT_STREQ(LPCSTR(doc->GetStep(1)->m_strName), "Import");
        }
        return obj;
    }
    void ExpectNothingAdded() {
        EXPECT_EQ(doc->m_sheet.GetSize(), 1);
        EXPECT_EQ(doc->GetStepCount(), 1);
        EXPECT_TRUE(doc->m_sheet.GetObj(0)->m_bSelected);
    }
    void ExpectNoTemporaryFile() { EXPECT_TRUE(fs::is_empty(temp)); }

    std::unique_ptr<ImportTestApp> app;
    std::unique_ptr<CSignDoc> doc;
    HMODULE module = nullptr;
    HINSTANCE previous = nullptr;
    fs::path dir, temp;
    bool hadTmp = false;
    std::string oldTmp;
};

TEST_F(ForeignImportTest, DesignsArriveAsTheirObjectOrAsOneGroup) {
    // One saved object must come back as itself; three come back wrapped in one group of three
    // children.
    for (int count : {1, 3}) {
        const fs::path file = dir / ("design" + std::to_string(count) + ".wtp");
        {
            // The saved document lives only in this block, so the file is written out before it is
            // imported.
            CSignDoc saved;
            saved.m_bAutoDelete = FALSE;
            for (int i = 0; i < count; ++i) {
                auto* obj = new CPathObj;
                obj->m_path.MoveTo({10.f * i, 0});
                obj->m_path.LineTo({10.f * i + 5, 0});
                obj->m_path.LineTo({10.f * i + 5, 5});
                obj->m_path.ClosePath();
                obj->SetColor(RGB(0, 0, 200));
                obj->RefreshBBox();
                saved.m_sheet.Add(obj);
            }
            // Another sheet size, which the import must not take over.
            saved.m_fDocWidth = 1000;
            ASSERT_TRUE(saved.OnSaveDocument(file.c_str()));
        }
        // Each count starts from a fresh design, so ImportedObject's counts of 2 objects and 2
        // steps hold in the second pass too.
        NewDesign();
        doc->m_fDocWidth = 400;
        ASSERT_EQ(Import(file), 1) << count;
        CSignObj* obj = ImportedObject();
        ASSERT_NE(obj, nullptr);
        if (count == 1) {
            EXPECT_NE(dynamic_cast<CPathObj*>(obj), nullptr);
        } else {
            auto* group = dynamic_cast<CGroupObj*>(obj);
            ASSERT_NE(group, nullptr);
            EXPECT_EQ(group->m_children.GetSize(), 3);
        }
        // The saved sheet width of 1000 is ignored: the receiving design keeps its 400.
        EXPECT_FLOAT_EQ(doc->m_fDocWidth, 400);
    }
}

TEST_F(ForeignImportTest, TextPathsAndBezierRecordsBecomePathObjects) {
    const fs::path wpf = dir / "shape.WPF";
    WriteText(wpf, Triangle);
    ASSERT_EQ(Import(wpf), 1);
    auto* path = dynamic_cast<CPathObj*>(ImportedObject());
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->GetColor(), RGB(255, 0, 0));
    EXPECT_EQ(path->GetLayer(), 2); // as the file says

    // Bezier records: black, on the given layer, scaled by 0.01 with y flipped and the box's
    // corner moved to the origin.
    NewDesign();
    const fs::path bez = dir / "shape.bez";
    Bytes b;
    // Worked example: the points span x 100..250 and y 200..400; scaled by 0.01 and flipped that
    // is x 1..2.5 and y -2..-4, and moving the box's corner to the origin leaves it 1.5 wide and 2
    // high, as checked below.
    PutRecord(b, 1, 100, 200);
    PutRecord(b, 2, 250, 200);
    PutRecord(b, 2, 250, 400);
    PutRecord(b, 2, 100, 200);
    b.push_back(255);
    WriteAll(bez, b);
    ASSERT_EQ(Import(bez), 1);
    EXPECT_EQ(doc->m_sheet.GetSize(), 2);
    auto* rec = dynamic_cast<CPathObj*>(doc->m_sheet.GetObj(1));
    ASSERT_NE(rec, nullptr);
    EXPECT_TRUE(rec->m_bSelected);
    EXPECT_EQ(rec->GetColor(), 0u);
    EXPECT_EQ(rec->GetLayer(), 5);
    EXPECT_FLOAT_EQ(rec->m_fOutlineWidth, 0.01f);
    const floatBBox* box = rec->GetBBox();
    ASSERT_NE(box, nullptr);
    EXPECT_NEAR(box->left, 0, 1e-4);
    EXPECT_NEAR(box->bottom, 0, 1e-4);
    EXPECT_NEAR(box->right, 1.5, 1e-4);
    EXPECT_NEAR(box->top, 2, 1e-4);
}

TEST_F(ForeignImportTest, ProjectBitmapsAndRasterFilesBecomeBitmapObjects) {
    const Bytes image = PackedBitmap(8, 4, 24), mask = PackedBitmap(8, 4, 1);
    // The project bitmap layout: the four magic bytes, the image length and the mask length as
    // little-endian 32-bit words, then the image bytes and the mask bytes in that order.
    Bytes rtc = {'R', 'T', 'C', '1'};
    PutU32(rtc, std::uint32_t(image.size()));
    PutU32(rtc, std::uint32_t(mask.size()));
    rtc.insert(rtc.end(), image.begin(), image.end());
    rtc.insert(rtc.end(), mask.begin(), mask.end());
    WriteAll(dir / "pic.rtc", rtc);
    WriteAll(dir / "photo.png", PngFile(6, 3));
    // The upper-case name checks that the extension is matched whatever its case.
    WriteAll(dir / "PHOTO.PNG", PngFile(6, 3));
    for (const char* name : {"pic.rtc", "photo.png", "PHOTO.PNG"}) {
        ASSERT_EQ(Import(dir / name), 1) << name;
        auto* bitmap = dynamic_cast<CBitmapObj*>(ImportedObject());
        ASSERT_NE(bitmap, nullptr) << name;
        EXPECT_EQ(bitmap->GetLayer(), 5) << name;
        NewDesign();
    }
}

// Files that make nothing: each shows its message (or none), adds nothing, leaves no
// temporary file.
TEST_F(ForeignImportTest, RefusedFilesAddNothing) {
    const Bytes image = PackedBitmap(8, 4, 24);
    Bytes badMagic = {'R', 'T', 'C', '2'};
    PutU32(badMagic, 0);
    PutU32(badMagic, 0);
    // The mask length claims far more bytes than follow the image, so the read must fail and be
    // reported rather than run past the file.
    Bytes longLengths = {'R', 'T', 'C', '1'};
    PutU32(longLengths, std::uint32_t(image.size()));
    PutU32(longLengths, 0xFFFFFFF0u);
    longLengths.insert(longLengths.end(), image.begin(), image.end());
    // Lengths of 8 and 8 match the 16 filler bytes that follow, so the file is whole but its bytes
    // are no bitmap.
    Bytes damagedImage = {'R', 'T', 'C', '1'};
    PutU32(damagedImage, 8);
    PutU32(damagedImage, 8);
    damagedImage.resize(damagedImage.size() + 16, 0x41);
    // A record file holding only the end byte yields no path, and the import shows nothing.
    Bytes emptyRecords;
    emptyRecords.push_back(255);
    auto text = [](const std::string& s) { return Bytes(s.begin(), s.end()); };

    struct Case {
        const char* name;
        Bytes bytes;
        const char* message; // a part of the message shown, or null for none
    };
    const std::vector<Case> cases = {
        {"bad.rtc", badMagic, "not a bitmap saved by signdesk"},
        {"long.rtc", longLengths, "could not be read"},
        {"damaged.rtc", damagedImage, "could not be read"},
        {"empty.bez", emptyRecords, nullptr},
        {"empty.wpf", {}, nullptr},
        {"broken.wtp", {1, 2, 3}, "invalid format"},
        {"photo.png", {1, 2, 3}, "could not be read"},
        // Metafiles are not read as raster pictures.
        {"drawing.wmf", {1, 2, 3}, "could not be read"},
        {"DRAWING.WMF", {1, 2, 3}, "could not be read"},
        // Converters that succeed with nothing drawn and nothing passed over.
        {"pens.plt", Bytes{'I', 'N', ';', 'S', 'P', '1', ';', 'P', 'U', ';'},
         "Nothing in this file"},
        {"empty.fot", {}, "Nothing in this file"},
        // A converter is there and fails: the file is empty, or the converter cannot read it.
        {"empty.plt", {}, "Nothing in this file could be imported:\n%s\nThe file is empty."},
        {"EMPTY.DXF", {}, "The file is empty."},
        {"cut.dxf", text("0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n"),
         "The converter for DXF files could not read it"},
        {"no-entities.dxf", text("0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n"),
         "The converter for DXF files could not read it"},
        // No converter for the kind: said so whatever the file holds.
        {"plan", {1, 2, 3}, "No converter"},
        {"x.abc", {1, 2, 3}, "No converter"},
        {"empty.abc", {}, "No converter"},
        {"x.a-b", {1, 2, 3}, "No converter"},
    };
    for (const Case& c : cases) {
        const fs::path file = dir / c.name;
        WriteAll(file, c.bytes);
        SdClearMessageBoxes();
        // An OK answer is queued only when a message is expected; whether a box appeared at all is
        // judged from the log below.
        if (c.message) PushMessageBoxAnswer(IDOK);
        AllowUnscriptedMessageBoxes();
        EXPECT_EQ(Import(file), 0) << c.name;
        ExpectNothingAdded();
        ExpectNoTemporaryFile();
        const auto log = SdMessageBoxLog();
        if (c.message) {
            ASSERT_EQ(log.size(), 1u) << c.name;
            // "%s" stands for the file's path.
            std::string expected = c.message;
            if (const auto at = expected.find("%s"); at != std::string::npos)
                expected.replace(at, 2, file.string());
            EXPECT_NE(log[0].text.find(expected), std::string::npos) << c.name << log[0].text;
            // Messages for project bitmaps need not name the file; every other message must
            // contain its path.
            if (std::strstr(c.name, ".rtc") == nullptr) {
                EXPECT_NE(log[0].text.find(file.string()), std::string::npos) << c.name;
            }
        } else {
            EXPECT_TRUE(log.empty()) << c.name;
        }
    }
    // A file that is gone by the time it is imported cannot be read, though a converter is there.
    SdClearMessageBoxes();
    PushMessageBoxAnswer(IDOK);
    // gone.plt was never written, so its converter is found but the file cannot be read.
    EXPECT_EQ(Import(dir / "gone.plt"), 0);
    ExpectNothingAdded();
    ExpectNoTemporaryFile();
    const auto log = SdMessageBoxLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].text.find("could not be read"), std::string::npos) << log[0].text;
    AllowUnusedMessageBoxAnswers();
}

// The plug-ins of the program folder: a DXF drawing through its Bezier record converter, a
// plot file through its text path converter. Each entry is called through the type its plug-in
// defines it with (a sanitizer that checks function types stops at any other).
TEST_F(ForeignImportTest, ConvertersTurnDxfAndPlotFilesIntoPathObjects) {
    // A minimal DXF with one LINE from (0, 0) to (100, 50); group codes 10/20/30 give the start
    // and 11/21/31 the end.
    WriteText(dir / "line.dxf", "0\nSECTION\n2\nENTITIES\n"
                                "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n100\n21\n50\n31\n0\n"
                                "0\nENDSEC\n0\nEOF\n");
    WriteText(dir / "one-line.dxf", FixtureText("r5-dxf-one-line.dxf"));
    // An HP-GL plot: pen 1, then a pen-down square of side 4000 plot units closed at its start.
    WriteText(dir / "plot.plt", "IN;SP1;PU0,0;PD4000,0,4000,4000,0,0;PU;");
    for (const char* name : {"line.dxf", "one-line.dxf", "plot.plt"}) {
        ASSERT_EQ(Import(dir / name), 1) << name;
        CSignObj* obj = ImportedObject();
        ASSERT_NE(obj, nullptr) << name;
        EXPECT_NE(obj->GetBBox(), nullptr) << name;
        ExpectNoTemporaryFile();
        NewDesign();
    }
}

// Small drawings: their units honoured, and whatever the converter passes over told after the
// import, or, when nothing is left, why nothing came.
TEST_F(ForeignImportTest, ImportsSayWhatTheyLeftOut) {
    // Builds a DXF with a HEADER section of the given variables and an ENTITIES section of the
    // given entities.
    auto dxf = [](const std::string& header, const std::string& entities) {
        return "0\nSECTION\n2\nHEADER\n" + header + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" +
               entities + "0\nENDSEC\n0\nEOF\n";
    };
    auto line = [](int x0, int y0, int x1, int y1) {
        return "0\nLINE\n8\n0\n10\n" + std::to_string(x0) + "\n20\n" + std::to_string(y0) +
               "\n11\n" + std::to_string(x1) + "\n21\n" + std::to_string(y1) + "\n";
    };
    // A closed 200 x 100 rectangle of four lines, so the imported width shows the unit scale
    // directly.
    const std::string panel =
        line(0, 0, 200, 0) + line(200, 0, 200, 100) + line(200, 100, 0, 100) + line(0, 100, 0, 0);
    const std::string insert = "0\nINSERT\n8\n0\n2\nLOGO\n10\n5\n20\n5\n";
    const std::string hatch = "0\nHATCH\n8\n0\n10\n0\n20\n0\n";
    // Worked widths: $INSUNITS 4 keeps the 200 units as 200 mm, 5 turns them into 2000, $LUNITS
    // alone changes nothing, and with no units set 200 becomes 5080, that is 200 x 25.4; the plot
    // square of 4000 units comes to 100 mm.
    struct Case {
        const char* name;
        std::string text;
        int imported;
        float width;         // mm, of what was imported
        const char* message; // in the one message box; null: none
    } cases[] = {
        {"mm.dxf", dxf("9\n$INSUNITS\n70\n4\n", panel), 1, 200, nullptr},
        {"cm.dxf", dxf("9\n$INSUNITS\n70\n5\n9\n$LUNITS\n70\n2\n", panel), 1, 2000, nullptr},
        {"lunits.dxf", dxf("9\n$LUNITS\n70\n2\n", panel), 1, 200, nullptr},
        {"blocks.dxf",
         dxf("9\n$INSUNITS\n70\n4\n", panel + insert + hatch + insert + hatch + insert), 1, 200,
         "3 blocks and 2 hatches were not imported."},
        {"mixed.dxf",
         dxf("",
             panel + "0\nELLIPSE\n8\n0\n0\nSPLINE\n8\n0\n0\nTEXT\n8\n0\n1\nHi\n0\nMTEXT\n8\n0\n"),
         1, 5080, "1 ellipse, 1 spline and 2 texts were not imported."},
        {"circle.plt", "IN;SP1;PU0,0;PD4000,0,4000,4000,0,0;PU;CI400;", 1, 100,
         "1 circle (CI) was not imported."},
        {"only-blocks.dxf", dxf("", insert + insert), 0, 0, "Left out: 2 blocks."},
        // The plot converter succeeds, with nothing drawn.
        {"only-circle.plt", FixtureText("r6-hpgl-only-circle.plt"), 0, 0,
         "Left out: 1 circle (CI)."},
        // Names with a blank, empty or with a NUL, named by the converter as read: counted
        // exactly, together as "other"; a two-letter name is no plot instruction.
        {"blank.dxf", FixtureText("r5-dxf-entity-name-with-blank.dxf"), 1, 25.4f,
         "1 hatch and 1 other entity were not imported."},
        {"empty.dxf", FixtureText("r5-dxf-entity-name-empty.dxf"), 0, 0,
         "Left out: 1 spline and 1 other entity."},
        {"odd.dxf",
         dxf("9\n$INSUNITS\n70\n4\n", panel + "0\nCI\n0\nAB\n" + std::string("0\nA\0B\n", 6) +
                                          "0\nHATCH\n0\nX Y Z\n0\nWIPEOUT\n0\nCI\n"),
         1, 200, "1 hatch, 1 AB entity, 2 CI entities, 1 WIPEOUT entity and 2 other entities were"},
        {"many.dxf",
         dxf("", "0\nA B\n0\nA B\n0\nA B\n0\nX Y Z\n0\nX Y Z\n0\n\n" + hatch + hatch + hatch +
                     hatch + hatch + hatch + hatch + hatch + hatch + hatch),
         0, 0, "Left out: 10 hatches and 6 other entities."},
        {"plain.eps",
         "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n%%EndComments\nnewpath 0 0 "
         "moveto 100 0 lineto 100 100 lineto closepath fill\nshowpage\n%%EOF\n",
         0, 0, "Other PostScript (plain EPS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewDesign();
        const fs::path file = dir / c.name;
        WriteText(file, c.text);
        SdClearMessageBoxes();
        if (c.message) PushMessageBoxAnswer(IDOK);
        ASSERT_EQ(Import(file), c.imported);
        const auto log = SdMessageBoxLog();
        if (c.message) {
            ASSERT_EQ(log.size(), 1u);
            EXPECT_NE(log[0].text.find(c.message), std::string::npos) << log[0].text;
        } else {
            EXPECT_TRUE(log.empty()) << log[0].text;
        }
        if (c.imported) {
            CSignObj* obj = ImportedObject();
            ASSERT_NE(obj, nullptr);
            const floatBBox* box = obj->GetBBox();
            ASSERT_NE(box, nullptr);
            // The width may differ from the expected one by a thousandth of it.
            EXPECT_NEAR(box->right - box->left, c.width, c.width * 1e-3);
        } else {
            ExpectNothingAdded();
        }
        // Left-out reports and conversions must not leave their temporary output in TMPDIR.
        ExpectNoTemporaryFile();
    }
}

// The name is the extension upper-cased with the suffix added, so plan.Dxf gives DXF2WPF.dll; the
// cases give an empty name for no or an empty extension, one with other than ASCII letters and
// digits, one of more than 16 characters, and a dot only in a folder name.
TEST(ConverterLibraryName, ComesFromTheFileNameOnly) {
    struct Case {
        const char* source;
        const char* expected;
    };
    const Case cases[] = {
        {"/a/x.abc", "ABC2WPF.dll"},
        {"/a/plan.Dxf", "DXF2WPF.dll"},
        {"/my.dir/plan", ""},
        {"plan", ""},
        {"/a/x.", ""},
        {"/a/x.a-b", ""},
        {"/a/x.a/b", ""},
        {"/a/x.0123456789ABCDEF", "0123456789ABCDEF2WPF.dll"},
        {"/a/x.0123456789ABCDEFG", ""},
        {"/a/x.\xC3\xA9", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConverterLibraryName(c.source, "2WPF.dll"), c.expected) << c.source;
    // A converter that is missing and one that fails both give a result other than 0; only the
    // one that is there was found.
    bool found = true;
    // A missing converter gives -1 and clears found; one that exists but cannot read its input
    // gives another non-zero result with found set.
    EXPECT_EQ(RunWpfConverter("/nowhere/x.nosuchformat", "/nowhere/out", nullptr, &found), -1);
    EXPECT_FALSE(found);
    EXPECT_NE(RunWpfConverter("/nowhere/x.plt", "/nowhere/out", nullptr, &found), 0);
    EXPECT_TRUE(found);
    // found is set back to true so the false below must come from RunBezConverter itself.
    found = true;
    EXPECT_NE(RunBezConverter("/nowhere/x.plt", "/nowhere/out", nullptr, &found), 0);
    EXPECT_FALSE(found);
}

// The passed-over text as the import reads it, whatever it holds: every count it names added
// up once, names of each converter's own words, a text of no known converter named plainly.
TEST(LeftOutList, CountsWhatTheTextNamesAndNothingElse) {
    struct Case {
        std::string text;
        const char* list;
        long items;
    } cases[] = {
        {"", "", 0},
        {"DXF\n", "", 0},
        {"DXF\nHATCH 2\nINSERT 1\nLB 1\n", "1 block, 2 hatches and 1 LB entity", 4},
        {"HP-GL\nLB 1\nCI 2\nXY 1\n? 4\n",
         "2 circles (CI), 1 label (LB), 1 XY instruction and 4 other instructions", 8},
        // Lines that are not "NAME count" name nothing; a name that no converter gives is
        // another one; a count past the largest ends there.
        {"DXF\nHATCH\nHATCH x\nHATCH -1\nHATCH 0\n 3\nA B 2\nTEXT 1", "1 text and 5 other entities",
         6},
        {std::string("DXF\nA\0B 1\nHATCH 9223372036854775807\nSPLINE 1\n", 45),
         "9223372036854775807 hatches, 1 spline and 1 other entity", LONG_MAX},
        {"INSERT 1\nAB 2\n", "1 INSERT item and 2 AB items", 3},
        // Eight names of no kind are told one by one, more as others.
        {"DXF\nA 1\nB 1\nC 1\nD 1\nE 1\nF 1\nG 1\nH 1\nI 1\nJ 2\n? 1\nA 1\nHATCH 1\n",
         "1 hatch, 2 A entities, 1 B entity, 1 C entity, 1 D entity, 1 E entity, 1 F entity, "
         "1 G entity, 1 H entity and 4 other entities",
         14},
    };
    // Worked example: in the malformed case HATCH without a count, with x, with -1 and with 0 name
    // nothing; the blank name with 3 and A B with 2 make 5 other entities, and TEXT 1 one text, 6
    // in all. In the long case the hatch count already equals LONG_MAX, so the two further items
    // leave the total there.
    for (const Case& c : cases) {
        // items starts at -1 so a case of 0 items shows the function wrote it.
        long items = -1;
        EXPECT_STREQ(LPCSTR(LeftOutList(c.text, &items)), c.list) << c.text;
        EXPECT_EQ(items, c.items) << c.text;
    }
}

TEST(PathRecordFile, RecordsBuildTheirPathAndBadOnesEndIt) {
    // The process id keeps the file name apart from other runs sharing the temporary folder.
    const fs::path file = fs::temp_directory_path() / ("records-" + std::to_string(::getpid()));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        Bytes bytes;
        int subPaths;
        int members; // of the first sub-path
    };
    auto rec = [](std::initializer_list<std::tuple<int, float, float>> list) {
        Bytes b;
        for (auto [c, x, y] : list)
            PutRecord(b, (unsigned char)c, x, y);
        return b;
    };
    // Four whole records, then three bytes cut from the last, so only the first three count.
    Bytes truncated = rec({{1, 0, 0}, {2, 1, 0}, {2, 1, 1}, {2, 0, 1}});
    truncated.resize(truncated.size() - 3);
    // Member counts: a start and two lines make 2 members, a curve record with its two 0 records
    // makes 1, and a bad value drops the sub-path it falls in and stops the reading.
    const std::vector<Case> cases = {
        {"triangle", rec({{1, 0, 0}, {2, 1, 0}, {2, 1, 1}}), 1, 2},
        {"curve", rec({{1, 0, 0}, {3, 1, 0}, {0, 1, 1}, {0, 0, 1}}), 1, 1},
        {"half curve then a start",
         rec({{1, 0, 0}, {2, 5, 0}, {3, 1, 0}, {0, 1, 1}, {1, 9, 9}, {2, 10, 9}}), 2, 1},
        {"end record", rec({{1, 0, 0}, {2, 1, 0}, {255, 0, 0}, {2, 5, 5}}), 1, 1},
        {"NaN drops its sub-path and ends the file",
         rec({{1, 0, 0}, {2, 1, 0}, {1, 5, 5}, {2, 6, 5}, {2, nan, 5}, {1, 7, 7}, {2, 8, 8}}), 1,
         1},
        {"infinity at the start", rec({{1, 1e38f, 0}}), 0, 0},
        {"truncated record", truncated, 1, 2},
        {"empty", {}, 0, 0},
    };
    for (const Case& c : cases) {
        WriteAll(file, c.bytes);
        Path path;
        // With a scale of 100, 1e38 overflows float to infinity, so that case reads as a bad value
        // and yields nothing.
        ReadPathRecordFile(file.c_str(), path, 100.0f, -100.0f);
        EXPECT_EQ(int(path.subPaths.Filled()), c.subPaths) << c.what;
        // The member count is looked at only when a sub-path was both expected and read.
        if (c.subPaths > 0 && path.subPaths.Filled() > 0) {
            EXPECT_EQ(int(path.subPaths[0].members.Filled()), c.members) << c.what;
        }
    }
    fs::remove(file);
    Path missing;
    // A file that does not exist leaves the path empty.
    ReadPathRecordFile("/nowhere/records.bez", missing, 1, 1);
    EXPECT_EQ(missing.subPaths.Filled(), 0);
}

} // namespace
