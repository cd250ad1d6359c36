// Metafile objects: files and clipboard into objects, drawing, records, conversion to paths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <compressor/ArchiveCompressor.h>
#include <content/BitmapDialogIds.h>
#include <content/CBitmapObj.h>
#include <doc/CSignDoc.h>
#include <doc/ObjectsMetafile.h>
#include <doc/SignClipboard.h>
#include <mfc/CArchive.h>
#include <mfc/CArchiveException.h>
#include <mfc/CMemFile.h>
#include <mfc/CMetaFileDC.h>
#include <mfc/COlePasteSpecialDialog.h>
#include <mfc/CWinApp.h>
#include <model/CGroupObj.h>
#include <model/CPathObj.h>
#include <model/CUndoStep.h>
#include <rasterkit/CDibDC.h>
#include <shared/SharedObjRef.h>
#include <testing/DialogDriver.h>
#include <testing/PlatformTest.h>
#include <win32/clipboard.h>
#include <win32/kernel.h>
#include <win32/module.h>
#include <win32/wingdi.h>

#include "BandedPicture.h"
#include "foreign/CEMFObj.h"
#include "foreign/CWMFObj.h"
#include "foreign/ForeignImport.h"
#include "foreign/ForeignOutline.h"
#include "foreign/MetafileToObjects.h"
#include "foreign/PastedMetafile.h"

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

namespace {

// Little-endian writers for the fixtures.
void U16(Bytes& b, unsigned v) {
    b.push_back(BYTE(v));
    b.push_back(BYTE(v >> 8));
}
void U32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(BYTE(v >> (8 * i)));
}
void PutU32At(Bytes& b, size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = BYTE(v >> (8 * i));
}

// --- Windows metafiles ---

struct WmfRecord {
    unsigned function;
    std::vector<int> params; // 16-bit words
};

