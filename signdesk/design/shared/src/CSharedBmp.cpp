/*
 * Pictures are made by key, read from archives, converted to and from the imaging toolkit, and
 * copied. A key already in SharedBitmapList copies the first listed picture; any other key loads
 * the file, and either way the new object joins the list until its destructor removes it.
 * Serialize encodes the picture and mask to PNG blocks once, keeps them for later saves, and on
 * loading keeps the blocks read and decodes them into the CDibs. Both conversions fall back to a
 * temporary BMP file when the handover in memory fails.
 */
#include "shared/CSharedBmp.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <guardalloc/Guardalloc.h>
#include <imaging/KovaFile.h>
#include <imaging/KovaKern.h>
#include <mfc/CArchive.h>
#include <mfc/CArchiveException.h>
#include <mfc/CMemFile.h>
#include <mfc/CWinApp.h>

#include "shared/CTempFile.h"

IMPLEMENT_SERIAL(CSharedBmp, CSharedObj, VERSIONABLE_SCHEMA | 0)

namespace {

constexpr const char GreyMarker[] = "[*]";

// A name shorter than the marker never matches; for "logo.png[*]" the last three characters are
// compared.
bool EndsWithMarker(const char* name) {
    const size_t n = std::strlen(name), m = std::strlen(GreyMarker);
    return n >= m && std::strcmp(name + n - m, GreyMarker) == 0;
}

// Bytes of the packed picture: header, table and rows.
DWORD PackedSize(const CDib& dib) {
    // A picture that is empty or has no header counts 0 bytes.
    if (dib.IsEmpty() || dib.GetInfo() == nullptr) return 0;
    return DWORD(dib.GetInfo()->bmiHeader.biSize + DWORD(dib.GetPaletteSize()) +
                 DWORD(dib.GetTotalBytes()));
}

void FreeBlock(HGLOBAL& block, DWORD& size) {
    if (block != nullptr) GlobalFree(block);
    block = nullptr;
    size = 0;
}

// Encodes the picture once in the toolkit's document encoding; the block is kept for later
// saves.
void Encode(CDib& dib, HGLOBAL& block, DWORD& size) {
    // A nonzero size means a block from an earlier save or load exists and is reused; an empty
    // picture keeps size 0, so no block is written for it.
    if (size != 0 || dib.IsEmpty()) return;
    // Pictures above 24 bits are encoded at 24, e.g. 32 becomes 24.
    const int bits = dib.GetBitsPerPixel() > 24 ? 24 : dib.GetBitsPerPixel();
    KOVABITMAP bitmap;
    KovaInitBitmap(&bitmap, 1, 1, 1);
    // When the conversion fails, dib keeps its picture and size stays 0, so this picture writes no
    // block.
    if (ConvertDibToToolkitBitmap(&dib, &bitmap) != 0) return;
    HGLOBAL out = nullptr;
    DWORD outSize = 0;
    if (KovaSaveMemory(&out, &bitmap, IMG_PNG, bits, 0, &outSize) == IMG_SUCCESS) {
        block = out;
        size = outSize;
    }
    // The conversion emptied dib, so the picture is handed back whether or not the PNG save
    // succeeded.
    ConvertToolkitBitmapToDib(&bitmap, &dib);
}

void WriteBlock(CArchive& ar, HGLOBAL block, DWORD size) {
    if (size == 0) return;
    const void* p = GlobalLock(block);
    ar.Write(p, size);
    GlobalUnlock(block);
}

// Reads size bytes into a new block, kept as the encoded form, and decodes it into dib. The
// size is checked against the archive before anything is allocated.
void ReadBlock(CArchive& ar, DWORD size, HGLOBAL& block, DWORD& keptSize, CDib& dib) {
    if (size == 0) return;
    // The archive must hold size bytes before the block is allocated.
    ar.RequireBytes(size);
    block = SafeGAlloc(GMEM_MOVEABLE, size);
    if (block == nullptr) AfxThrowMemoryException();
    keptSize = size;
    void* p = GlobalLock(block);
    const UINT got = ar.Read(p, size);
    GlobalUnlock(block);
    // The block is already kept in the object, so it stays owned by it when this throws.
    if (got != size) AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    KOVAFILEINFO info;
    KovaInitFileInfo(&info);
    // An unrecognised block leaves dib empty, which Serialize then reports.
    if (KovaMemoryInfo(block, &info, size) != IMG_SUCCESS) return;
    // Allocates and frees roughly what decoding needs: the disk size plus 4 bytes per row plus
    // 4096, capped at 0xFFFFFFFF; e.g. 1,000,000 and 100 rows give 1,004,496. The result is
    // ignored and the load goes ahead.
    ProbeGlobalMemory(DWORD(std::min<std::uint64_t>(
        0xFFFFFFFFu, std::uint64_t(info.sizeDisk) + 4ull * std::uint64_t(info.height) + 4096)));
    KOVABITMAP bitmap;
    KovaInitBitmap(&bitmap, 1, 1, 1);
    if (KovaLoadMemory(block, &bitmap, 0, 1, 3, nullptr, nullptr, size) != IMG_SUCCESS) return;
    ConvertToolkitBitmapToDib(&bitmap, &dib);
}

CSharedBmp* CloneWith(const CSharedBmp& from, void* image) {
    auto* copy = new CSharedBmp;
    // A failed copy leaves the clone's picture empty; the mask is copied only when the copy
    // succeeds.
    if (image != nullptr) copy->image.ChangeFromDIB(image);
    if (void* mask = from.mask.Copy()) copy->mask.ChangeFromDIB(mask);
    return copy;
}

} // namespace

