// The file entries: whole files, parts of open files and global blocks, read by content and
// written by format code.
#include <imaging/KovaFile.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "Bitmap.h"
#include "Codec.h"
#include "ColorReduction.h"
#include "FilterHost.h"

namespace imaging {
namespace {

// Turns image files, parts of open descriptors and global memory blocks into toolkit bitmaps, and
// writes bitmaps back to files, descriptors and new blocks. Each load first gathers all the bytes
// into one buffer: ReadWhole for a path, a pread loop for a descriptor, or a locked block through
// WithBlock. Describe or Load then picks a reader from the bytes with FindReader. Paths that no
// reader matches fall back to the filter modules. Each save except a filter format encodes into a
// vector through Save, while DefaultResolution lends the resolution held in g_saveOptions, which
// KovaSetSaveOptions fills. Reads by path or offset are capped at 1 << 30 = 1,073,741,824 bytes.
constexpr SIZE_T kMaxFileBytes = SIZE_T(1) << 30;
BYTE g_saveOptions[1072];

// Fills bytes with the whole file. Returns IMG_ERR_PARAM for a null path and IMG_ERR_OPEN when
// fopen fails; the unique_ptr's fclose deleter closes the file on every return.
int ReadWhole(const char* path, std::vector<BYTE>& bytes) {
    if (path == nullptr) return IMG_ERR_PARAM;
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "rb"), &std::fclose);
    if (!file) return IMG_ERR_OPEN;
    // The size first, so that the bytes are read once into one buffer.
    if (std::fseek(file.get(), 0, SEEK_END) != 0) return IMG_ERR_READ;
    const long length = std::ftell(file.get());
    if (length < 0) return IMG_ERR_READ;
    // The size is checked before anything is allocated; a file of exactly kMaxFileBytes is still
    // accepted.
    if (SIZE_T(length) > kMaxFileBytes) return IMG_ERR_TOO_LARGE;
    // Seeking to the end for the size moved the position, so reading must start again from the
    // first byte.
    std::rewind(file.get());
    bytes.resize(SIZE_T(length));
    // An empty file yields an empty vector and success without calling fread; a short read, such
    // as from a file that shrank, is IMG_ERR_READ.
    if (length > 0 && std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
        return IMG_ERR_READ;
    return IMG_SUCCESS;
}

// Asks the matching reader for the header only, with no decode. bytesPerLine comes from Stride of
// width and bits, and sizeDisk is bytesPerLine times height, multiplied in 64 bits and then cut to
// a DWORD. out is left untouched when the reader fails.
int Describe(const BYTE* data, SIZE_T size, KOVAFILEINFO* out) {
    if (out == nullptr) return IMG_ERR_PARAM;
    const Reader* reader = FindReader(data, size);
    if (reader == nullptr) return IMG_ERR_FORMAT;
    ImageInfo info;
    if (const int r = reader->info(data, size, info); r != IMG_SUCCESS) return r;
    KovaInitFileInfo(out);
    out->format = info.format;
    // The size is cut to a DWORD; by-path reads stay within kMaxFileBytes, so they fit.
    out->fileSize = DWORD(size);
    out->pageCount = info.pages;
    out->width = int(info.width);
    out->height = int(info.height);
    out->bitsPerPixel = info.bits;
    out->bytesPerLine = DWORD(Stride(info.width, info.bits));
    out->sizeDisk = DWORD(std::uint64_t(out->bytesPerLine) * std::uint64_t(info.height));
    out->xResolution = info.xDpi;
    out->yResolution = info.yDpi;
    return IMG_SUCCESS;
}

// bits 0 keeps the decoded depth; only 1, 4, 8 and 24 are otherwise accepted, and they are checked
// before any decoding. For example, a 24-bit picture asked for at 8 bits is converted and the
// converted copy is installed.
int Load(const BYTE* data, SIZE_T size, KOVABITMAP* bitmap, int bits) {
    if (bitmap == nullptr) return IMG_ERR_PARAM;
    if (bits != 0 && bits != 1 && bits != 4 && bits != 8 && bits != 24) return IMG_ERR_PARAM;
    const Reader* reader = FindReader(data, size);
    if (reader == nullptr) return IMG_ERR_FORMAT;
    Picture picture;
    if (const int r = reader->decode(data, size, picture); r != IMG_SUCCESS) return r;
    if (bits != 0 && bits != picture.Bits()) {
        // Release hands the decoded pixels out as a global block so that a PictureView can read
        // them. The block is freed whether or not the conversion succeeds.
        HGLOBAL block = picture.Release();
        Picture converted;
        int r;
        {
            // The inner scope ends the view before GlobalFree releases the block it reads.
            PictureView view(block);
            r = ConvertDepth(view, bits, converted);
        }
        GlobalFree(block);
        if (r != IMG_SUCCESS) return r;
        return Install(bitmap, converted);
    }
    return Install(bitmap, picture);
}

// While it lives, a picture without a resolution has the save options' default (their first
// two words, dots per inch); the picture is as it was afterwards.
class DefaultResolution {
public:
    // Reads the first two 32-bit words of g_saveOptions through memcpy, so alignment does not
    // matter. The header stays locked until destruction only when both resolution fields get
    // written.
    explicit DefaultResolution(KOVABITMAP* bitmap) {
        std::int32_t words[2];
        std::memcpy(words, g_saveOptions, sizeof words);
        if (bitmap == nullptr || bitmap->dib == nullptr || words[0] <= 0 || words[1] <= 0) return;
        header_ = static_cast<BITMAPINFOHEADER*>(GlobalLock(bitmap->dib));
        if (header_ == nullptr) return;
        // A resolution on either axis counts as set, so a header with only X filled keeps its Y at
        // zero.
        if (header_->biXPelsPerMeter != 0 || header_->biYPelsPerMeter != 0) {
            GlobalUnlock(bitmap->dib);
            header_ = nullptr;
            return;
        }
        dib_ = bitmap->dib;
        header_->biXPelsPerMeter = MeterFromDpi(words[0]);
        header_->biYPelsPerMeter = MeterFromDpi(words[1]);
    }
    // Both fields go back to zero, which is what they held, because the constructor writes them
    // only when both were zero.
    ~DefaultResolution() {
        if (header_ == nullptr) return;
        header_->biXPelsPerMeter = header_->biYPelsPerMeter = 0;
        GlobalUnlock(dib_);
    }
    DefaultResolution(const DefaultResolution&) = delete;
    DefaultResolution& operator=(const DefaultResolution&) = delete;

private:
    BITMAPINFOHEADER* header_ = nullptr;
    HGLOBAL dib_ = nullptr;
};

// The resolution is lent before the view is built, so the encoder sees it. Destruction runs in
// reverse order, so the view is gone before the fields are reset.
int Save(KOVABITMAP* bitmap, int format, int bits, int quality, std::vector<BYTE>& out) {
    if (!HasPicture(bitmap)) return IMG_ERR_PARAM;
    DefaultResolution resolution(bitmap);
    PictureView view(bitmap->dib);
    if (!view.Valid()) return IMG_ERR_PARAM;
    return Encode(view, format, bits, quality, out);
}

// Runs f over the locked bytes of a block, of which size are used.
template <class F> int WithBlock(HGLOBAL block, DWORD size, F f) {
    // size may be less than the block's allocation but never more, and never zero; a failed lock
    // is reported as IMG_ERR_PARAM, and the block is unlocked after f returns.
    if (block == nullptr || size == 0 || size > GlobalSize(block)) return IMG_ERR_PARAM;
    const BYTE* p = static_cast<const BYTE*>(GlobalLock(block));
    if (p == nullptr) return IMG_ERR_PARAM;
    const int r = f(p, SIZE_T(size));
    GlobalUnlock(block);
    return r;
}

} // namespace
} // namespace imaging

