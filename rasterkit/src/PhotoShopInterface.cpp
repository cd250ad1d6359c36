// The filter plug-in host: search by the modules' resources, runs through the entry.

#include "rasterkit/PhotoShopInterface.h"

#include <algorithm>
#include <cfenv>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <vector>

#include <mfc/CDC.h>
#include <mfc/CWinThread.h>
#include <mfc/CWnd.h>
#include <pathkit/AbortHandler.h>
#include <pathkit/ConstStrDynArr.h>
#include <pathkit/Exceptions.h>
#include <pathkit/TMatrix.h>
#include <win32/findfile.h>
#include <win32/kernel.h>

#include "rasterkit/CDib.h"
#include "rasterkit/FilterAbi.h"
#include "rasterkit/TexturePaint.h"

#include "PiplReader.h"

namespace {

constexpr int maxFolderDepth = 32; // a link back up the tree ends here
// A scaled copy may hold up to 64 << 20 = 67,108,864 pixels.
constexpr long long maxScaledPixels = 64LL << 20;

// One list for the whole process, built on first use; every instance and the static Find and
// GetNoFilters share it.
ConstStrDynArr& FilterList() {
    static ConstStrDynArr list(50, 65534);
    return list;
}

void CopyText(char* out, std::size_t size, const char* text, std::size_t length) {
    // Always terminated and cut to size - 1: "abcdef" into 4 bytes gives "abc"; size must be at
    // least 1.
    length = std::min(length, size - 1);
    std::memcpy(out, text, length);
    out[length] = '\0';
}

void CopyText(char* out, std::size_t size, const char* text) {
    // A null text gives an empty field.
    CopyText(out, size, text, text ? std::strlen(text) : 0);
}

// A file name (not only the path) longer than its ".8bf", in any case.
bool EndsWith8bf(const char* path) {
    // Only the part after the last '/' or '\' counts: ".8bf" alone is refused, "x.8BF" accepted,
    // and "a.8bf/b" tested as "b".
    const char* file = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') file = p + 1;
    std::size_t n = std::strlen(file);
    return n > 4 && strcasecmp(file + n - 4, ".8bf") == 0;
}

// Text of at most limit characters from [p, end), ended by a NUL or the end.
std::string BoundedText(const unsigned char* p, const unsigned char* end, std::size_t limit) {
    std::string out;
    while (p < end && *p && out.size() < limit)
        out.push_back(char(*p++));
    return out;
}

bool ResourceBytes(HMODULE module, LPCSTR name, LPCSTR type, const unsigned char*& data,
                   DWORD& size) {
    // False when the resource is absent or cannot be locked; the bytes stay valid only while the
    // module is loaded.
    HRSRC resource = FindResourceA(module, name, type);
    if (!resource) return false;
    data = static_cast<const unsigned char*>(LockResource(LoadResource(module, resource)));
    size = SizeofResource(module, resource);
    return data != nullptr;
}

} // namespace

// What the plug-in's callbacks reach during one run. One run at a time in the process.
struct PhotoShopInterface::RunState {
    PhotoShopInterface* host = nullptr;
    AbortHandler* handler = nullptr;
    HANDLE heap = nullptr;
    FilterRecord record{};
    FilterPlatformData platform{};
    FilterHandleProcs handles{};
    bool planar = false;

    // The plug-in's callbacks receive no context, so they reach the run through this pointer; Run
    // sets it and afterwards restores the earlier value, and while it is null the callbacks do
    // nothing or fail.
    static RunState* current;

    struct HandleRecord {
        void* block;
        // The size asked for; the allocation is at least 1 byte, so a 0-byte handle still has a
        // block.
        std::int32_t mark;
    };

