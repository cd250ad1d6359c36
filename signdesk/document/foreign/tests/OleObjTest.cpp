// OLE objects of the design: a design holding one opens, draws the stored picture, saves its
// block byte for byte, duplicates, becomes paths and refuses turns; a server's new size; undo;
// damaged blocks and records; the view's hooks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include <content/CBitmapObj.h>
#include <doc/CSignDoc.h>
#include <mfc/CArchive.h>
#include <mfc/CArchiveException.h>
#include <mfc/CMemFile.h>
#include <mfc/CWinApp.h>
#include <mfc/CWnd.h>
#include <model/CBackup.h>
#include <model/CClippedObj.h>
#include <model/CPathObj.h>
#include <model/CUndoStep.h>
#include <pathkit/Path.h>
#include <rasterkit/CDibDC.h>
#include <shared/SharedObjRef.h>
#include <support/PrivateMessages.h>
#include <testing/CompoundImage.h>
#include <testing/DialogDriver.h>
#include <testing/PlatformTest.h>
#include <win32/module.h>
#include <win32/user.h>
#include <win32/wingdi.h>

#include "content/BitmapDialogIds.h"
#include "foreign/COleObj.h"
#include "foreign/COleTracker.h"
#include "foreign/ForeignImport.h"
#include "foreign/ForeignOutline.h"
#include "foreign/ForeignResourceIds.h"

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

namespace {

void U16(Bytes& b, unsigned v) {
    b.push_back(BYTE(v));
    b.push_back(BYTE(v >> 8));
}
void U32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(BYTE(v >> (8 * i)));
}

// An enhanced metafile of frame 50 x 25 mm (200 x 100 pixels): a red rectangle over its
// top-left quarter, without a pen.
Bytes RedQuarterEmf() {
    const std::vector<std::pair<std::uint32_t, std::vector<std::uint32_t>>> records = {
        {39, {1, 0, 0x0000FF, 0}},
        {37, {1}},
        {38, {2, 5, 0, 0, 0}},
        {37, {2}},
        {43, {0, 0, 100, 50}}};
    Bytes b;
    U32(b, 1);
    U32(b, 88);
    for (std::uint32_t v : {0u, 0u, 199u, 99u})
        U32(b, v);
    for (std::uint32_t v : {0u, 0u, 5000u, 2500u})
        U32(b, v);
    U32(b, 0x464D4520u);
    U32(b, 0x10000u);
    U32(b, 0);
    U32(b, std::uint32_t(records.size() + 2));
    U16(b, 4);
    U16(b, 0);
    U32(b, 0);
    U32(b, 0);
    U32(b, 0);
    for (std::uint32_t v : {1000u, 1000u, 250u, 250u})
        U32(b, v);
    for (const auto& r : records) {
        U32(b, r.first);
        U32(b, std::uint32_t(8 + 4 * r.second.size()));
        for (std::uint32_t p : r.second)
            U32(b, p);
    }
    for (std::uint32_t v : {14u, 20u, 0u, 16u, 20u})
        U32(b, v);
    const auto size = std::uint32_t(b.size());
    for (int i = 0; i < 4; ++i)
        b[size_t(48 + i)] = BYTE(size >> (8 * i));
    return b;
}

// An embedded item's storage with the picture cached as an enhanced metafile of w x h
// (0.01 mm).
Bytes EmfItemBlock(std::uint32_t w = 5000, std::uint32_t h = 2500) {
    return sdtest::MakeCompoundImage(
        {{"\x01Ole", Bytes(20, 0)},
         {"\x02OlePres000", sdtest::MakePresentationStream(14, w, h, RedQuarterEmf())}});
}

Bytes ReadFileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

bool Contains(const Bytes& hay, const Bytes& needle) {
    return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
}

float Width(const floatBBox& b) {
    return b.right - b.left;
}
float Height(const floatBBox& b) {
    return b.top - b.bottom;
}

class OleTestApp : public CWinApp {
public:
    OleTestApp() : CWinApp("OLE Object Test") {}
};

class OleObjTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        app = std::make_unique<OleTestApp>();
        module = ::LoadLibraryA(SIGNDESK_RES);
        ASSERT_NE(module, nullptr);
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(module);
        dir = DataFolder() / "ole";
        fs::create_directories(dir);
        doc = NewDoc();
    }
    void TearDown() override {
        doc.reset();
        AfxSetResourceHandle(previous);
        if (module) ::FreeLibrary(module);
        app.reset();
        PlatformTest::TearDown();
    }
    static std::unique_ptr<CSignDoc> NewDoc() {
        auto d = std::make_unique<CSignDoc>();
        d->m_bAutoDelete = FALSE;
        d->m_fDocWidth = 400;
        d->m_fDocHeight = 300;
        d->RecordStep("Start");
        return d;
    }
    // An OLE object of doc on the block, moved to (x, y).
    static COleObj* AddOle(CSignDoc& d, Bytes block, float x = 10, float y = 20) {
        auto* item = new CMPCntrItem(&d);
        item->SetStoredBlock(std::move(block));
        auto* obj = new COleObj(item);
        floatTMatrix move;
        move.dx = x;
        move.dy = y;
        obj->Transform(move);
        obj->RefreshBBox();
        d.AddObject(obj, FALSE, -1);
        return obj;
    }
    void AcceptPrecision() {
        SetDialogScript(IDD_SLIDER_VALUE, [](HWND hwnd) { sdtest::Click(hwnd, IDOK); });
    }

    std::unique_ptr<OleTestApp> app;
    std::unique_ptr<CSignDoc> doc;
    HMODULE module = nullptr;
    HINSTANCE previous = nullptr;
    fs::path dir;
};

// A white w x h picture with the box mapped onto it, y upwards.
struct Canvas {
    Canvas(int w, int h, const floatBBox& box) : dc(w, h) {
        dc.FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
        m.BoxTransformation(box.left, box.top, box.right, box.bottom, 0, 0, float(w), float(h));
    }
    CDibDC dc;
    floatTMatrix m;
};

} // namespace

// The fixture: a .wtp holding one OLE object with an enhanced metafile cached. It opens with
// its item, draws the picture, and saves to the same bytes, the block among them unchanged.
TEST_F(OleObjTest, DesignWithAnOleObjectOpensDrawsAndSavesItsBlock) {
    const Bytes block = EmfItemBlock();
    AddOle(*doc, block);
    const fs::path first = dir / "ole.wtp", second = dir / "again.wtp";
    ASSERT_TRUE(doc->OnSaveDocument(first.c_str()));
    const Bytes saved = ReadFileBytes(first);
    EXPECT_TRUE(Contains(saved, block));

    auto opened = NewDoc();
    ASSERT_TRUE(opened->OnOpenDocument(first.c_str()));
    ASSERT_EQ(opened->m_sheet.GetSize(), 1);
    auto* obj = dynamic_cast<COleObj*>(opened->m_sheet.GetObj(0));
    ASSERT_NE(obj, nullptr);
    ASSERT_NE(obj->m_pItem, nullptr);
    EXPECT_EQ(obj->m_pItem->m_pOwner, obj);
    EXPECT_EQ(obj->m_pItem->GetDocument(), opened.get());
    EXPECT_EQ(opened->GetItemCount(), 1);
    EXPECT_EQ(obj->m_pItem->GetStoredBlock(), block);
    EXPECT_EQ(obj->m_extent.cx, 5000);
    EXPECT_FLOAT_EQ(obj->m_bbClip.left, 10);
    EXPECT_FLOAT_EQ(obj->m_bbClip.bottom, 20);
    EXPECT_FLOAT_EQ(Width(obj->m_bbClip), 50);
    EXPECT_FLOAT_EQ(Height(obj->m_bbClip), 25);

    // The picture fills the clip box: red over its top-left quarter only.
    Canvas canvas(200, 100, obj->m_bbClip);
    obj->Paint(&canvas.dc, canvas.m, 2, obj->GetLayer(), 1);
    EXPECT_EQ(canvas.dc.GetPixel(40, 20), RGB(255, 0, 0));
    EXPECT_EQ(canvas.dc.GetPixel(150, 75), RGB(255, 255, 255));
    // Another layer draws nothing.
    Canvas other(200, 100, obj->m_bbClip);
    obj->Paint(&other.dc, other.m, 2, obj->GetLayer() + 1, 1);
    EXPECT_EQ(other.dc.GetPixel(40, 20), RGB(255, 255, 255));

    ASSERT_TRUE(opened->OnSaveDocument(second.c_str()));
    EXPECT_EQ(ReadFileBytes(second), saved);
}