// The metafile (header and records, EOF added) without a placeable header.
Bytes WmfBody(const std::vector<WmfRecord>& records, unsigned objects) {
    Bytes body;
    unsigned maxRecord = 3;
    for (const WmfRecord& r : records) {
        const unsigned words = 3 + unsigned(r.params.size());
        maxRecord = words > maxRecord ? words : maxRecord;
        U32(body, words);
        U16(body, r.function);
        for (int p : r.params) U16(body, unsigned(p) & 0xFFFF);
    }
    U32(body, 3);
    U16(body, 0);
    Bytes b;
    U16(b, 1);     // in memory
    U16(b, 9);     // header words
    U16(b, 0x300); // version
    U32(b, std::uint32_t(9 + body.size() / 2));
    U16(b, objects);
    U32(b, maxRecord);
    U16(b, 0);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

Bytes Placeable(int left, int top, int right, int bottom, unsigned inch, const Bytes& body) {
    Bytes b;
    U32(b, 0x9AC6CDD7u);
    U16(b, 0);
    for (int v : {left, top, right, bottom}) U16(b, unsigned(v) & 0xFFFF);
    U16(b, inch);
    U32(b, 0);
    unsigned sum = 0;
    for (size_t i = 0; i < 20; i += 2) sum ^= unsigned(b[i] | b[i + 1] << 8);
    U16(b, sum);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// 2880 x 1440 units at 1440 a inch (50.8 x 25.4 mm): a red rectangle over the top-left
// quarter, drawn without a pen.
Bytes RedQuarterWmfBody() {
    return WmfBody({{0x020B, {0, 0}},                 // window origin (y, x)
                    {0x020C, {1440, 2880}},           // window extent (y, x)
                    {0x02FC, {0, 0x00FF, 0x0000, 0}}, // solid brush, red
                    {0x012D, {0}},
                    {0x02FA, {5, 0, 0, 0, 0}}, // null pen
                    {0x012D, {1}},
                    {0x041B, {720, 1440, 0, 0}}}, // rectangle (bottom, right, top, left)
                   2);
}

Bytes RedQuarterWmf() {
    return Placeable(0, 0, 2880, 1440, 1440, RedQuarterWmfBody());
}

// --- Enhanced metafiles ---

struct EmfRecord {
    std::uint32_t type;
    std::vector<std::uint32_t> params;
};

// Bounds (0, 0)-(199, 99) pixels, frame 50 x 25 mm, 4 pixels a millimetre; the description is
// stored as UTF-16.
Bytes Emf(const std::vector<EmfRecord>& records, const char* description = nullptr) {
    Bytes desc;
    if (description != nullptr) {
        for (const char* c = description; *c != '\0'; ++c) U16(desc, BYTE(*c));
        U16(desc, 0);
        U16(desc, 0);
        while (desc.size() % 4) desc.push_back(0);
    }
    Bytes b;
    U32(b, 1);
    U32(b, std::uint32_t(88 + desc.size()));
    for (std::uint32_t v : {0u, 0u, 199u, 99u}) U32(b, v);   // bounds
    for (std::uint32_t v : {0u, 0u, 5000u, 2500u}) U32(b, v); // frame, 0.01 mm
    U32(b, 0x464D4520u);
    U32(b, 0x10000u);
    U32(b, 0); // bytes, below
    U32(b, std::uint32_t(records.size() + 2));
    U16(b, 4); // handles
    U16(b, 0);
    U32(b, description != nullptr ? std::uint32_t(std::strlen(description) + 2) : 0);
    U32(b, description != nullptr ? 88 : 0);
    U32(b, 0);
    for (std::uint32_t v : {1000u, 1000u, 250u, 250u}) U32(b, v); // device, millimetres
    b.insert(b.end(), desc.begin(), desc.end());
    for (const EmfRecord& r : records) {
        U32(b, r.type);
        U32(b, std::uint32_t(8 + 4 * r.params.size()));
        for (std::uint32_t p : r.params) U32(b, p);
    }
    for (std::uint32_t v : {14u, 20u, 0u, 16u, 20u}) U32(b, v); // EOF
    PutU32At(b, 48, std::uint32_t(b.size()));
    return b;
}

constexpr std::uint32_t PenStyleNull = 5;

// A red rectangle over the top-left quarter, drawn with the given pen.
std::vector<EmfRecord> RedQuarterRecords(std::uint32_t penStyle = PenStyleNull,
                                         std::uint32_t penWidth = 0) {
    return {{39, {1, 0, 0x0000FF, 0}},                // brush 1: solid red
            {37, {1}},                                // select it
            {38, {2, penStyle, penWidth, 0, 0x00FF00}}, // pen 2: green
            {37, {2}},
            {43, {0, 0, 100, 50}}}; // rectangle
}

HENHMETAFILE EnhancedOf(const Bytes& b) {
    return ::SetEnhMetaFileBits(UINT(b.size()), b.data());
}

HMETAFILE WindowsOf(const Bytes& b) {
    return ::SetMetaFileBitsEx(UINT(b.size()), b.data());
}

void WriteFileBytes(const fs::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

float Width(const floatBBox& b) {
    return b.right - b.left;
}
float Height(const floatBBox& b) {
    return b.top - b.bottom;
}

class MetafileTestApp : public CWinApp {
public:
    MetafileTestApp() : CWinApp("Metafile Test") {}
};

class MetafileObjTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        app = std::make_unique<MetafileTestApp>();
        module = ::LoadLibraryA(SIGNDESK_RES);
        ASSERT_NE(module, nullptr);
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(module);
        dir = DataFolder() / "files";
        fs::create_directories(dir);
        doc = std::make_unique<CSignDoc>();
        doc->m_bAutoDelete = FALSE;
        doc->m_fDocWidth = 400;
        doc->m_fDocHeight = 300;
        doc->RecordStep("Start");
    }
    void TearDown() override {
        doc.reset();
        AfxSetResourceHandle(previous);
        if (module) ::FreeLibrary(module);
        app.reset();
        PlatformTest::TearDown();
    }
    // The slider dialog answers OK with its starting value.
    void AcceptPrecision() {
        SetDialogScript(IDD_SLIDER_VALUE, [](HWND hwnd) { sdtest::Click(hwnd, IDOK); });
    }

    std::unique_ptr<MetafileTestApp> app;
    std::unique_ptr<CSignDoc> doc;
    HMODULE module = nullptr;
    HINSTANCE previous = nullptr;
    fs::path dir;
};

// A white w x h picture with m mapping the clip box onto it, y upwards.
struct Canvas {
    Canvas(int w, int h, const floatBBox& box) : dc(w, h) {
        dc.FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
        m.BoxTransformation(box.left, box.top, box.right, box.bottom, 0, 0, float(w), float(h));
    }
    COLORREF At(int x, int y) const { return dc.GetPixel(x, y); }
    CDibDC dc;
    floatTMatrix m;
};

} // namespace

