// Container items without a server: the stored block, its cached presentation and the item
// states a container sees.
#include "mfc/COleClientItem.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "mfc/CArchive.h"
#include "mfc/CArchiveException.h"
#include "mfc/CDC.h"
#include "win32/kernel.h"
#include "win32/storage.h"
#include "win32/wingdi.h"
#include "win32/wingdi_meta.h"

// Version 1 of the serial schema. Loading pairs with Serialize below.
IMPLEMENT_SERIAL(COleClientItem, CDocItem, 1)

namespace {

// Only these three cached formats can be drawn. A presentation in any other format makes
// Presentation::Read fail, and the search goes on to the next stream.
constexpr UINT FormatMetafilePict = 3; // CF_METAFILEPICT
constexpr UINT FormatDib = 8;          // CF_DIB
constexpr UINT FormatEnhMetafile = 14; // CF_ENHMETAFILE

// Static pictures: {00000315-0000-0000-C000-000000000046} (metafile), ...316 (DIB),
// ...319 (enhanced metafile).
bool IsStaticClass(const CLSID& id) {
    if (id.Data2 != 0 || id.Data3 != 0 || id.Data4[0] != 0xC0) return false;
    for (int i = 1; i < 7; ++i)
        if (id.Data4[i] != 0) return false;
    // The three values share everything except Data1.
    return id.Data4[7] == 0x46 && (id.Data1 == 0x315 || id.Data1 == 0x316 || id.Data1 == 0x319);
}

// A stream read whole, within its own length; empty when it cannot be read.
std::vector<BYTE> ReadStream(IStorage* storage, const char16_t* name) {
    std::vector<BYTE> bytes;
    IStream* stream = nullptr;
    // A missing stream and an unreadable one both give an empty vector.
    if (storage->OpenStream(name, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream) != S_OK)
        return bytes;
    const std::uint64_t size = stream->Size();
    // A presentation is a picture: a stream of a gigabyte is none.
    if (size > 0 && size < (std::uint64_t(1) << 30)) {
        bytes.resize(std::size_t(size));
        ULONG got = 0;
        // A short or failed read drops the bytes, so the result is always the whole stream or
        // nothing.
        if (stream->Read(bytes.data(), ULONG(size), &got) != S_OK || got != size) bytes.clear();
    }
    stream->Release();
    return bytes;
}

// Reads little-endian values within the buffer. ok, once false, stays false and later reads return
// 0, so a caller can test once after several reads. at never passes b.size().
struct Reader {
    const std::vector<BYTE>& b;
    std::size_t at = 0;
    bool ok = true;
    DWORD Dword() {
        if (at > b.size() || b.size() - at < 4) {
            ok = false;
            return 0;
        }
        const DWORD v =
            DWORD(b[at]) | DWORD(b[at + 1]) << 8 | DWORD(b[at + 2]) << 16 | DWORD(b[at + 3]) << 24;
        at += 4;
        return v;
    }
    void Skip(std::uint64_t n) {
        if (n > b.size() - at) {
            ok = false;
            at = b.size();
        } else {
            at += std::size_t(n);
        }
    }
};

// The bytes of a packed DIB's pixels after its header and colour table, checked against the
// size; nullptr when the header does not describe the bytes.
const BYTE* DibBits(const std::vector<BYTE>& dib) {
    // Each check rejects a header that would make StretchDIBits read outside the vector. The
    // height 0x80000000 is refused because its negation below would not fit.
    if (dib.size() < sizeof(BITMAPINFOHEADER)) return nullptr;
    BITMAPINFOHEADER h;
    std::memcpy(&h, dib.data(), sizeof h);
    if (h.biSize < sizeof h || h.biSize > dib.size() || h.biWidth <= 0 || h.biHeight == 0 ||
        h.biHeight == LONG(0x80000000) || h.biPlanes != 1)
        return nullptr;
    const WORD bits = h.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return nullptr;
    if (h.biCompression != BI_RGB &&
        !(h.biCompression == BI_BITFIELDS && (bits == 16 || bits == 32)))
        return nullptr;
    std::uint64_t colours = h.biClrUsed;
    // Palettes of 8 bits or fewer take 2^bits entries when biClrUsed is 0 or too big. Example: 8
    // bits with biClrUsed 0 gives 256 entries, 1024 bytes.
    if (bits <= 8 && (colours == 0 || colours > (1u << bits))) colours = 1u << bits;
    // Deeper images may carry an optional table, kept to 256 entries here.
    if (bits > 8 && h.biClrUsed > 256) return nullptr;
    std::uint64_t offset = h.biSize + colours * 4;
    // With a plain 40-byte header, BI_BITFIELDS stores three DWORD masks after it, 12 bytes.
    if (h.biCompression == BI_BITFIELDS && h.biSize == sizeof h) offset += 12;
    // Rows are padded to whole DWORDs. Example: width 3 at 24 bits is 72 bits, so (72 + 31) / 32 *
    // 4 = 12 bytes per row.
    const std::uint64_t stride = ((std::uint64_t(h.biWidth) * bits + 31) / 32) * 4;
    // A negative height marks a top-down image. Only the row count matters here.
    const std::uint64_t rows =
        h.biHeight < 0 ? std::uint64_t(-std::int64_t(h.biHeight)) : std::uint64_t(h.biHeight);
    // Written as a subtraction so the check cannot overflow.
    if (offset > dib.size() || stride * rows > dib.size() - offset) return nullptr;
    return dib.data() + offset;
}

} // namespace