// Without a cached size, and with a block that is no item storage at all: a 100 mm square
// without picture, and the block still saved as it came.
TEST_F(OleObjTest, ItemsWithoutPictureOrSizeOpenAsHundredMillimetreSquares) {
    const Bytes noPicture = sdtest::MakeCompoundImage({{"\x01Ole", Bytes(20, 0)}});
    const Bytes damaged(300, 0x5A);
    COleObj* a = AddOle(*doc, noPicture, 0, 0);
    COleObj* b = AddOle(*doc, damaged, 150, 0);
    for (COleObj* obj : {a, b}) {
        EXPECT_FLOAT_EQ(Width(obj->m_bbClip), 100);
        EXPECT_FLOAT_EQ(Height(obj->m_bbClip), 100);
        EXPECT_EQ(obj->m_extent.cx, 0);
    }
    const fs::path path = dir / "square.wtp";
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    auto opened = NewDoc();
    ASSERT_TRUE(opened->OnOpenDocument(path.c_str()));
    ASSERT_EQ(opened->m_sheet.GetSize(), 2);
    auto* second = dynamic_cast<COleObj*>(opened->m_sheet.GetObj(1));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_pItem->GetStoredBlock(), damaged);
    Canvas canvas(100, 100, second->m_bbClip);
    second->Paint(&canvas.dc, canvas.m, 2, second->GetLayer(), 1);
    EXPECT_EQ(canvas.dc.GetPixel(50, 50), RGB(255, 255, 255));
}

// A duplicate holds its own copy of the item in the same document; a conversion gives the
// picture's figures in the box; only moves and positive scales are taken.
TEST_F(OleObjTest, DuplicatesConvertsAndRefusesTurns) {
    COleObj* obj = AddOle(*doc, EmfItemBlock());
    std::unique_ptr<CSignObj> copy(obj->Duplicate());
    auto* dup = dynamic_cast<COleObj*>(copy.get());
    ASSERT_NE(dup, nullptr);
    ASSERT_NE(dup->m_pItem, nullptr);
    EXPECT_NE(dup->m_pItem, obj->m_pItem);
    EXPECT_EQ(dup->m_pItem->GetStoredBlock(), obj->m_pItem->GetStoredBlock());
    EXPECT_EQ(doc->GetItemCount(), 2);
    EXPECT_FLOAT_EQ(dup->m_bbClip.left, obj->m_bbClip.left);
    EXPECT_FLOAT_EQ(dup->m_bbClip.top, obj->m_bbClip.top);
    copy.reset();
    EXPECT_EQ(doc->GetItemCount(), 1); // the duplicate's item went with it

    AcceptPrecision();
    std::unique_ptr<CSignObj> paths(obj->ConvertToPaths());
    ASSERT_NE(paths, nullptr);
    paths->RefreshBBox();
    const floatBBox* box = paths->GetBBox();
    ASSERT_NE(box, nullptr);
    // The red quarter: (10, 32.5)-(35, 45), within a tenth of a millimetre.
    EXPECT_NEAR(box->left, 10, 0.2);
    EXPECT_NEAR(box->right, 35, 0.2);
    EXPECT_NEAR(box->bottom, 32.5, 0.2);
    EXPECT_NEAR(box->top, 45, 0.2);

    // A bitmap object of the picture, on the same box.
    std::unique_ptr<CSignObj> raster(obj->GetRasterCopy());
    auto* bitmap = dynamic_cast<CBitmapObj*>(raster.get());
    ASSERT_NE(bitmap, nullptr);
    EXPECT_FLOAT_EQ(bitmap->m_bbClip.left, obj->m_bbClip.left);
    EXPECT_FLOAT_EQ(bitmap->m_bbClip.top, obj->m_bbClip.top);
    EXPECT_FLOAT_EQ(bitmap->m_bbClip.right, obj->m_bbClip.right);

    SetDialogScript(IDD_SLIDER_VALUE, [](HWND hwnd) { sdtest::Click(hwnd, IDCANCEL); });
    EXPECT_EQ(obj->ConvertToPaths(), nullptr);

    floatTMatrix turn;
    turn.m11 = 0, turn.m12 = 1, turn.m21 = -1, turn.m22 = 0;
    floatTMatrix mirror;
    mirror.m11 = -1;
    floatTMatrix scale;
    scale.m11 = 2, scale.m22 = 0.5f, scale.dx = 3;
    EXPECT_FALSE(obj->AcceptsTransform(turn));
    EXPECT_FALSE(obj->AcceptsTransform(mirror));
    mirror.m22 = -1;
    EXPECT_FALSE(obj->AcceptsTransform(mirror));
    EXPECT_TRUE(obj->AcceptsTransform(scale));
}