// Each file becomes its metafile object, sized by the file, on the layer of new objects, the
// only selected object in one "Import"; the question whether to convert it follows.
TEST_F(MetafileObjTest, MetafileFilesImportAsTheirObjects) {
    struct Row {
        const char* name;
        Bytes bytes;
        bool enhanced;
        float width, height;
    };
    const std::vector<Row> rows = {
        {"drawing.wmf", RedQuarterWmf(), false, 50.8f, 25.4f},
        {"DRAWING.WMF", RedQuarterWmf(), false, 50.8f, 25.4f},
        // A rectangle whose right lies left of its left: the width counts from 0 down.
        {"back.wmf", Placeable(1440, 0, 0, 720, 1440, RedQuarterWmfBody()), false, 25.4f, 12.7f},
        {"plain.wmf", RedQuarterWmfBody(), false, 14.4f, 7.2f},
        {"shape.emf", Emf(RedQuarterRecords()), true, 50, 25},
    };
    for (const Row& row : rows) {
        doc->DeleteContents();
        const int steps = doc->GetStepCount();
        const fs::path file = dir / row.name;
        WriteFileBytes(file, row.bytes);
        SdClearMessageBoxes();
        PushMessageBoxAnswer(IDNO);
        ForeignImportSettings settings;
        settings.layer = 5;
        ASSERT_EQ(ImportForeignFile(*doc, file.c_str(), settings), 1) << row.name;
        ASSERT_EQ(doc->m_sheet.GetSize(), 1) << row.name;
        CSignObj* obj = doc->m_sheet.GetObj(0);
        auto* foreign = dynamic_cast<CForeignObj*>(obj);
        ASSERT_NE(foreign, nullptr) << row.name;
        EXPECT_EQ(obj->IsKindOf(RUNTIME_CLASS(CEMFObj)) != 0, row.enhanced) << row.name;
        EXPECT_EQ(obj->IsKindOf(RUNTIME_CLASS(CWMFObj)) != 0, !row.enhanced) << row.name;
        EXPECT_EQ(obj->GetLayer(), 5) << row.name;
        EXPECT_TRUE(obj->m_bSelected) << row.name;
        EXPECT_NEAR(Width(foreign->m_bbClip), row.width, 0.01) << row.name;
        EXPECT_NEAR(Height(foreign->m_bbClip), row.height, 0.01) << row.name;
        EXPECT_EQ(doc->GetStepCount(), steps + 1) << row.name;
        EXPECT_STREQ(LPCSTR(doc->GetStep(doc->GetStepCount() - 1)->m_strName), "Import");
        const auto log = SdMessageBoxLog();
        ASSERT_EQ(log.size(), 1u) << row.name;
        EXPECT_NE(log[0].text.find("editable shapes"), std::string::npos) << log[0].text;
    }
}

// Damaged metafiles: the message with the file's name, nothing added, nothing left open.
TEST_F(MetafileObjTest, DamagedMetafilesAddNothing) {
    Bytes longBody = RedQuarterWmf();
    PutU32At(longBody, 22 + 6, 0x7FFFFFF0u); // the metafile's size far past the file
    Bytes shortBody = RedQuarterWmf();
    shortBody.resize(shortBody.size() - 8);
    const Bytes whole = RedQuarterWmf();
    const Bytes header(whole.begin(), whole.begin() + 30);
    Bytes noInch = Placeable(0, 0, 2880, 1440, 0, RedQuarterWmfBody());
    Bytes badRecord = RedQuarterWmf();
    badRecord[22 + 18] = 0xFF; // the first record's size runs past the end
    badRecord[22 + 19] = 0xFF;
    Bytes badSignature = Emf(RedQuarterRecords());
    badSignature[40] ^= 0xFF;
    Bytes shortEmf = Emf(RedQuarterRecords());
    shortEmf.resize(shortEmf.size() - 20);
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"tiny.wmf", {1, 2, 3}},
        {"header.wmf", header},
        {"long.wmf", longBody},
        {"short.wmf", shortBody},
        {"inch.wmf", noInch},
        {"record.wmf", badRecord},
        {"text.wmf", Bytes(64, 'x')},
        {"signature.emf", badSignature},
        {"short.emf", shortEmf},
        {"empty.emf", {}},
        {"missing.emf", {}},
    };
    const int steps = doc->GetStepCount();
    for (const auto& [name, bytes] : cases) {
        const fs::path file = dir / name;
        if (std::strcmp(name, "missing.emf") != 0) WriteFileBytes(file, bytes);
        SdClearMessageBoxes();
        PushMessageBoxAnswer(IDOK);
        ForeignImportSettings settings;
        EXPECT_EQ(ImportForeignFile(*doc, file.c_str(), settings), 0) << name;
        EXPECT_EQ(doc->m_sheet.GetSize(), 0) << name;
        EXPECT_EQ(doc->GetStepCount(), steps) << name;
        const auto log = SdMessageBoxLog();
        ASSERT_EQ(log.size(), 1u) << name;
        EXPECT_NE(log[0].text.find(file.string()), std::string::npos) << name;
    }
}