using namespace imaging;

// Only IMG_ERR_FORMAT with a non-null info goes on to the filter modules; every other result of
// Describe is returned as it is.
int KovaFileInfo(const char* path, KOVAFILEINFO* info) {
    std::vector<BYTE> bytes;
    if (const int r = ReadWhole(path, bytes); r != IMG_SUCCESS) return r;
    const int r = Describe(bytes.data(), bytes.size(), info);
    if (r != IMG_ERR_FORMAT || info == nullptr) return r;
    // Not one of the toolkit's own formats: the filter modules.
    KOVAFLTINFO f;
    // The filter path opens the file again by name rather than using the bytes already read.
    if (const int m = FilterInfo(path, f); m != IMG_SUCCESS) return m;
    KovaInitFileInfo(info);
    info->format = f.format;
    info->fileSize = DWORD(bytes.size());
    // A module reporting no pages is given a count of 1, and sizeDisk takes the module's sizeBytes
    // instead of stride times height.
    info->pageCount = f.pages > 0 ? f.pages : 1;
    info->width = f.width;
    info->height = f.height;
    info->bitsPerPixel = f.bitsPerPixel;
    info->bytesPerLine = DWORD(Stride(f.width, f.bitsPerPixel));
    info->sizeDisk = f.sizeBytes;
    info->xResolution = f.xResolution;
    info->yResolution = f.yResolution;
    return IMG_SUCCESS;
}

