// Container items without a server: the stored block byte for byte, the cached presentation
// (enhanced and Windows metafiles, DIBs), damaged blocks, states, and the tracker.

#include <algorithm>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "mfc/CArchive.h"
#include "mfc/CArchiveException.h"
#include "mfc/CDC.h"
#include "mfc/CMemFile.h"
#include "mfc/CMetaFileDC.h"
#include "mfc/COleClientItem.h"
#include "mfc/CRectTracker.h"
#include "testing/CompoundImage.h"
#include "testing/DibCanvas.h"
#include "win32/wingdi.h"
#include "win32/wingdi_meta.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// An enhanced metafile filling its 100 x 100 frame with red.
Bytes RedEmf() {
    CMetaFileDC dc;
    RECT frame{0, 0, 2000, 1000};
    // The frame handed to CreateEnhanced is 2000 x 1000; the fill below paints 100 x 50 in the
    // recording context's own units.
    EXPECT_TRUE(dc.CreateEnhanced(nullptr, nullptr, &frame, nullptr));
    HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0));
    RECT all{0, 0, 100, 50};
    ::FillRect(dc.m_hDC, &all, red);
    ::DeleteObject(red);
    HENHMETAFILE emf = dc.CloseEnhanced();
    // The size is asked first with a null buffer, then the same call fills the vector. The handle
    // is deleted once its bytes are copied, so only the bytes leave the function.
    Bytes bits(::GetEnhMetaFileBits(emf, 0, nullptr));
    ::GetEnhMetaFileBits(emf, UINT(bits.size()), bits.data());
    ::DeleteEnhMetaFile(emf);
    return bits;
}

// A 2 x 1 bottom-up 24-bit DIB: blue, green.
Bytes TwoPixelDib() {
    // Header plus 8 bytes of pixels: each 24-bit row is padded to a multiple of 4 bytes, so the 2
    // pixels' 6 bytes take 8.
    Bytes dib(sizeof(BITMAPINFOHEADER) + 8, 0);
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = 2;
    h.biHeight = 1;
    h.biPlanes = 1;
    h.biBitCount = 24;
    std::memcpy(dib.data(), &h, sizeof h);
    // Each pixel is stored blue, green, red, so the first triple is blue and the second green; the
    // last two bytes are the row's padding.
    const BYTE pixels[8] = {255, 0, 0, 0, 255, 0, 0, 0};
    std::memcpy(dib.data() + sizeof h, pixels, 8);
    return dib;
}

// Builds an item storage with an Ole stream of 20 zero bytes and one presentation stream carrying
// format, extent w x h and data. The defaults give the 5000 x 2500 extent the tests read back, and
// clsid is handed to the image builder as it is.
Bytes ItemImage(std::uint32_t format, const Bytes& data, std::uint32_t w = 5000,
                std::uint32_t h = 2500, const std::uint8_t* clsid = nullptr) {
    return sdtest::MakeCompoundImage(
        {{"\x01Ole", Bytes(20, 0)},
         {"\x02OlePres000", sdtest::MakePresentationStream(format, w, h, data)}},
        clsid);
}

// Serializes item into memory and returns the bytes written. The archive is closed inside its own
// scope so everything reaches the file before its length is read; Detach hands over the buffer,
// which is copied and then released with free.
Bytes Store(COleClientItem& item) {
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        item.Serialize(ar);
        ar.Close();
    }
    const auto size = std::size_t(file.GetLength());
    BYTE* p = file.Detach();
    Bytes out(p, p + size);
    free(p);
    return out;
}

// Loads a record into item; false when the archive threw.
bool Load(COleClientItem& item, Bytes record) {
    // The record is taken by value so the buffer the memory file reads stays alive for the whole
    // load.
    CMemFile file(record.data(), UINT(record.size()));
    try {
        CArchive ar(&file, CArchive::load);
        item.Serialize(ar);
    } catch (CException* e) {
        e->Delete();
        return false;
    }
    return true;
}