// Drawn on a design's matrix (y upwards), the top-left quarter of the picture is red at the
// top left of the device: not mirrored, not blank. The silhouette is black.
TEST_F(MetafileObjTest, ObjectsDrawTheirPictureUpright) {
    std::unique_ptr<CForeignObj> objects[] = {
        std::make_unique<CEMFObj>(EnhancedOf(Emf(RedQuarterRecords()))),
        std::make_unique<CWMFObj>(WindowsOf(RedQuarterWmfBody()), 50.8f, 25.4f),
    };
    for (auto& obj : objects) {
        const char* kind = obj->GetRuntimeClass()->m_lpszClassName;
        ASSERT_TRUE(obj->IsLoaded()) << kind;
        obj->SetLayer(1, 0);
        {
            Canvas c(200, 100, obj->m_bbClip);
            obj->Paint(&c.dc, c.m, 2, 1, 1);
            EXPECT_EQ(c.At(40, 20), RGB(255, 0, 0)) << kind;
            EXPECT_EQ(c.At(150, 20), RGB(255, 255, 255)) << kind;
            EXPECT_EQ(c.At(40, 80), RGB(255, 255, 255)) << kind;
            // Another layer draws nothing.
            Canvas other(200, 100, obj->m_bbClip);
            obj->Paint(&other.dc, other.m, 2, 2, 1);
            EXPECT_EQ(other.At(40, 20), RGB(255, 255, 255)) << kind;
        }
        {
            Canvas c(200, 100, obj->m_bbClip);
            obj->DrawOutlineOnLayer(&c.dc, c.m, 1);
            EXPECT_EQ(c.At(40, 20), RGB(0, 0, 0)) << kind;
            EXPECT_EQ(c.At(150, 70), RGB(255, 255, 255)) << kind;
        }
        // Output as for a metafile export, clipped and not: 4 pixels a millimetre.
        for (int clip : {0, 1}) {
            CDibDC dc(204, 102);
            dc.FillSolidRect(0, 0, 204, 102, RGB(255, 255, 255));
            obj->DrawGdiPath(&dc, &obj->m_bbClip, 1, clip, 0.04f);
            EXPECT_EQ(dc.GetPixel(40, 20), RGB(255, 0, 0)) << kind << " clip " << clip;
            EXPECT_EQ(dc.GetPixel(150, 70), RGB(255, 255, 255)) << kind << " clip " << clip;
        }
    }
}

// A large window painted in bands, zoomed and scrolled: each band shows its part of the
// picture, the red quarter where the object's box puts it.
TEST_F(MetafileObjTest, LargeViewsPaintedInBandsShowThePictureInPlace) {
    std::unique_ptr<CForeignObj> objects[] = {
        std::make_unique<CEMFObj>(EnhancedOf(Emf(RedQuarterRecords()))),
        std::make_unique<CWMFObj>(WindowsOf(RedQuarterWmfBody()), 50.8f, 25.4f),
    };
    const struct {
        const char* name;
        CRect device; // the object's box in the window
    } views[] = {
        {"filling the window", {100, 200, 1700, 1000}},
        {"zoomed in and scrolled", {-2000, -900, 4000, 2100}},
        {"zoomed out in a low band", {1500, 1000, 1660, 1080}},
        {"across the band seams", {950, 170, 1150, 370}},
    };
    for (auto& obj : objects) {
        obj->SetLayer(1, 0);
        for (const auto& v : views) {
            SCOPED_TRACE(std::string(obj->GetRuntimeClass()->m_lpszClassName) + ", " + v.name);
            const floatBBox& b = obj->m_bbClip;
            floatTMatrix m;
            m.BoxTransformation(b.left, b.top, b.right, b.bottom, float(v.device.left),
                                float(v.device.top), float(v.device.right), float(v.device.bottom));
            BandedPicture picture(*obj, m);
            EXPECT_EQ(picture.differing, std::vector<std::string>{});
            // Inside the red quarter and beyond it, within the window.
            const CRect red(v.device.left, v.device.top, v.device.CenterPoint().x,
                            v.device.CenterPoint().y);
            CRect shown;
            shown.IntersectRect(&red, CRect(0, 0, BandedPicture::Width, BandedPicture::Height));
            const CPoint c = shown.CenterPoint();
            EXPECT_EQ(picture.At(c.x, c.y), RGB(255, 0, 0));
            const int right = (v.device.CenterPoint().x + v.device.right) / 2;
            if (right >= 0 && right < BandedPicture::Width) {
                EXPECT_EQ(picture.At(right, c.y), RGB(255, 255, 255));
            }
        }
    }
}

// Conversion into shapes: the figures as path objects in the clip box, upright; content that
// does not convert is reported once.
TEST_F(MetafileObjTest, ConversionMakesUprightPathObjects) {
    CEMFObj emf(EnhancedOf(Emf(RedQuarterRecords())));
    AcceptPrecision();
    std::unique_ptr<CSignObj> made(emf.ConvertToPaths());
    ASSERT_NE(made, nullptr);
    auto* group = dynamic_cast<CGroupObj*>(made.get());
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->m_children.GetSize(), 1);
    auto* path = dynamic_cast<CPathObj*>(group->GetChild(0));
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->GetColor(), RGB(255, 0, 0));
    EXPECT_EQ(path->m_clrOutline, NO_COLOR); // the null pen
    path->RefreshBBox();
    const floatBBox box = *path->GetBBox();
    // Pixels 0..100 at 4 a millimetre, from the top of a picture 25 mm high.
    EXPECT_NEAR(box.left, 0, 0.01);
    EXPECT_NEAR(box.right, 25, 0.01);
    EXPECT_NEAR(box.top, 25, 0.01);
    EXPECT_NEAR(box.bottom, 12.5, 0.01);
    EXPECT_TRUE(MessageBoxLog().empty());

    CWMFObj wmf(WindowsOf(RedQuarterWmfBody()), 50.8f, 25.4f);
    AcceptPrecision();
    made.reset(wmf.ConvertToPaths());
    ASSERT_NE(made, nullptr);
    made->RefreshBBox();
    const floatBBox wbox = *made->GetBBox();
    EXPECT_NEAR(wbox.left, 0, 0.05);
    EXPECT_NEAR(wbox.right, 25.4, 0.05);
    EXPECT_NEAR(wbox.top, 25.4, 0.05);
    EXPECT_NEAR(wbox.bottom, 12.7, 0.05);

    // Cancelled: nothing.
    SetDialogScript(IDD_SLIDER_VALUE, [](HWND hwnd) { sdtest::Click(hwnd, IDCANCEL); });
    EXPECT_EQ(emf.ConvertToPaths(), nullptr);
}