// The first cached presentation of the content aspect in a format that draws here.
struct COleClientItem::Presentation {
    UINT format = 0;
    SIZE extent{0, 0};
    HENHMETAFILE emf = nullptr; // metafiles, Windows ones converted
    std::vector<BYTE> dib;
    // Points into dib, so dib must not be reassigned or grown while bits is in use.
    const BYTE* bits = nullptr;

    ~Presentation() {
        if (emf) ::DeleteEnhMetaFile(emf);
    }

    // A presentation stream: its clipboard format (a marker and the format, or a name), the
    // target device, aspect, index, advise flags, a reserved word, the width and height in
    // 0.01 mm, the data's size and the data.
    bool Read(const std::vector<BYTE>& stream) {
        Reader r{stream};
        const DWORD marker = r.Dword();
        // A named format is refused, because only the numbered formats above can be drawn.
        if (marker != 0xFFFFFFFFu && marker != 0xFFFFFFFEu) return false; // no or a named format
        const DWORD cf = r.Dword();
        const DWORD device = r.Dword();
        // The device field counts its own 4 bytes. A value of 4 or less means no target device.
        if (device > 4) r.Skip(device - 4);
        const DWORD aspect = r.Dword();
        r.Dword(); // index
        r.Dword(); // advise flags
        r.Dword(); // reserved
        const DWORD width = r.Dword(), height = r.Dword(), size = r.Dword();
        // ok covers every earlier read, so a truncated header is refused here. The data must fit
        // in what is left of the stream.
        if (!r.ok || aspect != DVASPECT_CONTENT || size > stream.size() - r.at) return false;
        // Width and height must fit a LONG for the casts below.
        if (width > 0x7FFFFFFF || height > 0x7FFFFFFF) return false;
        const BYTE* data = stream.data() + r.at;
        if (cf == FormatEnhMetafile) {
            emf = ::SetEnhMetaFileBits(size, data);
        } else if (cf == FormatMetafilePict) {
            // The old metafile has no extent of its own, so the stream's size in 0.01 mm drives
            // the conversion to an enhanced one.
            const METAFILEPICT pict{MM_ANISOTROPIC, LONG(width), LONG(height), nullptr};
            emf = ::SetWinMetaFileBits(size, data, nullptr, &pict);
        } else if (cf == FormatDib) {
            dib.assign(data, data + size);
            bits = DibBits(dib);
            if (bits == nullptr) dib.clear();
        } else {
            return false;
        }
        // A metafile Windows could not load, or a DIB whose header failed DibBits, leaves nothing
        // to draw.
        if (emf == nullptr && bits == nullptr) return false;
        format = cf;
        // Set only on success, so a failed Read leaves format 0 and an empty extent.
        extent = SIZE{LONG(width), LONG(height)};
        return true;
    }