// When a reader matches, or bitmap is null, the bytes go to Load, which reports the null bitmap as
// IMG_ERR_PARAM. Only otherwise are the filter modules tried. The fourth parameter is ignored.
int KovaLoadFile(const char* path, KOVABITMAP* bitmap, int bits, int) {
    std::vector<BYTE> bytes;
    if (const int r = ReadWhole(path, bytes); r != IMG_SUCCESS) return r;
    if (FindReader(bytes.data(), bytes.size()) != nullptr || bitmap == nullptr)
        return Load(bytes.data(), bytes.size(), bitmap, bits);
    // The same depth rule as Load, checked before any module is loaded.
    if (bits != 0 && bits != 1 && bits != 4 && bits != 8 && bits != 24) return IMG_ERR_PARAM;
    KOVABITMAP loaded{};
    KovaInitBitmap(&loaded, 1, 1, 1);
    if (const int r = FilterLoad(path, &loaded, 0); r != IMG_SUCCESS) return r;
    // When no conversion is needed, the module's bitmap is moved into the caller's whole, and the
    // caller's earlier picture is freed first.
    if (bits == 0 || bits == loaded.bitsPerPixel) {
        if (HasPicture(bitmap)) GlobalFree(bitmap->dib);
        *bitmap = loaded;
        return IMG_SUCCESS;
    }
    Picture converted;
    int r;
    {
        PictureView view(loaded.dib);
        r = ConvertDepth(view, bits, converted);
    }
    // The module's bitmap is freed once the conversion ends, whether or not it succeeded.
    KovaFreeBitmap(&loaded);
    return r == IMG_SUCCESS ? Install(bitmap, converted) : r;
}

// Filter formats are written by the module straight to path, with the default resolution lent.
// Every other format is fully encoded before the file is opened, so a failed encode never creates
// or truncates the file.
int KovaSaveFile(const char* path, KOVABITMAP* bitmap, int format, int bits, int quality) {
    if (path == nullptr) return IMG_ERR_PARAM;
    if (FilterSaves(format)) {
        if (!HasPicture(bitmap)) return IMG_ERR_PARAM;
        DefaultResolution resolution(bitmap);
        return FilterSave(path, bitmap, format, bits, quality);
    }
    std::vector<BYTE> out;
    if (const int r = Save(bitmap, format, bits, quality, out); r != IMG_SUCCESS) return r;
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "wb"), &std::fclose);
    if (!file) return IMG_ERR_OPEN;
    if (std::fwrite(out.data(), 1, out.size(), file.get()) != out.size()) return IMG_ERR_WRITE;
    // release stops the unique_ptr from closing the file a second time; fclose's result catches
    // write errors still held in the buffer.
    if (std::fclose(file.release()) != 0) return IMG_ERR_WRITE;
    return IMG_SUCCESS;
}

// Copies exactly sizeof g_saveOptions bytes, so options must point to at least that many; later
// saves read its first two words.
int KovaSetSaveOptions(const void* options) {
    if (options == nullptr) return IMG_ERR_PARAM;
    std::memcpy(g_saveOptions, options, sizeof g_saveOptions);
    return IMG_SUCCESS;
}