// Pens and records the conversion cannot take, as a table.
TEST_F(MetafileObjTest, PensAndUnconvertibleRecords) {
    struct Row {
        const char* what;
        std::vector<EmfRecord> records;
        const char* description;
        float outline; // -1: no outline
        bool reported;
    };
    auto with = [](std::vector<EmfRecord> r, EmfRecord extra) {
        r.insert(r.begin(), extra);
        return r;
    };
    const std::vector<Row> rows = {
        {"null pen", RedQuarterRecords(), nullptr, -1, false},
        // A pen of width 0 draws the thinnest line.
        {"pen 0", RedQuarterRecords(0, 0), nullptr, 0.1f, false},
        // 8 pixels at 4 a millimetre; halved in the program's own metafiles.
        {"pen 8", RedQuarterRecords(0, 8), nullptr, 2.0f, false},
        {"own pen 8", RedQuarterRecords(0, 8), OwnMetafileDescription, 1.0f, false},
        {"other description", RedQuarterRecords(0, 8), "HasClippedContours", 2.0f, false},
        {"raster operation", with(RedQuarterRecords(), {20, {13}}), nullptr, -1, true},
        {"winding fill", with(RedQuarterRecords(), {19, {2}}), nullptr, -1, true},
        {"alternate fill", with(RedQuarterRecords(), {19, {1}}), nullptr, -1, false},
        {"set pixel", with(RedQuarterRecords(), {15, {1, 1, 0}}), nullptr, -1, true},
    };
    for (const Row& row : rows) {
        HENHMETAFILE h = EnhancedOf(Emf(row.records, row.description));
        ASSERT_NE(h, nullptr) << row.what;
        SdClearMessageBoxes();
        if (row.reported) PushMessageBoxAnswer(IDOK);
        floatBBox target(0, 0, 50, 25);
        std::unique_ptr<CSignObj> made(MetafileToObjects(h, &target, 0.2f, 1));
        ::DeleteEnhMetaFile(h);
        ASSERT_NE(made, nullptr) << row.what;
        auto* path = dynamic_cast<CPathObj*>(static_cast<CGroupObj*>(made.get())->GetChild(0));
        ASSERT_NE(path, nullptr) << row.what;
        if (row.outline < 0) {
            EXPECT_EQ(path->m_clrOutline, NO_COLOR) << row.what;
        } else {
            EXPECT_EQ(path->m_clrOutline, RGB(0, 255, 0)) << row.what;
            EXPECT_NEAR(path->m_fOutlineWidth, row.outline, 0.02) << row.what;
        }
        EXPECT_EQ(SdMessageBoxLog().size(), row.reported ? 1u : 0u) << row.what;
    }
    // Nothing drawn: no object.
    HENHMETAFILE empty = EnhancedOf(Emf({}));
    floatBBox target(0, 0, 50, 25);
    EXPECT_EQ(MetafileToObjects(empty, &target, 0.2f, 1), nullptr);
    ::DeleteEnhMetaFile(empty);
}

namespace {

Bytes Stored(const std::vector<CSignObj*>& objects) {
    CMemFile file;
    {
        CSharedObjTableScope scope;
        CArchive ar(&file, CArchive::store);
        for (CSignObj* obj : objects) ar << obj;
        ar.Close();
    }
    Bytes b(size_t(file.GetLength()));
    file.SeekToBegin();
    file.Read(b.data(), UINT(b.size()));
    return b;
}

std::vector<CSignObj*> Loaded(Bytes b, int count) {
    // The stored serial numbers are kept, so that a second store can match the first.
    CSignObj::SetKeepSerials(TRUE);
    struct Restore {
        ~Restore() { CSignObj::SetKeepSerials(FALSE); }
    } restore;
    CMemFile file(b.data(), UINT(b.size()));
    CSharedObjTableScope scope;
    CArchive ar(&file, CArchive::load);
    std::vector<CSignObj*> out;
    for (int i = 0; i < count; ++i) {
        CObject* obj = nullptr;
        ar >> obj;
        out.push_back(static_cast<CSignObj*>(obj));
    }
    return out;
}

// Where the object's own schema word stands: just before the identity content matrix.
size_t SchemaOffset(const Bytes& b) {
    const Bytes identity = {0x02, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F};
    auto it = std::search(b.begin(), b.end(), identity.begin(), identity.end());
    return it == b.end() ? 0 : size_t(it - b.begin());
}

} // namespace