    void Play(CDC* pDC, const RECT& r) const {
        // A metafile is scaled into the rectangle. Otherwise the whole DIB is stretched over it,
        // using the row count without its sign.
        if (emf != nullptr) {
            ::PlayEnhMetaFile(pDC->m_hDC, emf, &r);
            return;
        }
        const auto* info = reinterpret_cast<const BITMAPINFO*>(dib.data());
        const LONG rows =
            info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
        ::StretchDIBits(pDC->m_hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0,
                        info->bmiHeader.biWidth, rows, bits, info, DIB_RGB_COLORS, SRCCOPY);
    }
};

COleClientItem::COleClientItem(COleDocument* pContainerDoc) {
    // With no document the item is not registered anywhere.
    if (pContainerDoc != nullptr) pContainerDoc->AddItem(this);
}

COleClientItem::~COleClientItem() = default;

void COleClientItem::Serialize(CArchive& ar) {
    CDocItem::Serialize(ar);
    if (ar.IsStoring()) {
        // Stored as a DWORD length followed by the raw block, the same layout the load branch
        // below reads.
        ar << DWORD(m_block.size());
        if (!m_block.empty()) ar.Write(m_block.data(), UINT(m_block.size()));
        return;
    }
    DWORD size = 0;
    ar >> size;
    // Called with the length read from the archive, before the vector of that size is made.
    ar.RequireBytes(size);
    std::vector<BYTE> block(size);
    // A short read throws endOfFile, naming the archive's file.
    if (size != 0 && ar.Read(block.data(), size) != size)
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    SetStoredBlock(std::move(block));
}

// Every load or clone comes through here. It clears the modified flag, parses the cached picture
// again, and leaves the item empty or loaded.
void COleClientItem::SetStoredBlock(std::vector<BYTE> block) {
    m_block = std::move(block);
    m_bModified = FALSE;
    ReadPresentation();
    m_nItemState = m_block.empty() ? emptyState : loadedState;
}

// Copies the block into movable global memory and opens it as a compound file. On any failure the
// type stays OT_UNKNOWN and there is no picture.
void COleClientItem::ReadPresentation() {
    m_picture.reset();
    m_type = OT_UNKNOWN;
    if (m_block.empty()) return;
    HGLOBAL mem = ::GlobalAlloc(GMEM_MOVEABLE, m_block.size());
    if (mem == nullptr) return;
    if (void* p = ::GlobalLock(mem)) {
        std::memcpy(p, m_block.data(), m_block.size());
        ::GlobalUnlock(mem);
    }
    ILockBytes* bytes = nullptr;
    IStorage* storage = nullptr;
    // Passing TRUE lets the lock-bytes object free mem on its final Release, so mem is freed by
    // hand only when this call fails.
    if (::CreateILockBytesOnHGlobal(mem, TRUE, &bytes) != S_OK) {
        ::GlobalFree(mem);
        return;
    }
    const HRESULT opened = ::StgOpenStorageOnILockBytes(
        bytes, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &storage);
    // This reference is released whether or not the storage opened.
    bytes->Release();
    if (opened != S_OK) return;
    CLSID id{};
    ::ReadClassStg(storage, &id);
    m_type = IsStaticClass(id) ? OT_STATIC : OT_EMBEDDED;
    // "\1Ole": version, then flags whose bit 0 marks a linked object.
    const std::vector<BYTE> ole = ReadStream(storage, u"\x01Ole");
    // Bytes 0 to 3 hold the version and byte 4 begins the flags.
    if (ole.size() >= 8 && (ole[4] & 1) != 0) m_type = OT_LINK;
    // The cache's streams are numbered from "\2OlePres000" without gaps.
    for (int i = 0; i < 1000 && !m_picture; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "\x02OlePres%03d", i);
        // The name is ASCII, so each char is widened one to one to the UTF-16 name the storage
        // wants.
        const std::u16string wide(name, name + std::strlen(name));
        IStream* probe = nullptr;
        // Probing tells a missing stream, which ends the search, from one that exists but cannot
        // be read or drawn, which moves on to the next number.
        if (storage->OpenStream(wide.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0,
                                &probe) != S_OK)
            break;
        probe->Release();
        auto picture = std::make_shared<Presentation>();
        if (picture->Read(ReadStream(storage, wide.c_str()))) m_picture = std::move(picture);
    }
    storage->Release();
}