CObArray& SharedBitmapList() {
    static CObArray list;
    return list;
}

CSharedBmp::CSharedBmp() = default;

CSharedBmp::CSharedBmp(const char* key) : fileName(key) {
    if (key == nullptr) key = "";
    const bool grey = EndsWithMarker(key);
    // For a listed key the file is not read; the pixels are copied, and the grey step still
    // applies afterwards.
    const int found = FindByName(key);
    if (found >= 0) {
        auto* pFirst = static_cast<CSharedBmp*>(SharedBitmapList().GetAt(found));
        if (void* copy = pFirst->image.Copy()) image.ChangeFromDIB(copy);
    } else {
        std::string path(key);
        // The marker is stripped from the path, so "logo.png[*]" loads "logo.png".
        if (grey) path.resize(path.size() - std::strlen(GreyMarker));
        LoadFile(path.c_str());
    }
    if (grey && !image.IsEmpty()) image.GrayScale();
    SharedBitmapList().Add(this);
}

CSharedBmp::~CSharedBmp() {
    CObArray& list = SharedBitmapList();
    // Only the first entry for this object is removed.
    for (int i = 0; i < list.GetSize(); ++i) {
        if (list.GetAt(i) == this) {
            list.RemoveAt(i);
            break;
        }
    }
    FreeBlock(encodedImage, encodedImageSize);
    FreeBlock(encodedMask, encodedMaskSize);
}

// The toolkit delivers the picture upright: no row reversal after the load.
void CSharedBmp::LoadFile(const char* path) {
    KOVAFILEINFO info;
    KovaInitFileInfo(&info);
    KOVABITMAP bitmap;
    KovaInitBitmap(&bitmap, 1, 1, 1);
    if (KovaLoadFile(path, &bitmap, 0, 1) != IMG_SUCCESS) return;
    ConvertToolkitBitmapToDib(&bitmap, &image);
}

void CSharedBmp::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        Encode(image, encodedImage, encodedImageSize);
        Encode(mask, encodedMask, encodedMaskSize);
        // Layout: schema, picture block size, mask block size, the two blocks, then the key.
        ar << Schema << encodedImageSize << encodedMaskSize;
        WriteBlock(ar, encodedImage, encodedImageSize);
        WriteBlock(ar, encodedMask, encodedMaskSize);
        ar << fileName;
        return;
    }
    WORD schema = 0;
    DWORD imageSize = 0, maskSize = 0;
    ar >> schema;
    // Only newer schemas are refused; schema 1 archives carry no key, so fileName keeps its value.
    if (schema > Schema) AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    ar >> imageSize >> maskSize;
    // The previous pictures and blocks are dropped before anything is read.
    image.Destroy();
    mask.Destroy();
    FreeBlock(encodedImage, encodedImageSize);
    FreeBlock(encodedMask, encodedMaskSize);
    ReadBlock(ar, imageSize, encodedImage, encodedImageSize, image);
    ReadBlock(ar, maskSize, encodedMask, encodedMaskSize, mask);
    if (schema >= 2) ar >> fileName;
    // A key that is already listed keeps its first picture; this one stays unlisted.
    if (!fileName.IsEmpty() && FindByName(fileName) < 0) SharedBitmapList().Add(this);
    // A block that was present but did not decode leaves a 1×1 24-bit picture when the picture is
    // empty, and no mask; the encoded blocks stay.
    if ((imageSize != 0 && image.IsEmpty()) || (maskSize != 0 && mask.IsEmpty())) {
        AfxMessageBox("Unable to load bitmap");
        if (image.IsEmpty()) image.Create(1, 1, 24);
        mask.Destroy();
    }
}