// One container for three objects is stored once; store, load, store gives the same bytes;
// the first schema's bytes in place load as the same picture; a later schema is refused.
TEST_F(MetafileObjTest, RecordsShareTheContainerAndRoundTrip) {
    for (bool enhanced : {true, false}) {
        std::unique_ptr<CForeignObj> first;
        if (enhanced)
            first = std::make_unique<CEMFObj>(EnhancedOf(Emf(RedQuarterRecords())));
        else
            first = std::make_unique<CWMFObj>(WindowsOf(RedQuarterWmfBody()), 50.8f, 25.4f);
        std::unique_ptr<CSignObj> second(first->Duplicate()), third(first->Duplicate());
        EXPECT_EQ(second->GetSharedContent(), first->GetSharedContent());
        EXPECT_EQ(first->GetSharedContent()->m_nRefCount, 3);

        const Bytes one = Stored({first.get()});
        const Bytes three = Stored({first.get(), second.get(), third.get()});
        const Bytes twoMore = Stored({third.get()});
        // The second and third records are no longer than a record without the picture.
        EXPECT_LT(three.size() - one.size(), 2 * (twoMore.size() - 60)) << enhanced;

        std::vector<CSignObj*> loaded = Loaded(three, 3);
        ASSERT_EQ(loaded.size(), 3u);
        EXPECT_EQ(loaded[0]->GetSharedContent(), loaded[2]->GetSharedContent());
        EXPECT_TRUE(static_cast<CForeignObj*>(loaded[1])->IsLoaded());
        EXPECT_EQ(Stored(loaded), three) << enhanced;
        for (CSignObj* obj : loaded) delete obj;

        // Schema 1: the compressed bits in place of the reference.
        const size_t at = SchemaOffset(one);
        ASSERT_GT(at, 0u);
        Bytes old(one.begin(), one.begin() + long(at));
        U16(old, 1);
        old.insert(old.end(), one.begin() + long(at) + 2, one.begin() + long(at) + 26);
        {
            UINT size = 0;
            Bytes bits;
            if (enhanced) {
                auto* c = static_cast<CEMFObj*>(first.get())->GetContainer();
                size = ::GetEnhMetaFileBits(c->metafile, 0, nullptr);
                bits.resize(size);
                ::GetEnhMetaFileBits(c->metafile, size, bits.data());
            } else {
                auto* c = static_cast<CWMFObj*>(first.get())->GetContainer();
                size = ::GetMetaFileBitsEx(c->metafile, 0, nullptr);
                bits.resize(size);
                ::GetMetaFileBitsEx(c->metafile, size, bits.data());
            }
            CMemFile mem;
            CArchive ar(&mem, CArchive::store);
            ArchiveCompressor::Compress(bits.data(), bits.size(), ar);
            ar.Close();
            U32(old, size);
            U32(old, std::uint32_t(mem.GetLength()));
            Bytes packed(size_t(mem.GetLength()));
            mem.SeekToBegin();
            mem.Read(packed.data(), UINT(packed.size()));
            old.insert(old.end(), packed.begin(), packed.end());
        }
        loaded = Loaded(old, 1);
        ASSERT_EQ(loaded.size(), 1u);
        EXPECT_TRUE(static_cast<CForeignObj*>(loaded[0])->IsLoaded());
        EXPECT_EQ(Stored(loaded), one) << enhanced;
        delete loaded[0];

        // A later schema: cause 5.
        Bytes later = one;
        later[at] = 3;
        try {
            Loaded(later, 1);
            ADD_FAILURE() << "loaded schema 3";
        } catch (CArchiveException* e) {
            EXPECT_EQ(e->m_cause, CArchiveException::badSchema);
            e->Delete();
        }
    }
}

// Metafiles stay upright: turns are refused, mirrors too; the content matrix follows.
TEST_F(MetafileObjTest, TransformsAndExportFormats) {
    CEMFObj emf(EnhancedOf(Emf(RedQuarterRecords())));
    floatTMatrix turn;
    turn.Rotate(float(M_PI / 6)); // 30 degrees
    EXPECT_FALSE(emf.AcceptsTransform(turn));
    floatTMatrix scale;
    scale.Scale(2, 3);
    EXPECT_TRUE(emf.AcceptsTransform(scale));
    emf.Transform(scale);
    EXPECT_FLOAT_EQ(emf.m_contentMatrix.m11, 2);
    EXPECT_FLOAT_EQ(emf.m_contentMatrix.m22, 3);
    EXPECT_NEAR(Width(emf.m_bbClip), 100, 0.01);
    CWMFObj wmf(WindowsOf(RedQuarterWmfBody()), 50.8f, 25.4f);
    for (CForeignObj* obj : std::vector<CForeignObj*>{&emf, &wmf}) {
        EXPECT_FALSE(obj->CanExportTo("WMF"));
        EXPECT_FALSE(obj->CanExportTo("wmf"));
        EXPECT_TRUE(obj->CanExportTo("EMF"));
    }
}