BOOL COleClientItem::CreateCloneFrom(const COleClientItem* pSrcItem) {
    if (pSrcItem == nullptr) return FALSE;
    // The source's block is copied, and the clone parses its own presentation.
    SetStoredBlock(pSrcItem->m_block);
    return TRUE;
}

OLE_OBJTYPE COleClientItem::GetType() const {
    return m_type;
}

BOOL COleClientItem::GetCachedExtent(SIZE* lpSize, DVASPECT nDrawAspect) {
    if (lpSize == nullptr || !m_picture) return FALSE;
    // Only the content aspect, or SdItemDrawAspect, has a cached extent.
    if (nDrawAspect != SdItemDrawAspect && nDrawAspect != DVASPECT_CONTENT) return FALSE;
    *lpSize = m_picture->extent;
    return TRUE;
}

BOOL COleClientItem::Draw(CDC* pDC, LPCRECT lpBounds, DVASPECT nDrawAspect) {
    if (pDC == nullptr || lpBounds == nullptr || !m_picture) return FALSE;
    if (nDrawAspect != SdItemDrawAspect && nDrawAspect != DVASPECT_CONTENT) return FALSE;
    // Draws into the given bounds at any size, with no check of the cached extent.
    m_picture->Play(pDC, *lpBounds);
    return TRUE;
}

void COleClientItem::Close(OLECLOSE dwCloseOption) {
    // Empty and loaded items have nothing to close.
    if (m_nItemState <= loadedState) return;
    if (dwCloseOption != OLECLOSE_NOSAVE && m_bModified) {
        m_bModified = FALSE;
        // Nothing is written. A save only clears the modified flag and sends OLE_SAVED, before the
        // state change is announced.
        OnChange(OLE_SAVED, 0);
    }
    m_nItemState = loadedState;
    OnChange(OLE_CHANGED_STATE, loadedState);
}

void COleClientItem::DeactivateUI() {
    if (m_nItemState != activeUIState) return;
    m_nItemState = activeState;
    OnChange(OLE_CHANGED_STATE, activeState);
}

BOOL COleClientItem::SetItemRects(LPCRECT, LPCRECT) {
    // Succeeds only while the item is active or UI-active. The rectangles are not used.
    return m_nItemState >= activeState;
}

BOOL COleClientItem::DoVerb(LONG, CWnd*) {
    // With no server, no verb can run.
    return FALSE;
}

void COleClientItem::Delete(BOOL bAutoDelete) {
    // Closes without the save notice before leaving the document. After delete this, the caller
    // must not touch the item.
    Close(OLECLOSE_NOSAVE);
    if (m_pDocument != nullptr) m_pDocument->RemoveItem(this);
    if (bAutoDelete) delete this;
}

// Does nothing here, so Close and DeactivateUI notify no one.
void COleClientItem::OnChange(OLE_NOTIFICATION, DWORD) {}