// The server reports a new size: the box follows from its top-left corner, the contour with
// it; then an undo brings back the old box and the old item's block.
TEST_F(OleObjTest, NewSizeResizesFromTheTopLeftAndUndoRestores) {
    COleObj* obj = AddOle(*doc, EmfItemBlock());
    doc->RecordStep("Add");
    const Bytes before = obj->m_pItem->GetStoredBlock();
    obj->m_pItem->SetStoredBlock(EmfItemBlock(3000, 4000));
    obj->m_pItem->OnChange(OLE_CHANGED, 0);
    EXPECT_EQ(obj->m_extent.cx, 3000);
    EXPECT_FLOAT_EQ(obj->m_bbClip.left, 10);
    EXPECT_FLOAT_EQ(obj->m_bbClip.top, 45);
    EXPECT_FLOAT_EQ(obj->m_bbClip.right, 40);
    EXPECT_FLOAT_EQ(obj->m_bbClip.bottom, 5);
    EXPECT_FLOAT_EQ(obj->m_path.accBox.bottom, 5);
    EXPECT_FLOAT_EQ(obj->m_path.accBox.right, 40);
    doc->RecordStep("Resize");

    doc->Undo();
    ASSERT_EQ(doc->m_sheet.GetSize(), 1);
    auto* back = dynamic_cast<COleObj*>(doc->m_sheet.GetObj(0));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->m_pItem, nullptr);
    EXPECT_EQ(back->m_pItem->m_pOwner, back);
    EXPECT_EQ(back->m_pItem->GetStoredBlock(), before);
    EXPECT_FLOAT_EQ(back->m_bbClip.bottom, 20);
    EXPECT_EQ(doc->GetItemCount(), 1);
}

namespace {
Bytes StoredObject(CSignObj* obj) {
    CMemFile file;
    {
        CSharedObjTableScope scope;
        CArchive ar(&file, CArchive::store);
        ar << obj;
        ar.Close();
    }
    Bytes b(size_t(file.GetLength()));
    file.SeekToBegin();
    file.Read(b.data(), UINT(b.size()));
    return b;
}

// The object read from the bytes, or null when the archive refused them (cause in *cause).
std::unique_ptr<CSignObj> LoadedObject(Bytes b, COleDocument* doc, int* cause = nullptr) {
    // Stored serial numbers are kept, so that a second store can match the first.
    CSignObj::SetKeepSerials(TRUE);
    struct Restore {
        ~Restore() { CSignObj::SetKeepSerials(FALSE); }
    } restore;
    CMemFile file(b.data(), UINT(b.size()));
    try {
        CSharedObjTableScope scope;
        CArchive ar(&file, CArchive::load);
        ar.m_pDocument = doc;
        CObject* obj = nullptr;
        ar >> obj;
        return std::unique_ptr<CSignObj>(dynamic_cast<CSignObj*>(obj));
    } catch (CArchiveException* e) {
        if (cause) *cause = e->m_cause;
        e->Delete();
    } catch (CException* e) {
        e->Delete();
    }
    return nullptr;
}
} // namespace

