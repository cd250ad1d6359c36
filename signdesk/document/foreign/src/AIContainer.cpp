// Illustrator artwork containers: reading files, drawing, records.
#include "foreign/AIContainer.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <compressor/ArchiveCompressor.h>
#include <guardalloc/Guardalloc.h>
#include <mfc/CArchive.h>
#include <mfc/CArchiveException.h>
#include <mfc/CException.h>
#include <mfc/CFileException.h>
#include <mfc/CMemFile.h>
#include <pathkit/InStrStream.h>

#include "foreign/AIRenderer.h"
#include "foreign/MetafileContainers.h"

IMPLEMENT_SERIAL(AIContainer, CSharedObj, 1)

namespace {

// Reads four bytes as a little-endian value: bytes 01 02 03 04 give 0x04030201. It is used for the
// binary EPS key and the section's offset and size.
std::uint32_t U32(const BYTE* b) {
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
           std::uint32_t(b[3]) << 24;
}
// Reads two bytes as a little-endian value; the header checksum is built from these words.
std::uint16_t U16(const BYTE* b) {
    return std::uint16_t(b[0] | b[1] << 8);
}

// Compared with the first four header bytes, read little-endian, to tell a binary EPS file from a
// plain script.
constexpr std::uint32_t BinaryEpsKey = 0xC6D3D0C5u;
// Header layout as read here: offset at bytes 4–7, size at 8–11, checksum at 28–29. LoadFile
// rejects any file shorter than this, plain scripts included.
constexpr size_t BinaryEpsHeader = 30;

// The text of a block, or null for none.
struct LockedText {
    // Locks a possibly null block for the helper's lifetime. length is the block's GlobalSize.
    explicit LockedText(HGLOBAL b) : block(b) {
        if (block != nullptr) {
            text = static_cast<const char*>(::GlobalLock(block));
            length = long(::GlobalSize(block));
        }
    }
    // Unlocks only when the lock gave a pointer, so a null block or a failed lock is never
    // unlocked.
    ~LockedText() {
        if (text != nullptr) ::GlobalUnlock(block);
    }
    HGLOBAL block;
    const char* text = nullptr;
    long length = 0;
};

} // namespace

AIContainer::~AIContainer() {
    if (content != nullptr) ::GlobalFree(content);
}

DWORD AIContainer::GetMemSize() {
    // The block counts only for its last holder, as every shared content does.
    if (m_nRefCount != 1) return 0;
    return DWORD((content != nullptr ? ::GlobalSize(content) : 0) + 4);
}

// Frees the held block unless it is the one being taken, then clears the box and painted flag.
// Take(nullptr) leaves an empty container. A non-empty block is measured by passing its header and
// script through CAIPathBuilder, which widens box.
void AIContainer::Take(HGLOBAL block) {
    if (content != nullptr && content != block) ::GlobalFree(content);
    content = block;
    box = floatBBox();
    painted = 0;
    LockedText locked(content);
    if (locked.text == nullptr || locked.length == 0) return;
    InStrStream in(locked.text, locked.length);
    CAIPathBuilder measure(&in, &box);
    try {
        measure.ProcessHeader();
        measure.ProcessScript();
    } catch (...) {
        // A script cut short is measured as far as it went.
    }
    // Runs even after an exception, so a cut-short script still gets the header's frame when it
    // fits.
    measure.Finish();
    // painted becomes 1 when the builder counted at least one fill or stroke.
    painted = measure.Painted() > 0 ? 1 : 0;
}

