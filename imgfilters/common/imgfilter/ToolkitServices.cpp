// The toolkit's services bound by ordinal for a filter module.
#include "ToolkitServices.h"

#include <imaging/KovaFile.h>
#include <imaging/KovaKern.h>
#include <win32/module.h>
#include <win32/resource.h>

namespace flt {
namespace {

// The services' types, taken from the stand-in's declarations (never called by name).
struct Bound {
    decltype(&KovaFltOpen) open = nullptr;
    decltype(&KovaFltClose) close = nullptr;
    decltype(&KovaFltRead) read = nullptr;
    decltype(&KovaFltSeek) seek = nullptr;
    decltype(&KovaFltWrite) write = nullptr;
    decltype(&KovaFltAlloc) alloc = nullptr;
    decltype(&KovaFltFree) free = nullptr;
    decltype(&KovaFltAllocBitmap) allocBitmap = nullptr;
    decltype(&KovaFltCreatePalette) createPalette = nullptr;
    decltype(&KovaFltGreyTable) greyTable = nullptr;
    decltype(&KovaFltSetCause) setCause = nullptr;
    decltype(&KovaDibFromBitmap) dibFromBitmap = nullptr;
    decltype(&KovaFreeBitmap) freeBitmap = nullptr;
    decltype(&KovaFaxDecode) faxDecode = nullptr;
    decltype(&KovaFaxEncode) faxEncode = nullptr;
    decltype(&KovaLoadMemory) loadMemory = nullptr;
};

// One set of pointers is shared by all the flt wrappers below, which check each pointer before
// calling.
Bound g_bound;
// Counts the scopes now open; only the outermost one loads and unloads libraries.
int g_depth = 0;
// The slots follow the order of the parts in ServiceScope: kernel, fax codec, file library.
HMODULE g_modules[3] = {};

// The entry is looked up by ordinal, and out is set even when it is null, so a missing entry
// leaves a null pointer.
template <typename Function> bool Bind(HMODULE module, int ordinal, Function*& out) {
    FARPROC entry = GetProcAddress(module, MAKEINTRESOURCEA(WORD(ordinal)));
    out = reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(entry));
    return out != nullptr;
}

bool BindKernel(HMODULE m) {
    // The bitwise & runs every Bind even after one fails, so every pointer is assigned; the result
    // is true only if all were found.
    return Bind(m, KOVA_ORD_OPEN, g_bound.open) & Bind(m, KOVA_ORD_CLOSE, g_bound.close) &
           Bind(m, KOVA_ORD_READ, g_bound.read) & Bind(m, KOVA_ORD_SEEK, g_bound.seek) &
           Bind(m, KOVA_ORD_WRITE, g_bound.write) & Bind(m, KOVA_ORD_ALLOC, g_bound.alloc) &
           Bind(m, KOVA_ORD_FREE, g_bound.free) &
           Bind(m, KOVA_ORD_ALLOC_BITMAP, g_bound.allocBitmap) &
           Bind(m, KOVA_ORD_CREATE_PALETTE, g_bound.createPalette) &
           Bind(m, KOVA_ORD_GREY_TABLE, g_bound.greyTable) &
           Bind(m, KOVA_ORD_SET_CAUSE, g_bound.setCause) &
           Bind(m, KOVA_ORD_DIB_FROM_BITMAP, g_bound.dibFromBitmap) &
           Bind(m, KOVA_ORD_FREE_BITMAP, g_bound.freeBitmap);
}
bool BindFax(HMODULE m) {
    return Bind(m, KOVA_ORD_FAX_DECODE, g_bound.faxDecode) &
           Bind(m, KOVA_ORD_FAX_ENCODE, g_bound.faxEncode);
}
bool BindFile(HMODULE m) {
    return Bind(m, KOVA_ORD_LOAD_MEMORY, g_bound.loadMemory);
}

void Unbind() {
    // All pointers are cleared and every loaded module is released, so the wrappers fall back to
    // their defaults.
    g_bound = Bound{};
    for (HMODULE& m : g_modules) {
        if (m != nullptr) FreeLibrary(m);
        m = nullptr;
    }
}

} // namespace