// A raster copy of 100 x 50 mm at 4096 KB: about 1,398,101 pixels, twice as wide as high,
// with the content's silhouette as its mask.
TEST_F(MetafileObjTest, RasterCopyHasTheWorkMemorysPixels) {
    CEMFObj emf(EnhancedOf(Emf(RedQuarterRecords())));
    floatTMatrix twice;
    twice.Scale(2, 2);
    emf.Transform(twice);
    ASSERT_NEAR(Width(emf.m_bbClip), 100, 0.01);
    std::unique_ptr<CSignObj> copy(emf.GetRasterCopy());
    auto* bitmap = dynamic_cast<CBitmapObj*>(copy.get());
    ASSERT_NE(bitmap, nullptr);
    const CDib& image = bitmap->GetBitmap()->image;
    EXPECT_NEAR(image.GetWidth(), 1672, 1);
    EXPECT_NEAR(image.GetHeight(), 836, 1);
    const CDib& mask = bitmap->GetBitmap()->mask;
    EXPECT_EQ(mask.GetBitsPerPixel(), 1);
    EXPECT_NEAR(Width(bitmap->m_bbClip), 100, 0.01);
}

// The clipboard's metafiles: one object each, one "Paste"; Paste Special's enhanced metafile
// too.
TEST_F(MetafileObjTest, PastedMetafilesBecomeObjects) {
    auto maker = [](UINT format) { return CreateMetafileFromClipboard(format); };
    auto offer = [](UINT format, HANDLE data) {
        ASSERT_TRUE(::OpenClipboard(nullptr));
        ::EmptyClipboard();
        ::SetClipboardData(format, data);
        ::CloseClipboard();
    };
    offer(CF_ENHMETAFILE, EnhancedOf(Emf(RedQuarterRecords())));
    ASSERT_TRUE(CanPaste(true));
    ASSERT_TRUE(PasteFormat(*doc, 0, maker));
    ASSERT_EQ(doc->m_sheet.GetSize(), 1);
    EXPECT_TRUE(doc->m_sheet.GetObj(0)->IsKindOf(RUNTIME_CLASS(CEMFObj)));
    EXPECT_STREQ(LPCSTR(doc->GetStep(doc->GetStepCount() - 1)->m_strName), "Paste");

    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
    auto* pict = static_cast<METAFILEPICT*>(::GlobalLock(block));
    *pict = METAFILEPICT{MM_ANISOTROPIC, 5080, 2540, WindowsOf(RedQuarterWmfBody())};
    ::GlobalUnlock(block);
    offer(CF_METAFILEPICT, block);
    const int steps = doc->GetStepCount();
    ASSERT_TRUE(PasteFormat(*doc, 0, maker));
    ASSERT_EQ(doc->m_sheet.GetSize(), 2);
    auto* wmf = dynamic_cast<CWMFObj*>(doc->m_sheet.GetObj(1));
    ASSERT_NE(wmf, nullptr);
    EXPECT_NEAR(Width(wmf->m_bbClip), 50.8, 0.01);
    EXPECT_NEAR(Height(wmf->m_bbClip), 25.4, 0.01);
    EXPECT_EQ(doc->GetStepCount(), steps + 1);

    offer(CF_ENHMETAFILE, EnhancedOf(Emf(RedQuarterRecords())));
    SetDialogScriptForClass("COlePasteSpecialDialog", [](HWND hwnd) {
        ASSERT_TRUE(sdtest::Select(hwnd, SD_PS_LIST, "Enhanced metafile"));
        sdtest::Click(hwnd, IDOK);
    });
    ASSERT_TRUE(PasteSpecial(*doc, nullptr, maker));
    ASSERT_EQ(doc->m_sheet.GetSize(), 3);
    EXPECT_TRUE(doc->m_sheet.GetObj(2)->IsKindOf(RUNTIME_CLASS(CEMFObj)));
    EXPECT_EQ(doc->GetStepCount(), steps + 2);
}

// The outline print takes a metafile object's figures, cut to its contour, and a bitmap
// object's contour; the objects themselves stay as they are.
TEST_F(MetafileObjTest, OutlinePrintPartsOfForeignObjects) {
    CEMFObj emf(EnhancedOf(Emf(RedQuarterRecords())));
    CWMFObj wmf(WindowsOf(RedQuarterWmfBody()), 50.8f, 25.4f);
    for (CForeignObj* obj : std::vector<CForeignObj*>{&emf, &wmf}) {
        const Bytes before = Stored({obj});
        OutlineParts parts;
        ASSERT_TRUE(MetafileOutline(obj, parts));
        ASSERT_EQ(parts.size(), 1u);
        parts[0]->RefreshBBox();
        const floatBBox& b = *parts[0]->GetBBox();
        // The top-left quarter of the picture.
        EXPECT_NEAR(b.left, 0, 0.1);
        EXPECT_NEAR(b.right, Width(obj->m_bbClip) / 2, 0.1);
        EXPECT_NEAR(b.top, Height(obj->m_bbClip), 0.1);
        EXPECT_NEAR(b.bottom, Height(obj->m_bbClip) / 2, 0.1);
        EXPECT_EQ(Stored({obj}), before);
        EXPECT_FALSE(IllustratorOutline(obj, parts));
        EXPECT_FALSE(BitmapOutline(obj, parts));
    }
    CPathObj plain;
    OutlineParts parts;
    EXPECT_FALSE(MetafileOutline(&plain, parts));
    EXPECT_TRUE(parts.empty());

    std::unique_ptr<CSignObj> raster(emf.GetRasterCopy());
    ASSERT_NE(raster, nullptr);
    ASSERT_TRUE(BitmapOutline(raster.get(), parts));
    ASSERT_EQ(parts.size(), 1u);
    parts[0]->RefreshBBox();
    EXPECT_NEAR(Width(*parts[0]->GetBBox()), 50, 0.01);
}