    static std::uint8_t Abort() {
        // With no run or no handler, the plug-in is never told to cancel.
        AbortHandler* h = current ? current->handler : nullptr;
        if (!h) return 0;
        try {
            h->CheckAbort();
        } catch (...) { // a handler may cancel by throwing; it must not cross the plug-in
            h->aborted = 1;
        }
        return h->aborted != 0;
    }
    static void Progress(std::int32_t done, std::int32_t total) {
        // Reported in percent, 50 of 200 being 25; a total of zero or less is ignored, avoiding a
        // division by it.
        if (current && current->handler && total > 0)
            current->handler->SetProgress(float(done) / float(total) * 100.0f);
    }
    static FilterHandle NewHandle(std::int32_t size) {
        if (!current || size < 0) return nullptr;
        // The record and its zeroed block both come from the run's own heap, which Run destroys at
        // the end, freeing any handle not disposed of.
        auto* record = static_cast<HandleRecord*>(HeapAlloc(current->heap, 0, sizeof(HandleRecord)));
        if (!record) return nullptr;
        record->block = HeapAlloc(current->heap, HEAP_ZERO_MEMORY, SIZE_T(size ? size : 1));
        record->mark = size;
        if (!record->block) {
            HeapFree(current->heap, 0, record);
            return nullptr;
        }
        return reinterpret_cast<FilterHandle>(record);
    }
    static void DisposeHandle(FilterHandle h) {
        if (!current || !h) return;
        auto* record = reinterpret_cast<HandleRecord*>(h);
        HeapFree(current->heap, 0, record->block);
        HeapFree(current->heap, 0, record);
    }
    static std::int32_t GetHandleSize(FilterHandle h) {
        // The recorded size, not the allocation's; this callback does not need current.
        return h ? reinterpret_cast<HandleRecord*>(h)->mark : 0;
    }
    static std::int16_t SetHandleSize(FilterHandle h, std::int32_t size) {
        if (!current || !h) return FILTER_NULL_HANDLE;
        auto* record = reinterpret_cast<HandleRecord*>(h);
        // A negative size fails with FILTER_MEMORY_FULL; on failure the old block and size are
        // kept, and grown bytes are zero-filled.
        void* grown = size < 0 ? nullptr
                               : HeapReAlloc(current->heap, HEAP_ZERO_MEMORY, record->block,
                                             SIZE_T(size ? size : 1));
        if (!grown) return FILTER_MEMORY_FULL;
        record->block = grown;
        record->mark = size;
        return FILTER_NO_ERROR;
    }
    static void* LockHandle(FilterHandle h, std::uint8_t) {
        // Blocks never move once allocated, so locking only returns the pointer, and unlocking and
        // space recovery do nothing.
        return h ? reinterpret_cast<HandleRecord*>(h)->block : nullptr;
    }
    static void UnlockHandle(FilterHandle) {}
    static void RecoverSpace(std::int32_t) {}
    static std::int16_t ColorServices(FilterColorServices* info) {
        // Selectors 0 to 3 are refused as beyond the host; any other, or a null info, is answered
        // with no error and no work.
        return info && info->selector >= 0 && info->selector <= 3 ? FILTER_HOST_INSUFFICIENT
                                                                  : FILTER_NO_ERROR;
    }
    static void HostProc(std::int16_t, std::intptr_t*) {}
    static std::int16_t DisplayPixels(const FilterPixelMap* source, const FilterRect* rect,
                                      std::int32_t row, std::int32_t column, void* context);
    static std::int16_t AdvanceState() {
        // Unlike Run's CONTINUE loop, a request made through this callback may be served by a
        // scaled copy.
        return current && current->PointAtRequest(true) ? FILTER_NO_ERROR : FILTER_BAD_PARAMETERS;
    }

    // Planes 0, 1 and 2 are red, green and blue in the plug-in's byte order; lo must not exceed
    // hi.
    bool ValidPlanes(std::int16_t lo, std::int16_t hi) const { return lo >= 0 && lo <= hi && hi < 3; }
    bool Inside(const FilterRect& r, const CDib& dib) const {
        // Right and bottom are excluded, so they may equal the width and height.
        return r.top >= 0 && r.left >= 0 && r.top <= r.bottom && r.left <= r.right &&
               r.bottom <= dib.GetHeight() && r.right <= dib.GetWidth();
    }
    static bool Empty(const FilterRect& r) { return r.top >= r.bottom || r.left >= r.right; }