ServiceScope::ServiceScope(unsigned libraries) {
    // A nested scope (an entry called from another) keeps the outer one's binding.
    if (g_depth++ > 0) {
        m_bound = true;
        return;
    }
    m_outer = true;
    struct Part {
        unsigned library;
        const char* name;
        bool (*bind)(HMODULE);
    };
    // Libraries are loaded in this order. For kKernel | kFaxCodec, the file library is skipped.
    const Part parts[] = {{kKernel, KOVA_KERNEL_MODULE, BindKernel},
                          {kFaxCodec, KOVA_FAX_MODULE, BindFax},
                          {kFileLibrary, KOVA_FILE_MODULE, BindFile}};
    m_bound = true;
    // Loading stops at the first library that fails to load or bind, and everything bound so far
    // is then released.
    for (int i = 0; i < 3 && m_bound; ++i) {
        if ((libraries & parts[i].library) == 0) continue;
        g_modules[i] = LoadLibraryA(parts[i].name);
        m_bound = g_modules[i] != nullptr && parts[i].bind(g_modules[i]);
    }
    if (!m_bound) Unbind();
}

ServiceScope::~ServiceScope() {
    --g_depth;
    // Only the scope that did the binding undoes it, so an inner scope's exit leaves the outer
    // scope's services in place.
    if (m_outer) Unbind();
}

int Open(const char* path, int mode, int share) {
    // Each wrapper returns a failure value when its service is unbound: -1 for files, nullptr for
    // memory, or an error code.
    return g_bound.open != nullptr ? g_bound.open(path, mode, share) : -1;
}
int Close(int file) {
    return g_bound.close != nullptr ? g_bound.close(file) : -1;
}
int Read(int file, void* buffer, DWORD count) {
    return g_bound.read != nullptr ? g_bound.read(file, buffer, count) : -1;
}
int Seek(int file, long offset, int origin) {
    return g_bound.seek != nullptr ? g_bound.seek(file, offset, origin) : -1;
}
int Write(int file, const void* buffer, DWORD count) {
    return g_bound.write != nullptr ? g_bound.write(file, buffer, count) : -1;
}
void* Alloc(DWORD bytes) {
    return g_bound.alloc != nullptr ? g_bound.alloc(bytes) : nullptr;
}
void Free(void* block) {
    if (g_bound.free != nullptr) g_bound.free(block);
}
int AllocBitmap(KOVAFLTBITMAP* bitmap, int width, int height, int bits) {
    return g_bound.allocBitmap != nullptr ? g_bound.allocBitmap(bitmap, width, height, bits)
                                          : IMG_ERR_MEMORY;
}
int CreatePalette(KOVAFLTBITMAP* bitmap, const RGBQUAD* quads, int count) {
    return g_bound.createPalette != nullptr ? g_bound.createPalette(bitmap, quads, count) : 0;
}
const BYTE* GreyTable() {
    return g_bound.greyTable != nullptr ? g_bound.greyTable() : nullptr;
}
void SetCause(const char* text) {
    if (g_bound.setCause != nullptr) g_bound.setCause(text);
}
HGLOBAL DibFromBitmap(KOVABITMAP* bitmap) {
    return g_bound.dibFromBitmap != nullptr ? g_bound.dibFromBitmap(bitmap) : nullptr;
}
int FreeBitmap(KOVABITMAP* bitmap) {
    return g_bound.freeBitmap != nullptr ? g_bound.freeBitmap(bitmap) : IMG_ERR_PARAM;
}
int FaxDecode(const BYTE* data, DWORD size, int width, int height, int coding, BYTE* rows,
              DWORD stride) {
    return g_bound.faxDecode != nullptr
               ? g_bound.faxDecode(data, size, width, height, coding, rows, stride)
               : IMG_ERR_UNSUPPORTED;
}
int FaxEncode(const BYTE* rows, DWORD stride, int width, int height, int coding, BYTE** out,
              DWORD* outSize) {
    return g_bound.faxEncode != nullptr
               ? g_bound.faxEncode(rows, stride, width, height, coding, out, outSize)
               : IMG_ERR_UNSUPPORTED;
}
int LoadMemory(HGLOBAL block, KOVABITMAP* bitmap, int bits, DWORD size) {
    // The trailing arguments of the service are passed as zeros and nulls; only size is given.
    return g_bound.loadMemory != nullptr
               ? g_bound.loadMemory(block, bitmap, bits, 0, 0, nullptr, nullptr, size)
               : IMG_ERR_UNSUPPORTED;
}

} // namespace flt