// A record read alone (as a paste) brings its item into the document; a later version is
// refused with cause 5; damaged records never crash and leave no stray item.
TEST_F(OleObjTest, RecordsReadAloneAndDamagedRecords) {
    COleObj* obj = AddOle(*doc, EmfItemBlock());
    const Bytes record = StoredObject(obj);
    auto other = NewDoc();
    std::unique_ptr<CSignObj> read = LoadedObject(record, other.get());
    auto* ole = dynamic_cast<COleObj*>(read.get());
    ASSERT_NE(ole, nullptr);
    EXPECT_EQ(ole->m_pItem->GetDocument(), other.get());
    EXPECT_EQ(StoredObject(ole), record);
    read.reset();
    EXPECT_EQ(other->GetItemCount(), 0);

    // The version word follows the clip box; the item's record comes after it.
    const Bytes full = EmfItemBlock();
    const Bytes blockStart(full.begin(), full.begin() + 8);
    auto at = std::search(record.begin(), record.end(), blockStart.begin(), blockStart.end());
    ASSERT_NE(at, record.end());
    // class tag, schema, name length, "CMPCntrItem", block size: 2 + 2 + 2 + 11 + 4 bytes.
    const size_t version = size_t(at - record.begin()) - 21 - 2;
    ASSERT_EQ(record[version], 1);
    Bytes later = record;
    later[version] = 2;
    int cause = 0;
    EXPECT_EQ(LoadedObject(later, other.get(), &cause), nullptr);
    EXPECT_EQ(cause, CArchiveException::badSchema);

    // Two objects naming one item: the second is refused, nothing is freed twice.
    {
        COleObj second;
        second.m_pItem = obj->m_pItem; // borrowed for the store only
        CMemFile file;
        {
            CSharedObjTableScope scope;
            CArchive ar(&file, CArchive::store);
            ar << static_cast<CObject*>(obj) << static_cast<CObject*>(&second);
            ar.Close();
        }
        second.m_pItem = nullptr;
        Bytes both(size_t(file.GetLength()));
        file.SeekToBegin();
        file.Read(both.data(), UINT(both.size()));
        CMemFile in(both.data(), UINT(both.size()));
        std::unique_ptr<CObject> first;
        int refused = 0;
        try {
            CSharedObjTableScope scope;
            CArchive ar(&in, CArchive::load);
            ar.m_pDocument = other.get();
            CObject* a = nullptr;
            CObject* b = nullptr;
            ar >> a;
            first.reset(a);
            ar >> b;
            delete b;
        } catch (CArchiveException* e) {
            refused = e->m_cause;
            e->Delete();
        }
        EXPECT_EQ(refused, CArchiveException::genericException);
        first.reset();
        EXPECT_EQ(other->GetItemCount(), 0);
    }

    std::mt19937 random(58);
    for (int round = 0; round < 200; ++round) {
        Bytes b = record;
        const int flips = 1 + int(random() % 6);
        for (int i = 0; i < flips; ++i)
            b[random() % b.size()] = BYTE(random());
        if (random() % 4 == 0) b.resize(random() % b.size());
        std::unique_ptr<CSignObj> loaded = LoadedObject(b, other.get());
        if (loaded) {
            Canvas canvas(16, 16, floatBBox(0, 0, 100, 100));
            loaded->Paint(&canvas.dc, canvas.m, 2, loaded->GetLayer(), 1);
        }
        loaded.reset();
        EXPECT_EQ(other->GetItemCount(), 0) << round;
        other->DeleteContents();
    }
}