// A binary EPS header names its PostScript section; when the section does not lie inside the
// file the whole file is the script. A first byte 0x80 opens a 7-byte segment header.
DWORD AIContainer::LoadFile(const char* path) {
    // Empties the container first, so every early return of 0 leaves no stale content.
    Take(nullptr);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path, "rb"), std::fclose);
    // A file that cannot be opened throws; any later read failure returns 0 instead.
    if (!f) AfxThrowFileException(CFileException::fileNotFound, -1, path);
    if (std::fseek(f.get(), 0, SEEK_END) != 0) return 0;
    const long end = std::ftell(f.get());
    if (end < long(BinaryEpsHeader) || std::fseek(f.get(), 0, SEEK_SET) != 0) return 0;
    BYTE head[BinaryEpsHeader];
    if (std::fread(head, 1, sizeof head, f.get()) != sizeof head) return 0;
    std::uint64_t offset = 0, length = std::uint64_t(end);
    if (U32(head) == BinaryEpsKey) {
        // Checksum: 0xFFFF XORed with the fourteen words of bytes 0–27. A stored 0xFFFF is
        // accepted without checking.
        std::uint16_t sum = 0xFFFF;
        for (size_t i = 0; i < 28; i += 2)
            sum ^= U16(head + i);
        const std::uint16_t stored = U16(head + 28);
        const std::uint64_t at = U32(head + 4), size = U32(head + 8);
        if (stored == 0xFFFF || stored == sum) {
            // The named section is used only if it is non-empty and ends within the file.
            // Otherwise offset 0 and the whole length stay: end 1000, at 30, size 2000 reads all
            // 1000 bytes from 0.
            if (at + size <= std::uint64_t(end) && size > 0) {
                offset = at;
                length = size;
            }
        } else {
            // On a checksum mismatch, everything after the 30-byte header is taken as the script.
            offset = BinaryEpsHeader;
            length = std::uint64_t(end) - BinaryEpsHeader;
        }
    } else if (head[0] == 0x80) {
        offset = 7;
        length = std::uint64_t(end) - 7;
    }
    if (length == 0 || std::fseek(f.get(), long(offset), SEEK_SET) != 0) return 0;
    // A failed allocation returns 0 and keeps the container empty.
    HGLOBAL block = HGLOBAL(SafeGAlloc(GMEM_MOVEABLE, unsigned(length)));
    if (block == nullptr) return 0;
    void* p = ::GlobalLock(block);
    // Only a read of exactly length bytes counts; a short read frees the block and returns 0.
    const bool read = p != nullptr && std::fread(p, 1, size_t(length), f.get()) == length;
    if (p != nullptr) ::GlobalUnlock(block);
    if (!read) {
        ::GlobalFree(block);
        return 0;
    }
    // The container owns the block from here on; the return value is the script's byte count.
    Take(block);
    return DWORD(length);
}

// Renders the script through CAIRenderer with m. An empty or null block draws nothing.
void AIContainer::Draw(CDC* dc, const floatTMatrix& m, int output) {
    if (dc == nullptr) return;
    LockedText locked(content);
    if (locked.text == nullptr || locked.length == 0) return;
    InStrStream in(locked.text, locked.length);
    CAIRenderer renderer(dc, &m, &in, output);
    try {
        renderer.ProcessHeader();
        renderer.ProcessScript();
    } catch (...) {
        // What was drawn before the script broke off stays.
    }
}

void AIContainer::Serialize(CArchive& ar) {
    // Stores the schema, then the block's bytes compressed; a null block is stored as an empty
    // byte list.
    if (ar.IsStoring()) {
        ar << Schema;
        std::vector<BYTE> bytes;
        LockedText locked(content);
        if (locked.text != nullptr) bytes.assign(locked.text, locked.text + locked.length);
        StoreCompressedPicture(ar, bytes);
        return;
    }
    WORD schema = 0;
    ar >> schema;
    // A schema newer than this class knows throws instead of reading the bytes.
    if (schema > Schema) AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    const std::vector<BYTE> bytes = LoadCompressedPicture(ar);
    HGLOBAL block = nullptr;
    // An empty stored picture leaves content null.
    if (!bytes.empty()) {
        block = HGLOBAL(SafeGAlloc(GMEM_MOVEABLE, unsigned(bytes.size())));
        if (block == nullptr) AfxThrowMemoryException();
        std::memcpy(::GlobalLock(block), bytes.data(), bytes.size());
        ::GlobalUnlock(block);
    }
    // The old block is freed only after the new one is filled, so a throw above leaves the old
    // content in place.
    if (content != nullptr) ::GlobalFree(content);
    content = block; // the box stays the holder's
}