DWORD CSharedBmp::GetMemSize() {
    // Any count other than 1 reports nothing.
    if (m_nRefCount != 1) return 0;
    return PackedSize(image) + 4 + PackedSize(mask) + encodedImageSize + encodedMaskSize;
}

CSharedBmp* CSharedBmp::Clone() {
    return CloneWith(*this, image.Copy());
}

CSharedBmp* CSharedBmp::Clone24() {
    return CloneWith(*this, image.Copy24());
}

int ConvertToolkitBitmapToDib(KOVABITMAP* bitmap, CDib* dib) {
    if (HGLOBAL packed = KovaDibFromBitmap(bitmap)) {
        dib->ChangeFromDIB(packed);
        return 0;
    }
    // Not enough memory to hand the picture over: through a bitmap file.
    CTempFile file;
    DWORD written = 0;
    // The toolkit reports success as 1 or more.
    if (file.IsOpen() && KovaSaveFileOffset(file.Handle(), 0, &written, bitmap, IMG_BMP,
                                            bitmap->bitsPerPixel, 0, 2, nullptr, nullptr) >= 1) {
        KovaFreeBitmap(bitmap);
        file.SeekToBegin();
        dib->Load(file);
        // The toolkit bitmap is already freed here; a failed reload returns -1 with no message.
        return dib->IsEmpty() ? -1 : 0;
    }
    AfxMessageBox("No memory and no hard disk space in the Temp directory", MB_OK);
    KovaFreeBitmap(bitmap);
    dib->Destroy();
    return -1;
}

int ConvertDibToToolkitBitmap(CDib* dib, KOVABITMAP* bitmap) {
    // The packed picture is taken out of dib; a null result means there was none.
    HGLOBAL packed = static_cast<HGLOBAL>(dib->ChangeToDIB());
    if (packed == nullptr) return -1;
    if (KovaBitmapFromDib(bitmap, packed) >= 0) return 0;
    // The toolkit did not take it: the picture goes back, and over through a bitmap file.
    dib->ChangeFromDIB(packed);
    CTempFile file;
    const int saved = file.IsOpen() ? dib->Save(file) : -1;
    if (saved <= 0) return -1;
    // The picture waits in keep while the toolkit reads the file; on failure it is moved back into
    // dib.
    CDib keep(std::move(*dib));
    if (KovaLoadFileOffset(file.Handle(), 0, DWORD(saved), bitmap, 0, 1, 3, nullptr, nullptr) >= 1)
        return 0;
    *dib = std::move(keep);
    return -1;
}

int ProbeGlobalMemory(DWORD bytes) {
    HGLOBAL block = SafeGAlloc(GMEM_MOVEABLE, bytes);
    if (block == nullptr) return -1;
    if (void* p = GlobalLock(block)) {
        std::memset(p, 0, bytes);
        GlobalUnlock(block);
    }
    GlobalFree(block);
    return 0;
}

int CSharedBmp::FindByName(const char* name) {
    // A null or empty name never matches, even a listed empty key.
    if (name == nullptr || *name == '\0') return -1;
    CObArray& list = SharedBitmapList();
    for (int i = 0; i < list.GetSize(); ++i) {
        if (static_cast<CSharedBmp*>(list.GetAt(i))->fileName == name) return i;
    }
    return -1;
}

BOOL CSharedBmp::HasColorTable() const {
    // Any depth up to 8 bits counts, and an empty picture gives 0.
    return !image.IsEmpty() && image.GetBitsPerPixel() <= 8 ? 1 : 0;
}