// The outline print: a contour of one sub-path prints nothing, each of several prints alone.
TEST_F(OleObjTest, OutlinePrintAndTheViewsHooks) {
    COleObj* obj = AddOle(*doc, EmfItemBlock());
    OutlineParts parts;
    EXPECT_TRUE(OleOutline(obj, parts));
    EXPECT_TRUE(parts.empty());
    CPathObj plain;
    EXPECT_FALSE(OleOutline(&plain, parts));
    Path second;
    BuildBox(floatBBox(0, 0, 5, 5), second);
    obj->m_path.subPaths.Append(second.subPaths[0]);
    EXPECT_TRUE(OleOutline(obj, parts));
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[1]->GetColor(), NO_COLOR);
    EXPECT_EQ(obj->m_path.subPaths.Filled(), 2);

    EXPECT_EQ(OleContainerItem(obj), obj->m_pItem);
    EXPECT_EQ(OleContainerItem(&plain), nullptr);

    // Opening: no server, so the user is told and the selection tool comes back.
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, "Static", "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    PushMessageBoxAnswer(IDOK);
    OleDoVerb(obj->m_pItem, OLEIVERB_OPEN, window);
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    CString text;
    text.LoadString(IDS_OLE_NO_SERVER);
    EXPECT_EQ(MessageBoxLog()[0].text, std::string(LPCSTR(text)));
    MSG msg{};
    EXPECT_TRUE(::PeekMessageA(&msg, window.m_hWnd, WM_SELECTTOOL, WM_SELECTTOOL, PM_REMOVE));
    PushMessageBoxAnswer(IDOK);
    obj->Edit(&window);
    EXPECT_EQ(MessageBoxLog().size(), 2u);
    window.DestroyWindow();

    // A design read for an import gives its items to the importing document.
    const fs::path path = dir / "import.wtp";
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    auto target = NewDoc();
    ForeignImportSettings settings;
    ASSERT_EQ(ImportForeignFile(*target, path.c_str(), settings), 1);
    auto* imported = dynamic_cast<COleObj*>(target->m_sheet.GetObj(0));
    ASSERT_NE(imported, nullptr);
    ASSERT_NE(imported->m_pItem, nullptr);
    EXPECT_EQ(imported->m_pItem->GetDocument(), target.get());
    EXPECT_EQ(imported->m_pItem->GetStoredBlock(), obj->m_pItem->GetStoredBlock());
}

// The resize tracker keeps the box's height to width while a corner is dragged.
TEST_F(OleObjTest, TrackerKeepsTheAspectAtTheCorners) {
    floatTMatrix m; // 2 pixels a millimetre, y downwards
    m.m11 = 2, m.m22 = -2, m.dy = 200;
    COleTracker tracker(floatBBox(10, 20, 60, 45), m, CRectTracker::resizeOutside);
    EXPECT_EQ(tracker.m_rect, CRect(20, 110, 120, 160));
    const struct {
        int handle;
        RECT in, out;
    } cases[] = {{0, {0, 100, 120, 160}, {0, 100, 120, 160}}, // 120 wide: 60 high, top moves
                 {1, {20, 150, 220, 160}, {20, 60, 220, 160}},
                 {2, {20, 110, 60, 300}, {20, 110, 60, 130}}, // bottom moves
                 {3, {-20, 110, 120, 111}, {-20, 110, 120, 180}},
                 {5, {20, 110, 300, 160}, {20, 110, 300, 160}}}; // edges: free
    for (const auto& c : cases) {
        RECT r = c.in;
        tracker.AdjustRect(c.handle, &r);
        EXPECT_EQ(CRect(r), CRect(c.out)) << c.handle;
    }
}

// An object whose item caches a picture: duplicating it asks the item's extent, and drawing
// the copy plays the picture, both with the default aspect (the item's own), which must be a
// value of the aspect's type.
TEST_F(OleObjTest, ItemsWithAPictureDuplicateAndDrawWithTheDefaultAspect) {
    const Bytes fixture =
        ReadFileBytes(fs::path(SD_TEST_DATA_DIR) / "r4-ole-object-item-with-picture.bin");
    std::unique_ptr<CSignObj> read = LoadedObject(fixture, doc.get());
    auto* obj = dynamic_cast<COleObj*>(read.get());
    ASSERT_NE(obj, nullptr);
    ASSERT_NE(obj->m_pItem, nullptr);
    SIZE extent{};
    ASSERT_TRUE(obj->m_pItem->GetCachedExtent(&extent));
    EXPECT_GT(extent.cx, 0);
    std::unique_ptr<CSignObj> copy(obj->Duplicate());
    auto* dup = dynamic_cast<COleObj*>(copy.get());
    ASSERT_NE(dup, nullptr);
    EXPECT_FLOAT_EQ(dup->m_bbClip.right, obj->m_bbClip.right);
    Canvas canvas(40, 30, dup->m_bbClip);
    dup->Paint(&canvas.dc, canvas.m, 2, dup->GetLayer(), 0);
    int painted = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            BYTE c[3];
            canvas.dc.m_DIB.GetRGB(x, y, c);
            painted += c[0] != 255 || c[1] != 255 || c[2] != 255;
        }
    EXPECT_GT(painted, 0);
}