// Frames a block as the archive holds it: a 4-byte little-endian length, then the bytes. A
// 700-byte block gets the prefix BC 02 00 00.
Bytes Record(const Bytes& block) {
    Bytes r(4 + block.size());
    const auto n = std::uint32_t(block.size());
    for (int i = 0; i < 4; ++i)
        r[std::size_t(i)] = std::uint8_t(n >> (8 * i));
    std::copy(block.begin(), block.end(), r.begin() + 4);
    return r;
}

} // namespace

TEST(COleClientItem, StoredBlockReadsItsPictureAndWritesBackByteForByte) {
    struct Case {
        const char* name;
        std::uint32_t format;
        Bytes data;
        COLORREF centre;
    };
    // The Windows metafile: the enhanced one converted back.
    Bytes wmf;
    {
        const Bytes emf = RedEmf();
        HENHMETAFILE e = ::SetEnhMetaFileBits(UINT(emf.size()), emf.data());
        wmf.resize(::GetWinMetaFileBits(e, 0, nullptr, MM_ANISOTROPIC, nullptr));
        ::GetWinMetaFileBits(e, UINT(wmf.size()), wmf.data(), MM_ANISOTROPIC, nullptr);
        ::DeleteEnhMetaFile(e);
    }
    // Each case pairs a presentation format with its data and the colour expected at the centre of
    // the right half of a drawing.
    const Case cases[] = {{"emf", 14, RedEmf(), RGB(255, 0, 0)},
                          {"wmf", 3, wmf, RGB(255, 0, 0)},
                          {"dib", 8, TwoPixelDib(), RGB(0, 255, 0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes block = ItemImage(c.format, c.data);
        COleClientItem item;
        ASSERT_TRUE(Load(item, Record(block)));
        // The block read is kept byte for byte, and writing it back below yields the same record.
        EXPECT_EQ(item.GetStoredBlock(), block);
        EXPECT_EQ(item.GetItemState(), UINT(COleClientItem::loadedState));
        EXPECT_EQ(item.GetType(), OT_EMBEDDED);
        SIZE extent{};
        ASSERT_TRUE(item.GetCachedExtent(&extent));
        EXPECT_EQ(extent.cx, 5000);
        EXPECT_EQ(extent.cy, 2500);
        EXPECT_EQ(Store(item), Record(block));

        // Point (30, 10) of a 40 x 20 canvas lies in the right half: the DIB's second pixel,
        // green, stretched over it, while both metafiles fill red there.
        DibCanvas canvas(40, 20);
        canvas.Clear();
        RECT r{0, 0, 40, 20};
        ASSERT_TRUE(item.Draw(&canvas.dc, &r));
        EXPECT_EQ(canvas.Read().at(30, 10), c.centre);

        COleClientItem clone;
        // A clone carries the stored block and its cached extent; cloning from null fails.
        ASSERT_TRUE(clone.CreateCloneFrom(&item));
        EXPECT_EQ(clone.GetStoredBlock(), block);
        EXPECT_TRUE(clone.GetCachedExtent(&extent));
        EXPECT_FALSE(clone.CreateCloneFrom(nullptr));
    }
}

TEST(COleClientItem, TypeComesFromTheStorage) {
    const std::uint8_t staticDib[16] = {0x16, 0x03, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    COleClientItem stat, link;
    // A storage with this class id reads as a static item.
    stat.SetStoredBlock(ItemImage(8, TwoPixelDib(), 10, 10, staticDib));
    EXPECT_EQ(stat.GetType(), OT_STATIC);
    Bytes ole(20, 0);
    // The test expects a set byte at offset 4 of the Ole stream to make the item a link; with no
    // presentation stream nothing is cached.
    ole[4] = 1;
    link.SetStoredBlock(sdtest::MakeCompoundImage({{"\x01Ole", ole}}));
    EXPECT_EQ(link.GetType(), OT_LINK);
    SIZE extent{};
    EXPECT_FALSE(link.GetCachedExtent(&extent)); // nothing cached
}

// Blocks that are no item storage, or whose presentation lies: an item without picture, the
// block kept as it was read.
TEST(COleClientItem, DamagedBlocksGiveAnItemWithoutPicture) {
    Bytes lyingSize = sdtest::MakePresentationStream(14, 100, 100, RedEmf());
    lyingSize[36] = 0xFF; // data size past the stream
    lyingSize[37] = 0xFF;
    Bytes badDib = TwoPixelDib();
    badDib[8] = 0x7F; // height far past the bytes
    badDib[9] = 0x7F;
    Bytes named = sdtest::MakePresentationStream(14, 100, 100, RedEmf());
    named[0] = 5; // a registered format's name
    const Bytes full = ItemImage(14, RedEmf());
    const Bytes blocks[] = {
        Bytes{},
        Bytes(100, 0xAB),
        Bytes(full.begin(), full.begin() + 700), // cut short
        sdtest::MakeCompoundImage({{"\x02OlePres000", lyingSize}}),
        sdtest::MakeCompoundImage({{"\x02OlePres000", named}}),
        ItemImage(8, badDib),
        ItemImage(2, Bytes(16, 1)), // a bitmap handle's format: not drawable from a stream
        ItemImage(14, Bytes(40, 0)),
    };
    // Every record's length is right, so Load succeeds; the item must keep the block verbatim,
    // report no extent, refuse to draw and write back the same record.
    for (const Bytes& block : blocks) {
        COleClientItem item;
        ASSERT_TRUE(Load(item, Record(block)));
        EXPECT_EQ(item.GetStoredBlock(), block);
        SIZE extent{};
        EXPECT_FALSE(item.GetCachedExtent(&extent));
        DibCanvas canvas(4, 4);
        RECT r{0, 0, 4, 4};
        EXPECT_FALSE(item.Draw(&canvas.dc, &r));
        EXPECT_EQ(Store(item), Record(block));
    }
}

TEST(COleClientItem, CountPastTheArchiveFailsBeforeAllocating) {
    COleClientItem item;
    // The first count claims 0x7FFFFFFF bytes with three present; the second record is shorter
    // than its 4-byte count. Both throw, and the item is left with no block.
    EXPECT_FALSE(Load(item, Bytes{0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3}));
    EXPECT_FALSE(Load(item, Bytes{3, 0}));
    EXPECT_TRUE(item.GetStoredBlock().empty());
}

// Random damage to a good block never crashes or leaks; the record still reads whole.
TEST(COleClientItem, MutatedBlocksReadSafely) {
    const Bytes good = ItemImage(14, RedEmf());
    // A fixed seed damages the same bytes on every run, so a failure can be replayed.
    std::mt19937 random(55);
    for (int round = 0; round < 300; ++round) {
        Bytes block = good;
        // Between 1 and 8 bytes of the block are overwritten; the length prefix is built from the
        // damaged block, so it stays right and the load must succeed.
        const int flips = 1 + int(random() % 8);
        for (int i = 0; i < flips; ++i)
            block[random() % block.size()] = std::uint8_t(random());
        COleClientItem item;
        ASSERT_TRUE(Load(item, Record(block)));
        EXPECT_EQ(item.GetStoredBlock(), block);
        DibCanvas canvas(8, 8);
        RECT r{0, 0, 8, 8};
        // The draw result is not checked: damaged content may or may not draw, but the call must
        // return.
        item.Draw(&canvas.dc, &r);
    }
}

namespace {
class LoggingItem : public COleClientItem {
public:
    // Records each notification in order for the test to compare.
    void OnChange(OLE_NOTIFICATION code, DWORD param) override { log.push_back({code, param}); }
    // Writes the protected state fields directly, so states that need a server can be reached
    // without one.
    void Set(UINT state, BOOL modified) {
        m_nItemState = state;
        m_bModified = modified;
    }
    std::vector<std::pair<OLE_NOTIFICATION, DWORD>> log;
};
} // namespace

TEST(COleClientItem, CloseSavesWhenChangedAndDeactivateKeepsItActive) {
    using Log = std::vector<std::pair<OLE_NOTIFICATION, DWORD>>;
    LoggingItem item;
    // Closing an item that is not running sends no notification.
    item.Close();
    EXPECT_TRUE(item.log.empty()); // not running
    item.Set(COleClientItem::openState, TRUE);
    item.Close(OLECLOSE_SAVEIFDIRTY);
    // A modified open item closed with SAVEIFDIRTY saves, then changes state, and is no longer
    // modified.
    EXPECT_EQ(item.log, (Log{{OLE_SAVED, 0}, {OLE_CHANGED_STATE, 1}}));
    EXPECT_FALSE(item.IsModified());
    item.log.clear();
    item.Set(COleClientItem::activeState, TRUE);
    // With NOSAVE only the state change is sent, although the item was modified.
    item.Close(OLECLOSE_NOSAVE);
    EXPECT_EQ(item.log, (Log{{OLE_CHANGED_STATE, 1}}));
    item.log.clear();
    item.Set(COleClientItem::activeUIState, FALSE);
    RECT r{0, 0, 1, 1};
    EXPECT_TRUE(item.SetItemRects(&r));
    // DeactivateUI drops only the in-place interface: the state becomes activeState, and 3 is the
    // notification's parameter.
    item.DeactivateUI();
    EXPECT_EQ(item.GetItemState(), UINT(COleClientItem::activeState));
    EXPECT_EQ(item.log, (Log{{OLE_CHANGED_STATE, 3}}));
    item.Close();
    // Once closed, the item takes neither rectangles nor verbs.
    EXPECT_FALSE(item.SetItemRects(&r));
    EXPECT_FALSE(item.DoVerb(OLEIVERB_OPEN, nullptr));
}

TEST(COleClientItem, BelongsToItsDocumentUntilDeleted) {
    COleDocument doc;
    // Constructing with a document registers the item with it; Delete takes it out again.
    auto* item = new COleClientItem(&doc);
    EXPECT_EQ(doc.GetItemCount(), 1);
    EXPECT_EQ(item->GetDocument(), &doc);
    item->Delete();
    EXPECT_EQ(doc.GetItemCount(), 0);
}

TEST(CRectTracker, HandlesHitsAndDrawing) {
    // resizeInside puts the handles inside the rectangle, so the true rectangle is the rectangle
    // itself.
    CRectTracker tracker(CRect(10, 10, 50, 30),
                         CRectTracker::solidLine | CRectTracker::resizeInside);
    const struct {
        CPoint p;
        int hit;
    } hits[] = {{{11, 11}, 0}, {{48, 11}, 1}, {{48, 28}, 2}, {{11, 28}, 3}, {{30, 11}, 4},
                {{48, 20}, 5}, {{30, 28}, 6}, {{11, 20}, 7}, {{30, 20}, 8}, {{5, 5}, -1}};
    // Hit codes by the table: 0 to 3 the corners clockwise from top-left, 4 to 7 the sides top,
    // right, bottom, left, 8 the inside, -1 outside.
    for (const auto& h : hits)
        EXPECT_EQ(tracker.HitTest(h.p), h.hit) << h.p.x << "," << h.p.y;
    CRect truth;
    tracker.GetTrueRect(&truth);
    EXPECT_EQ(truth, CRect(10, 10, 50, 30));
    // With handles outside, the true rectangle grows by 4 on each side: (10, 10, 50, 30) becomes
    // (6, 6, 54, 34).
    tracker.m_nStyle = CRectTracker::resizeOutside;
    tracker.GetTrueRect(&truth);
    EXPECT_EQ(truth, CRect(6, 6, 54, 34));

    DibCanvas canvas(60, 40);
    canvas.Clear();
    tracker.m_nStyle = CRectTracker::solidLine | CRectTracker::hatchInside;
    tracker.Draw(&canvas.dc);
    const SdGdiImage image = canvas.Read();
    EXPECT_EQ(image.at(10, 20), RGB(0, 0, 0)); // border
    int dark = 0;
    // Row 20 from x = 12 to 47, 36 pixels: some are dark from the hatch, yet most stay light.
    for (int x = 12; x < 48; ++x)
        dark += image.at(x, 20) == RGB(0, 0, 0);
    EXPECT_GT(dark, 2);  // hatched inside
    EXPECT_LT(dark, 30); // not filled
    EXPECT_EQ(image.at(5, 5), RGB(255, 255, 255));

    RECT small{0, 0, 1, 1};
    // The test expects a 1 x 1 rectangle to come back with right and bottom at 4.
    tracker.AdjustRect(0, &small);
    EXPECT_EQ(small.right, 4);
    EXPECT_EQ(small.bottom, 4);
}