// Writes the encoded image at offset with pwrite, which leaves the descriptor's own position
// alone, and loops over partial writes. A write of zero or less is IMG_ERR_WRITE, possibly after
// some bytes landed, and *written is set only on success. The injected failure is checked before
// encoding, and the last three parameters are ignored.
int KovaSaveFileOffset(int fd, long offset, DWORD* written, KOVABITMAP* bitmap, int format,
                       int bits, int quality, int, void*, void*) {
    if (fd < 0 || offset < 0) return IMG_ERR_PARAM;
    if (InjectedFailure(KOVA_FAIL_SAVE_FILE)) return IMG_ERR_WRITE;
    std::vector<BYTE> out;
    if (const int r = Save(bitmap, format, bits, quality, out); r != IMG_SUCCESS) return r;
    SIZE_T done = 0;
    while (done < out.size()) {
        const ssize_t n =
            pwrite(fd, out.data() + done, out.size() - done, off_t(offset) + off_t(done));
        if (n <= 0) return IMG_ERR_WRITE;
        done += SIZE_T(n);
    }
    if (written != nullptr) *written = DWORD(done);
    return IMG_SUCCESS;
}

// Reads up to count bytes at offset, stopping early at end of file, and decodes only the bytes
// actually read. count is checked against kMaxFileBytes before the buffer is allocated.
int KovaLoadFileOffset(int fd, long offset, DWORD count, KOVABITMAP* bitmap, int bits, int, int,
                       void*, void*) {
    if (fd < 0 || offset < 0 || count == 0) return IMG_ERR_PARAM;
    if (InjectedFailure(KOVA_FAIL_LOAD_FILE)) return IMG_ERR_READ;
    if (count > kMaxFileBytes) return IMG_ERR_TOO_LARGE;
    std::vector<BYTE> bytes(count);
    SIZE_T done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            pread(fd, bytes.data() + done, bytes.size() - done, off_t(offset) + off_t(done));
        if (n < 0) return IMG_ERR_READ;
        if (n == 0) break;
        done += SIZE_T(n);
    }
    bytes.resize(done);
    return Load(bytes.data(), bytes.size(), bitmap, bits);
}

// The encoded bytes are copied into a new movable block of exactly their size, which the caller
// owns. On failure *block and *size are left unchanged.
int KovaSaveMemory(HGLOBAL* block, KOVABITMAP* bitmap, int format, int bits, int quality,
                   DWORD* size) {
    if (block == nullptr || size == nullptr) return IMG_ERR_PARAM;
    std::vector<BYTE> out;
    if (const int r = Save(bitmap, format, bits, quality, out); r != IMG_SUCCESS) return r;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, out.size());
    if (h == nullptr) return IMG_ERR_MEMORY;
    std::memcpy(GlobalLock(h), out.data(), out.size());
    GlobalUnlock(h);
    *block = h;
    *size = DWORD(out.size());
    return IMG_SUCCESS;
}

// Describes only the first size bytes of the block, which stays locked just for the call.
int KovaMemoryInfo(HGLOBAL block, KOVAFILEINFO* info, DWORD size) {
    return WithBlock(block, size, [&](const BYTE* p, SIZE_T n) { return Describe(p, n, info); });
}

// Loads the first size bytes of the locked block as Load does; the int parameter is ignored.
int KovaLoadMemoryPrepared(HGLOBAL block, KOVABITMAP* bitmap, int bits, int, DWORD size) {
    return WithBlock(block, size,
                     [&](const BYTE* p, SIZE_T n) { return Load(p, n, bitmap, bits); });
}

// Loads the same way as KovaLoadMemoryPrepared; the extra int and pointer parameters are ignored.
int KovaLoadMemory(HGLOBAL block, KOVABITMAP* bitmap, int bits, int, int, void*, void*,
                   DWORD size) {
    return WithBlock(block, size,
                     [&](const BYTE* p, SIZE_T n) { return Load(p, n, bitmap, bits); });
}