namespace {

// The design list (the bytes a design's object list stores) read into the document.
bool LoadDesignList(CSignDoc& d, Bytes b) {
    CMemFile file(b.data(), UINT(b.size()));
    try {
        CSharedObjTableScope scope;
        CArchive ar(&file, CArchive::load);
        ar.m_pDocument = &d;
        d.m_sheet.Serialize(ar);
        ar.Close();
    } catch (CException* e) {
        e->Delete();
        return false;
    }
    return true;
}

Bytes StoredDesignList(CSignDoc& d) {
    CSharedObjTableScope scope;
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar.m_pDocument = &d;
    d.m_sheet.Serialize(ar);
    ar.Close();
    Bytes out(std::size_t(file.GetLength()));
    file.SeekToBegin();
    if (!out.empty()) file.Read(out.data(), UINT(out.size()));
    return out;
}

} // namespace

// One OLE object, one artwork object, each enlarged a thousand times: its clip box would pass
// the float range, so the enlargement is refused, and applied all the same (by a caller that
// does not ask) it changes nothing. Shrunk to half and undone, a redo record made unreadable
// leaves the design as it was, and the user is told; nothing throws out of Redo.
TEST_F(OleObjTest, ForeignObjectsEnlargedPastTheFloatRange) {
    CSignObj::SetKeepSerials(TRUE);
    struct Restore {
        ~Restore() { CSignObj::SetKeepSerials(FALSE); }
    } restore;
    const floatTMatrix enlarge(1000, 0, 0, 1000, 0, 0), half(0.5f, 0, 0, 0.5f, 0, 0);
    for (const char* name :
         {"r5-design-list-ole-object-enlarged.bin", "r5-design-list-artwork-object-enlarged.bin"}) {
        SCOPED_TRACE(name);
        auto d = NewDoc();
        ASSERT_TRUE(LoadDesignList(*d, ReadFileBytes(fs::path(SD_TEST_DATA_DIR) / name)));
        ASSERT_EQ(d->m_sheet.GetSize(), 1);
        auto* obj = dynamic_cast<CClippedObj*>(d->m_sheet.GetObj(0));
        ASSERT_NE(obj, nullptr);
        d->m_sheet.SelectAll();
        d->RecordStep("Open");
        const Bytes opened = StoredDesignList(*d);
        EXPECT_FALSE(d->m_sheet.AcceptsTransform(enlarge));
        d->m_sheet.TransformObjects(enlarge, 1);
        EXPECT_EQ(d->RecordStep("Enlarge"), 0);
        EXPECT_EQ(StoredDesignList(*d), opened);

        ASSERT_TRUE(d->m_sheet.AcceptsTransform(half));
        d->m_sheet.TransformObjects(half, 1);
        ASSERT_EQ(d->RecordStep("Shrink"), 1);
        const float right = obj->m_bbClip.right;
        d->Undo();
        ASSERT_EQ(StoredDesignList(*d), opened);
        CUndoStep* redo = d->GetRedoStep();
        ASSERT_NE(redo, nullptr);
        int damaged = 0;
        const float inf = std::numeric_limits<float>::infinity();
        for (int r = 0; r < redo->m_records.GetSize(); ++r) {
            CBackup* record = redo->GetRecord(r);
            if (record->m_pData == nullptr) continue;
            BYTE* end = record->m_pData + record->m_nSize;
            const auto* bits = reinterpret_cast<const BYTE*>(&right);
            bool hit = false;
            for (BYTE* at = record->m_pData; (at = std::search(at, end, bits, bits + 4)) != end;
                 at += 4) {
                std::memcpy(at, &inf, 4);
                hit = true;
            }
            damaged += hit;
        }
        ASSERT_EQ(damaged, 1);
        SdClearMessageBoxes();
        PushMessageBoxAnswer(IDOK);
        d->Redo();
        const auto log = SdMessageBoxLog();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].text.find("cannot be undone or redone"), std::string::npos) << log[0].text;
        EXPECT_EQ(StoredDesignList(*d), opened);
        EXPECT_FALSE(d->CanRedo());
    }
}