// A picture in an enhanced metafile becomes a bitmap object over its rectangle, upright; one
// given by palette indexes is left out and reported.
TEST_F(MetafileObjTest, PicturesBecomeBitmapObjects) {
    auto stretch = [](std::uint32_t usage) {
        // 2 x 2 pixels of 24 bits, red, onto (0, 0)-(100, 50): the top-left quarter.
        std::vector<std::uint32_t> p = {0, 0, 100, 50,   // bounds
                                        0, 0, 0, 0, 2, 2, // destination and source origin, size
                                        80, 40, 120, 16, usage, 0x00CC0020, 100, 50,
                                        40, 2, 2, 1 | (24u << 16), 0, 16, 0, 0, 0, 0};
        EmfRecord r{81, {}};
        // The pixel rows: blue, green, red bytes, each row padded to 8 bytes.
        const BYTE pixels[16] = {0, 0, 255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0};
        for (int i = 0; i < 16; i += 4)
            p.push_back(std::uint32_t(pixels[i]) | std::uint32_t(pixels[i + 1]) << 8 |
                        std::uint32_t(pixels[i + 2]) << 16 | std::uint32_t(pixels[i + 3]) << 24);
        r.params = p;
        return r;
    };
    HENHMETAFILE h = EnhancedOf(Emf({stretch(0)}));
    ASSERT_NE(h, nullptr);
    floatBBox target(0, 0, 50, 25);
    std::unique_ptr<CSignObj> made(MetafileToObjects(h, &target, 0.2f, 1));
    ::DeleteEnhMetaFile(h);
    ASSERT_NE(made, nullptr);
    auto* bitmap = dynamic_cast<CBitmapObj*>(static_cast<CGroupObj*>(made.get())->GetChild(0));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_NEAR(bitmap->m_bbClip.left, 0, 0.01);
    EXPECT_NEAR(bitmap->m_bbClip.right, 25, 0.01);
    EXPECT_NEAR(bitmap->m_bbClip.bottom, 12.5, 0.01);
    EXPECT_NEAR(bitmap->m_bbClip.top, 25, 0.01);
    BYTE bgr[3] = {};
    bitmap->GetBitmap()->image.GetRGB(0, 0, bgr);
    EXPECT_EQ(bgr[2], 255);
    EXPECT_EQ(bgr[0], 0);
    EXPECT_TRUE(MessageBoxLog().empty());

    h = EnhancedOf(Emf({stretch(1)}));
    ASSERT_NE(h, nullptr);
    PushMessageBoxAnswer(IDOK);
    EXPECT_EQ(MetafileToObjects(h, &target, 0.2f, 1), nullptr);
    ::DeleteEnhMetaFile(h);
    EXPECT_EQ(MessageBoxLog().size(), 1u);
}

// A metafile the program records itself carries its description, which the reader finds again
// after the round trip through the metafile's bytes.
TEST_F(MetafileObjTest, OwnMetafilesAreRecognised) {
    CMetaFileDC dc;
    const floatBBox box(0, 0, 40, 20);
    float scale = 0;
    ASSERT_EQ(CreateObjectsMetafile(&dc, nullptr, nullptr, &box, &scale), 1);
    EXPECT_FLOAT_EQ(scale, 1);
    dc.Rectangle(0, 0, 1000, 500);
    HENHMETAFILE recorded = dc.CloseEnhanced();
    ASSERT_NE(recorded, nullptr);
    const UINT size = ::GetEnhMetaFileBits(recorded, 0, nullptr);
    Bytes bits(size);
    ::GetEnhMetaFileBits(recorded, size, bits.data());
    ::DeleteEnhMetaFile(recorded);
    HENHMETAFILE again = EnhancedOf(bits);
    ASSERT_NE(again, nullptr);
    CEMFImporter importer(again, 0.2f);
    importer.Process();
    EXPECT_TRUE(importer.ClippedContour());
    ::DeleteEnhMetaFile(again);

    HENHMETAFILE other = EnhancedOf(Emf(RedQuarterRecords(), "Another program"));
    CEMFImporter foreign(other, 0.2f);
    foreign.Process();
    EXPECT_FALSE(foreign.ClippedContour());
    ::DeleteEnhMetaFile(other);
}