    void MakePlanar(bool planarRows);
    BYTE* Address(CDib& dib, const FilterRect& r, std::int16_t lo, std::int16_t hi);
    CDib* ScaledCopy(const FilterRect& r);
    bool PointAtRequest(bool mayScale);
};

PhotoShopInterface::RunState* PhotoShopInterface::RunState::current = nullptr;

std::int16_t PhotoShopInterface::RunState::DisplayPixels(const FilterPixelMap* source,
                                                       const FilterRect* rect, std::int32_t row,
                                                       std::int32_t column, void* context) {
    // The plug-in's rows are interleaved RGB, 3 bytes a pixel, top-down; they are turned into a
    // temporary bottom-up BGR bitmap and painted on the device context whose handle is context.
    if (!source || !rect || !context || !source->baseAddr || Empty(*rect) ||
        source->colBytes != 3 || source->rowBytes <= 0)
        return FILTER_BAD_PARAMETERS;
    const FilterRect& b = source->bounds;
    if (rect->top < b.top || rect->left < b.left || rect->bottom > b.bottom ||
        rect->right > b.right)
        return FILTER_BAD_PARAMETERS;
    int w = rect->right - rect->left, h = rect->bottom - rect->top;
    CDib shown;
    if (!shown.Create(w, h, 24)) return FILTER_MEMORY_FULL;
    const BYTE* base = static_cast<const BYTE*>(source->baseAddr);
    for (int y = 0; y < h; ++y) {
        // Offsets count from the source's bounds: bounds top 10 and rect top 12 start at row 2 of
        // baseAddr.
        const BYTE* in = base + std::ptrdiff_t(rect->top - b.top + y) * source->rowBytes +
                         (rect->left - b.left) * 3;
        // Rectangle row y goes to storage row h - 1 - y, since the bitmap stores the bottom row
        // first.
        BYTE* out = shown.GetBits() + std::ptrdiff_t(h - 1 - y) * shown.GetBytesPerRow();
        for (int x = 0; x < w; ++x, in += 3, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
    CDC* dc = CDC::FromHandle(static_cast<HDC>(context));
    if (!dc) return FILTER_BAD_PARAMETERS;
    shown.Paint(dc, 0, 0, w, h, column, row, w, h, 1);
    return FILTER_NO_ERROR;
}

// Planar rows hold a row's first bytes of every pixel, then the second, then the third.
void PhotoShopInterface::RunState::MakePlanar(bool planarRows) {
    // Both pictures are rewritten row by row through one buffer, so input and output always share
    // a layout: width 2 turns RGBRGB into RRGGBB, and false turns it back. Row padding is
    // untouched.
    for (CDib* dib : {host->image, host->output}) {
        int w = dib->GetWidth();
        std::vector<BYTE> row(std::size_t(w) * 3);
        for (int y = 0; y < dib->GetHeight(); ++y) {
            BYTE* bits = dib->GetBits() + std::ptrdiff_t(y) * dib->GetBytesPerRow();
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c) {
                    if (planarRows)
                        row[std::size_t(c) * w + x] = bits[x * 3 + c];
                    else
                        row[std::size_t(x) * 3 + c] = bits[std::size_t(c) * w + x];
                }
            std::memcpy(bits, row.data(), row.size());
        }
    }
    // Run reads this to turn the rows back before taking the output and before returning the
    // picture.
    planar = planarRows;
}

BYTE* PhotoShopInterface::RunState::Address(CDib& dib, const FilterRect& r, std::int16_t lo,
                                            std::int16_t hi) {
    // Two or more planes: the rectangle's top-left pixel in interleaved rows.
    if (lo != hi) return dib.GetBits() + std::ptrdiff_t(r.top) * dib.GetBytesPerRow() + r.left * 3;
    // A single plane switches both pictures to planar rows, once per run; plane lo then starts lo
    // * width bytes into each row, so width 100, plane 1, left 10 is 110 bytes in.
    if (!planar) MakePlanar(true);
    return dib.GetBits() + std::ptrdiff_t(lo) * dib.GetWidth() +
           std::ptrdiff_t(r.top) * dib.GetBytesPerRow() + r.left;
}

// The whole image scaled onto a picture of the rectangle's size.
CDib* PhotoShopInterface::RunState::ScaledCopy(const FilterRect& r) {
    int w = r.right - r.left, h = r.bottom - r.top;
    // An empty or oversized rectangle gets no copy.
    if (w <= 0 || h <= 0 || (long long)w * h > maxScaledPixels) return nullptr;
    auto copy = std::make_unique<CDib>();
    if (!copy->Create(w, h, 24)) return nullptr;
    CDib& image = *host->image;
    floatTMatrix m;
    // Maps the whole image onto w by h: an 800 by 600 image onto 400 by 300 is scaled by 0.5 both
    // ways.
    m.Scale(float(w) / float(image.GetWidth()), float(h) / float(image.GetHeight()));
    TexturePaint(image, m, RECT{0, 0, w, h}, *copy, 2);
    // Owned by the caller, which keeps it in scaledIn or scaledOut until the next request or
    // Purge.
    return copy.release();
}

// Points inData and outData at what the record asks for; false when it asks for pixels
// outside the pictures or for planes that do not exist.
bool PhotoShopInterface::RunState::PointAtRequest(bool mayScale) {
    FilterRecord& f = record;
    CDib& image = *host->image;
    // Cleared first, so an empty rectangle leaves its pointer null and its row bytes 0.
    f.inData = f.outData = nullptr;
    f.inRowBytes = f.outRowBytes = 0;
    auto scaled = [&](const FilterRect& r) {
        int w = r.right - r.left, h = r.bottom - r.top;
        // A rectangle one row high, or of exactly the image's size, is served from the pictures
        // themselves even when scaling is allowed.
        return mayScale && !Empty(r) && h != 1 &&
               (w != image.GetWidth() || h != image.GetHeight());
    };
    for (bool input : {true, false}) {
        const FilterRect& r = input ? f.inRect : f.outRect;
        std::int16_t lo = input ? f.inLoPlane : f.outLoPlane;
        std::int16_t hi = input ? f.inHiPlane : f.outHiPlane;
        if (Empty(r)) continue;
        if (!ValidPlanes(lo, hi)) return false;
        // A reference to the host's pointer: the new copy replaces the previous request's, which
        // is deleted.
        CDib*& work = input ? host->scaledIn : host->scaledOut;
        CDib* target = input ? host->image : host->output;
        FilterRect at = r;
        if (scaled(r)) {
            delete work;
            work = ScaledCopy(r);
            if (!work) return false;
            target = work;
            // The copy is addressed from its own origin.
            at = FilterRect{0, 0, std::int16_t(r.bottom - r.top), std::int16_t(r.right - r.left)};
            if (lo == hi) return false; // planes of a scaled copy are not offered
        } else if (!Inside(r, image)) {
            return false;
        }
        // Row bytes come from the target, so a scaled copy reports its own stride.
        BYTE* address = Address(*target, at, lo, hi);
        (input ? f.inData : f.outData) = address;
        (input ? f.inRowBytes : f.outRowBytes) = target->GetBytesPerRow();
    }
    return true;
}

PhotoShopInterface::PhotoShopInterface() {
    Init();
    // Init does not touch loadedPath, so it is emptied here.
    loadedPath[0] = '\0';
}

PhotoShopInterface::~PhotoShopInterface() {
    Destroy();
}

void PhotoShopInterface::Init() {
    category[0] = name[0] = module[0] = entryPoint[0] = '\0';
    filtersFound = 0;
}

void PhotoShopInterface::Purge() {
    // Frees only what the host allocated; image is the caller's picture.
    delete scaledIn;
    delete scaledOut;
    delete output;
    scaledIn = scaledOut = output = nullptr;
}

void PhotoShopInterface::Destroy() {
    if (loaded) FreeLibrary(loaded);
    loaded = nullptr;
    loadedPath[0] = '\0';
    Purge();
    // Clears the fields and the count, so whatever Extract put there is gone afterwards.
    Init();
}

void PhotoShopInterface::Register() {
    // Room for all four fields at full length: 79 + 79 + 49 + 255 characters, three separators and
    // the NUL make 466.
    char text[80 + 80 + 50 + 256 + 4];
    std::snprintf(text, sizeof text, "%s;%s;%s;%s", category, name, entryPoint, module);
    FilterList().AppendCopy(text);
}

int PhotoShopInterface::GetNoFilters() {
    return FilterList().Filled();
}

void PhotoShopInterface::Extract(unsigned i) {
    Init();
    if (i >= unsigned(GetNoFilters())) return;
    const char* text = FilterList()[std::uint16_t(i)];
    char* fields[] = {category, name, entryPoint, module};
    const std::size_t sizes[] = {sizeof category, sizeof name, sizeof entryPoint, sizeof module};
    // For "Blur;Soft;Main;/f/a.8bf" this fills category "Blur", name "Soft", entry "Main" and
    // module "/f/a.8bf"; the module takes all remaining text, any ';' included.
    for (int f = 0; f < 4 && text; ++f) {
        const char* end = f == 3 ? text + std::strlen(text) : std::strchr(text, ';');
        if (!end) end = text + std::strlen(text);
        CopyText(fields[f], sizes[f], text, std::size_t(end - text));
        text = *end ? end + 1 : end;
    }
}

int PhotoShopInterface::Find(const char* wantedCategory, const char* wantedName) {
    std::string prefix = std::string(wantedCategory ? wantedCategory : "") + ';' +
                         (wantedName ? wantedName : "") + ';';
    // Matching "category;name;" as a prefix makes both fields exact: "Blur;Soft;" does not match
    // "Blur;Softer;".
    for (int i = 0; i < GetNoFilters(); ++i)
        if (std::strncmp(FilterList()[std::uint16_t(i)], prefix.c_str(), prefix.size()) == 0)
            return i;
    return -1;
}

void PhotoShopInterface::Collect(const char* list) {
    FilterList().Destroy();
    std::string text = list ? list : "";
    std::size_t at = 0;
    // "a;r;b;;c" searches a with subfolders, then b and c without; a pair whose folder is empty is
    // skipped.
    while (at < text.size()) {
        std::size_t folderEnd = text.find(';', at);
        std::string folder = text.substr(at, folderEnd - at);
        std::string flag;
        if (folderEnd != std::string::npos) {
            std::size_t flagEnd = text.find(';', folderEnd + 1);
            flag = text.substr(folderEnd + 1, flagEnd - folderEnd - 1);
            at = flagEnd == std::string::npos ? text.size() : flagEnd + 1;
        } else {
            at = text.size();
        }
        // "R" counts as well as "r".
        if (!folder.empty()) AddFiltersFrom(folder.c_str(), strcasecmp(flag.c_str(), "r") == 0);
    }
    ConstStrDynArr& filters = FilterList();
    // Byte-wise over the whole text; with ';' sorting below letters, "Blur;" comes before
    // "Blurry;".
    if (filters.Filled() > 1)
        std::sort(&filters[0], &filters[0] + filters.Filled(),
                  [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
}

namespace {

template <class Visit> void Walk(const std::string& folder, bool recursive, int depth,
                                 const Visit& visit) {
    std::string base = folder;
    if (base.empty() || (base.back() != '/' && base.back() != '\\')) base += '/';
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((base + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    std::vector<std::string> folders;
    do {
        std::string entry = found.cFileName;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // "." and ".." are skipped; without recursion subfolders are ignored.
            if (recursive && entry != "." && entry != "..") folders.push_back(base + entry);
        } else {
            visit(base + entry);
        }
    } while (FindNextFileA(search, &found));
    // The search is closed before descending, so only one search handle is open at a time and a
    // folder's files are visited before its subfolders.
    FindClose(search);
    // Depth 0 is the folder given, so subfolders are searched at most 32 levels down.
    if (depth < maxFolderDepth)
        for (const std::string& sub : folders)
            Walk(sub, recursive, depth + 1, visit);
}

} // namespace

void PhotoShopInterface::AddFiltersFrom(const char* folder, int recursive) {
    if (!folder) return;
    Walk(folder, recursive != 0, 0, [this](const std::string& path) {
        // Every file goes to SearchPluginsIn, which keeps only ".8bf" names.
        SearchPluginsIn(path.c_str());
    });
}

int PhotoShopInterface::SearchPluginsIn(const char* path) {
    // Unloads whatever Run kept loaded and clears the fields.
    Destroy();
    if (!path || !EndsWith8bf(path)) return 0;
    // Read as data: nothing of the module runs while it is examined.
    HMODULE m = LoadLibraryExA(path, nullptr, DONT_RESOLVE_DLL_REFERENCES);
    // Handles below 32, null included, are taken as failure.
    if (reinterpret_cast<UINT_PTR>(m) < 32) return 0;
    loaded = m;
    CopyText(loadedPath, sizeof loadedPath, path);
    filtersFound = 0;
    // These are the starting values each PIPL resource's reading receives, so they are emptied per
    // module.
    category[0] = name[0] = '\0';
    EnumResourceNamesA(m, "PIPL", EnumResNameProc, reinterpret_cast<LONG_PTR>(this));
    // PIMI resources count only for modules in which no PIPL resource yielded a filter.
    if (filtersFound == 0)
        EnumResourceNamesA(m, "PIMI", EnumResNameProc, reinterpret_cast<LONG_PTR>(this));
    // Saved because Destroy resets the count.
    int found = filtersFound;
    Destroy();
    return found;
}

BOOL PhotoShopInterface::EnumResNameProc(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR param) {
    reinterpret_cast<PhotoShopInterface*>(param)->Process(module, type, name);
    // Always TRUE, so enumeration continues through every resource of the type.
    return TRUE;
}

void PhotoShopInterface::Process(HMODULE m, LPCSTR type, LPCSTR resourceName) {
    const unsigned char* data = nullptr;
    DWORD size = 0;
    // Types given as integer identifiers are ignored.
    if (IS_INTRESOURCE(type) || !ResourceBytes(m, resourceName, type, data, size)) return;
    CopyText(module, sizeof module, loadedPath);
    if (strcasecmp(type, "PIPL") == 0) {
        PiplFields fields{category, name, ""};
        int names = ReadPipl(data, size, fields);
        CopyText(category, sizeof category, fields.category.c_str());
        CopyText(name, sizeof name, fields.name.c_str());
        CopyText(entryPoint, sizeof entryPoint, fields.entry.c_str());
        // The count grows by what ReadPipl returns, while one list entry is registered for each
        // resource that returns a non-zero count.
        filtersFound += names;
        if (names) Register();
    } else if (std::strcmp(type, "PIMI") == 0) {
        const unsigned char* described = nullptr;
        DWORD describedSize = 0;
        if (!ResourceBytes(m, resourceName, "_8BFM", described, describedSize)) return;
        // Up to 79 characters from byte 2, ending at a NUL or the resource's end; a resource of 2
        // bytes or fewer gives an empty category.
        std::string text = size > 2 ? BoundedText(data + 2, data + size, sizeof category - 1)
                                    : std::string();
        CopyText(category, sizeof category, text.c_str());
        text = describedSize > 2
                   ? BoundedText(described + 2, described + describedSize, sizeof name - 1)
                   : std::string();
        CopyText(name, sizeof name, text.c_str());
        // Identifier 5 gives "ENTRYPOINT5"; a named resource appends its name.
        if (IS_INTRESOURCE(resourceName))
            std::snprintf(entryPoint, sizeof entryPoint, "ENTRYPOINT%u",
                          unsigned(reinterpret_cast<UINT_PTR>(resourceName)));
        else
            std::snprintf(entryPoint, sizeof entryPoint, "ENTRYPOINT%s", resourceName);
        ++filtersFound;
        Register();
    }
}

int PhotoShopInterface::Run(int i, CDib& picture, int showDialog, AbortHandler* handler) {
    std::fenv_t environment;
    std::feholdexcept(&environment); // plug-ins may leave flags, traps or rounding changed
    // feholdexcept saved the environment, cleared the flags and set non-stop mode; this guard's
    // destructor restores it on every return.
    struct RestoreEnvironment {
        std::fenv_t* saved;
        ~RestoreEnvironment() { std::fesetenv(saved); }
    } restore{&environment};

    // Extract first to learn the module; a negative i becomes a large unsigned index, which
    // empties the fields, and gives -2.
    Extract(unsigned(i));
    if (i < 0 || !module[0]) return -2;
    // A module stays loaded between runs of filters from the same file.
    if (!loaded || std::strcmp(module, loadedPath) != 0) {
        Destroy(); // clears the fields: Extract again
        Extract(unsigned(i));
        // A full load: from here the module's code can run, unlike in SearchPluginsIn.
        HMODULE m = LoadLibraryA(module);
        if (reinterpret_cast<UINT_PTR>(m) < 32) return -2;
        loaded = m;
        CopyText(loadedPath, sizeof loadedPath, module);
    }
    auto entry = reinterpret_cast<FilterEntry>(
        reinterpret_cast<void*>(GetProcAddress(loaded, entryPoint)));
    if (!entry) return -3;
    // The record holds sizes as 16-bit numbers, so width and height are limited to 32767; these
    // checks follow loading, so a refusal leaves the module loaded.
    if (picture.IsEmpty() || picture.GetBitsPerPixel() != 24 || picture.GetWidth() > 32767 ||
        picture.GetHeight() > 32767)
        return -1;

    RunState state;
    state.host = this;
    state.handler = handler;
    // A private heap for the plug-in's handles, destroyed with them at the end.
    state.heap = HeapCreate(0, 8192, 0);
    if (!state.heap) return -1;
    // Saved so that current returns to its earlier value after the run.
    RunState* outer = RunState::current;
    RunState::current = &state;
    image = &picture;

    FilterRecord& f = state.record;
    f.abortProc = RunState::Abort;
    f.progressProc = RunState::Progress;
    f.displayPixels = RunState::DisplayPixels;
    state.handles = {1,
                     7,
                     RunState::NewHandle,
                     RunState::DisposeHandle,
                     RunState::GetHandleSize,
                     RunState::SetHandleSize,
                     RunState::LockHandle,
                     RunState::UnlockHandle,
                     RunState::RecoverSpace};
    f.handleProcs = &state.handles;
    f.advanceState = RunState::AdvanceState;
    f.colorServices = RunState::ColorServices;
    f.hostProc = RunState::HostProc;
    CWnd* main = AfxGetThread() ? AfxGetMainWnd() : nullptr;
    state.platform.window = main ? reinterpret_cast<std::intptr_t>(main->GetSafeHwnd()) : 0;
    f.platformData = &state.platform;
    std::memcpy(&f.hostSig, "MIB8", 4);
    f.imageMode = FILTER_MODE_RGB;
    f.planes = 3;
    // FilterPoint is vertical first, so the height goes in v.
    f.imageSize = {std::int16_t(picture.GetHeight()), std::int16_t(picture.GetWidth())};
    f.filterRect = {0, 0, std::int16_t(picture.GetHeight()), std::int16_t(picture.GetWidth())};
    // The background stays zero, since the record was value-initialised.
    f.foreground = {0xFFFF, 0xFFFF, 0xFFFF};
    long long pages = sysconf(_SC_AVPHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    // Available physical memory, 0 when sysconf fails, plus twice the picture's bits.
    f.maxSpace = (pages > 0 && pageSize > 0 ? pages * pageSize : 0) + 2LL * picture.GetTotalBytes();

    // Plug-in order: RGB bytes, rows top-down.
    auto swapAndFlip = [](CDib& dib) {
        // Its own inverse: the second call below returns the picture to BGR bottom-up order,
        // whichever bytes it then holds.
        for (int y = 0; y < dib.GetHeight(); ++y) {
            BYTE* p = dib.GetBits() + std::ptrdiff_t(y) * dib.GetBytesPerRow();
            for (int x = 0; x < dib.GetWidth(); ++x, p += 3)
                std::swap(p[0], p[2]);
        }
        dib.Flip();
    };
    swapAndFlip(picture);
    int result = -1;
    output = new CDib;
    if (output->Create(picture.GetWidth(), picture.GetHeight(), 24)) {
        // The output starts as a copy of the input in plug-in order, so pixels the plug-in does
        // not write keep their values.
        std::memcpy(output->GetBits(), picture.GetBits(), std::size_t(picture.GetTotalBytes()));
        std::intptr_t data = 0;
        std::int16_t code = FILTER_NO_ERROR;
        bool failed = false;
        // PARAMETERS is sent only when a dialog is wanted; code is reset before each call since a
        // plug-in may leave it unset.
        if (showDialog) {
            entry(FILTER_SELECTOR_PARAMETERS, &f, &data, &code);
            failed = code != FILTER_NO_ERROR;
        }
        if (!failed) {
            code = FILTER_NO_ERROR;
            entry(FILTER_SELECTOR_PREPARE, &f, &data, &code);
            failed = code != FILTER_NO_ERROR;
        }
        if (!failed) {
            code = FILTER_NO_ERROR;
            entry(FILTER_SELECTOR_START, &f, &data, &code);
            failed = code != FILTER_NO_ERROR;
            // The loop ends when both rectangles are empty; a request PointAtRequest refuses fails
            // the run, and no scaled copy is offered here.
            while (!failed && !(RunState::Empty(f.inRect) && RunState::Empty(f.outRect))) {
                if (!state.PointAtRequest(false)) {
                    failed = true;
                    break;
                }
                code = FILTER_NO_ERROR;
                entry(FILTER_SELECTOR_CONTINUE, &f, &data, &code);
                failed = code != FILTER_NO_ERROR;
            }
            code = FILTER_NO_ERROR;
            // FINISH follows every START, even after a failure; its result is not looked at.
            entry(FILTER_SELECTOR_FINISH, &f, &data, &code);
            if (!failed) {
                // MakePlanar rewrites both image and output, so it must run before ChangeToDIB
                // empties output.
                if (state.planar) state.MakePlanar(false);
                void* block = output->ChangeToDIB();
                // The picture frees its own block and takes the output's, in plug-in order until
                // swapAndFlip below.
                picture.ChangeFromDIB(block);
                result = 0;
            }
        }
        // On failure the picture is returned to interleaved rows before its byte order is
        // restored.
        if (result != 0 && state.planar) state.MakePlanar(false);
    }
    // Frees the scaled copies and output, which is already empty on success.
    Purge();
    swapAndFlip(picture);
    image = nullptr;
    RunState::current = outer;
    HeapDestroy(state.heap);
    return result;
}
