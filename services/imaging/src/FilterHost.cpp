// The file library's host of the raster filter modules.
#include "FilterHost.h"

#include <win32/module.h>
#include <win32/resource.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "Bitmap.h"
#include "Limits.h"

namespace imaging {
namespace {

// Hosts external filter modules named "imgflt-" plus a name from kModules, for formats the
// toolkit's own readers do not handle. Each use loads a module afresh through Module and unloads
// it when that object goes out of scope. Recognise opens the file through the KovaFlt services and
// asks each module's entry 100 in turn until one describes it. FilterLoad and FilterSave then load
// the chosen module again and call its entry 101 or 102. Rows reach the host through the TakeRows
// callback, which builds a Picture inside a Collector. g_cause holds the reason for the last
// failure, is cleared as each of FilterInfo, FilterLoad and FilterSave starts, and is read through
// KovaFilterCause.
struct ModuleName {
    const char* name;
    const char* extension;    // the files that need it
    const char* libraries[2]; // the toolkit libraries it binds besides the kernel
};
// Recognition order.
constexpr ModuleName kModules[] = {{"lma", "cmp", {}},
                                   {"wpg", "wpg", {}},
                                   {"cals", "cal", {KOVA_FAX_MODULE}},
                                   {"ras", "ras", {}},
                                   {"wfx", "fxs", {KOVA_FAX_MODULE}},
                                   {"avi", "avi", {KOVA_FILE_MODULE}}};

// KovaFilterCause returns this string's c_str, which stays valid only until the next assignment.
std::string g_cause;
std::string g_folder; // empty: the program folder

// A filter module with the toolkit libraries it binds by ordinal: without one of them the
// module cannot run, as a library whose imports are missing does not load.
class Module {
public:
    // Loads the module from g_folder, then probes the kernel library and up to two listed
    // libraries by loading each and freeing it at once. The first one that fails is recorded and
    // makes Loaded false, but a module handle that did load is still held until destruction.
    explicit Module(const ModuleName& module) : m_name(std::string("imgflt-") + module.name) {
        const std::string file = g_folder.empty() ? m_name : g_folder + "/" + m_name;
        m_handle = LoadLibraryA(file.c_str());
        if (m_handle == nullptr) {
            m_missing = m_name;
            return;
        }
        // An empty brace list in kModules leaves both library slots null, and null slots are
        // skipped below.
        const char* needed[] = {KOVA_KERNEL_MODULE, module.libraries[0], module.libraries[1]};
        for (const char* library : needed) {
            if (library == nullptr) continue;
            HMODULE handle = LoadLibraryA(library);
            if (handle == nullptr) {
                m_missing = library;
                break;
            }
            FreeLibrary(handle);
        }
    }
    ~Module() {
        if (m_handle != nullptr) FreeLibrary(m_handle);
    }
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    bool Loaded() const { return m_missing.empty(); }
    // The ordinal is cut to a WORD and passed as a resource-style integer name; nothing is looked
    // up when a load or probe failed.
    FARPROC Entry(int ordinal) const {
        return !Loaded() ? nullptr : GetProcAddress(m_handle, MAKEINTRESOURCEA(WORD(ordinal)));
    }
    // Only meaningful when Loaded is false; otherwise it reads just ".so is missing".
    std::string Missing() const { return m_missing + ".so is missing"; }

private:
    std::string m_name;
    std::string m_missing; // the module or library that did not load
    HMODULE m_handle = nullptr;
};

// Returns the text after the last dot, lowercased for ASCII letters only. A dot that sits before
// the last slash belongs to a folder, so "/x.y/IMG.CAL" gives "cal" while "/x.y/file" gives an
// empty string.
std::string Extension(const char* path) {
    const char* dot = std::strrchr(path, '.');
    const char* slash = std::strrchr(path, '/');
    if (dot == nullptr || (slash != nullptr && dot < slash)) return {};
    std::string e(dot + 1);
    for (char& c : e)
        c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return e;
}

// Finds the module that answers for the file: its index, or -1 with the cause and *code set
// (the refusal of the module of the file's extension, else IMG_ERR_FORMAT).
int Recognise(const char* path, KOVAFLTINFO& info, int* code) {
    *code = IMG_ERR_FORMAT;
    // The file is opened once and shared by every module tried; an open failure ends the search
    // with IMG_ERR_OPEN.
    const int file = KovaFltOpen(path, 0, 0);
    if (file < 0) {
        g_cause = "cannot open the file";
        *code = IMG_ERR_OPEN;
        return -1;
    }
    const std::string ext = Extension(path);
    std::string missing;
    int found = -1;
    // The search stops at the first module that succeeds; the Module object built in each pass is
    // destroyed at the end of that pass, which unloads it.
    for (int i = 0; i < int(std::size(kModules)) && found < 0; ++i) {
        Module module(kModules[i]);
        if (!module.Loaded()) {
            // A module that will not load matters to the cause only when it is the one for the
            // file's extension.
            if (ext == kModules[i].extension) missing = module.Missing();
            continue;
        }
        auto fltInfo =
            reinterpret_cast<KovaFltInfo>(reinterpret_cast<void (*)()>(module.Entry(100)));
        if (fltInfo == nullptr) continue;
        // info is cleared before each module, so fields left by a module that refused do not reach
        // the next one.
        std::memset(&info, 0, sizeof info);
        KOVAFLTINFOREQUEST request{file, &info};
        // Each module gets the file rewound to its start; a failed rewind ends the whole search
        // with nothing found.
        if (KovaFltSeek(file, 0, 0) != 0) break;
        const int r = fltInfo(&request);
        if (r == IMG_SUCCESS) {
            found = i;
        } else if (r < 0 && *code == IMG_ERR_FORMAT && ext == kModules[i].extension) {
            *code = r;
            // Only the first negative refusal from the extension's own module is kept. For
            // example, a .wpg file refused with -5 gives code -5 and the cause "imgflt-wpg.so
            // refused the file (-5)". Positive results other than success leave IMG_ERR_FORMAT.
            missing = std::string("imgflt-") + kModules[i].name + ".so refused the file (" +
                      std::to_string(r) + ")";
        }
    }
    KovaFltClose(file);
    // g_cause is set only when nothing was found; after a success it keeps whatever it held
    // before.
    if (found < 0) g_cause = missing.empty() ? "no filter module reads the file" : missing;
    return found;
}

// Collects the module's rows into a picture.
struct Collector {
    // created stays false until the first batch of rows; xDpi and yDpi are filled before the load
    // starts.
    Picture picture;
    bool created = false;
    int xDpi = 0, yDpi = 0;
};

// The first batch creates the picture and its table: palette entries up to colorsUsed are copied,
// or with no palette a grey ramp is built. A 4-bit ramp is i*255/15, which gives 0, 17, ... 255,
// while entries past a partial palette are left as they were. Later batches must match the first
// in size and depth. perspective 2 keeps row order; any other value stores row y at height-1-y.
// 24-bit rows with colorOrder 1 have the first and third byte of each pixel swapped.
int TakeRows(void* user, KOVAFLTBITMAP* b, const BYTE* rows, int flags, int first, int count, int) {
    auto* c = static_cast<Collector*>(user);
    if (b == nullptr || !b->allocated || rows == nullptr || (flags & 3) != 3) return IMG_ERR_PARAM;
    if (!c->created) {
        if (const int r = c->picture.Create(b->width, b->height, b->bitsPerPixel); r != IMG_SUCCESS)
            return r;
        const int entries = TableEntries(b->bitsPerPixel);
        RGBQUAD* table = c->picture.Table();
        for (int i = 0; i < entries; ++i) {
            if (i < b->colorsUsed) {
                table[i] = b->palette[i];
            } else if (b->colorsUsed == 0) {
                const BYTE v = BYTE(i * 255 / (entries - 1));
                table[i] = RGBQUAD{v, v, v, 0};
            }
        }
        c->picture.SetResolution(c->xDpi, c->yDpi);
        c->created = true;
    }
    if (b->width != c->picture.Width() || b->height != c->picture.Height() ||
        b->bitsPerPixel != c->picture.Bits())
        return IMG_ERR_PARAM;
    // Written as first > height - count so that first + count cannot overflow; with height 100,
    // first 90 and count 20, 90 > 80 is refused.
    if (first < 0 || count < 0 || first > b->height - count) return IMG_ERR_PARAM;
    const SIZE_T stride = c->picture.StrideBytes();
    for (int i = 0; i < count; ++i) {
        const int y = first + i;
        BYTE* row = c->picture.Row(b->perspective == 2 ? y : b->height - 1 - y);
        // The source rows are packed one after another at the picture's own stride.
        std::memcpy(row, rows + stride * SIZE_T(i), stride);
        if (b->bitsPerPixel == 24 && b->colorOrder == 1)
            for (int x = 0; x < b->width; ++x)
                std::swap(row[3 * x], row[3 * x + 2]);
    }
    return 1;
}

} // namespace

void SetFilterCause(const char* text) {
    g_cause = text;
}

// On failure the code is IMG_ERR_OPEN, the refusal of the extension's module, or IMG_ERR_FORMAT.
int FilterInfo(const char* path, KOVAFLTINFO& info) {
    g_cause.clear();
    int code;
    return Recognise(path, info, &code) < 0 ? code : IMG_SUCCESS;
}

// Recognises the file, then loads the winning module again and calls its entry 101. A cause the
// module set during the load is kept; a failure result of 0 is reported as IMG_ERR_DAMAGED.
int FilterLoad(const char* path, KOVABITMAP* bitmap, int page) {
    g_cause.clear();
    KOVAFLTINFO info;
    int code;
    const int index = Recognise(path, info, &code);
    if (index < 0) return code;
    Module module(kModules[index]);
    auto fltLoad = reinterpret_cast<KovaFltLoad>(reinterpret_cast<void (*)()>(module.Entry(101)));
    if (fltLoad == nullptr) {
        g_cause = "the module has no load entry";
        return IMG_ERR_FORMAT;
    }
    Collector collector;
    collector.xDpi = info.xResolution;
    collector.yDpi = info.yResolution;
    KOVAFLTBITMAP target{};
    KOVAFLTLOADREQUEST request{path, &target, 65536, TakeRows, &collector, page};
    const int r = fltLoad(&request);
    if (r != IMG_SUCCESS) {
        if (g_cause.empty()) g_cause = "the module refused the file";
        return r == 0 ? IMG_ERR_DAMAGED : r;
    }
    // A load that succeeds without sending any row is treated as a damaged file.
    if (!collector.created) {
        g_cause = "the module delivered no rows";
        return IMG_ERR_DAMAGED;
    }
    return Install(bitmap, collector.picture);
}

// Exactly these five codes go to FilterSave; every other format is encoded by the toolkit.
bool FilterSaves(int format) {
    return format == IMG_CALS || format == IMG_WPG || format == IMG_SUN || format == IMG_WFX_G3 ||
           format == IMG_WFX_G4;
}

// Any format other than CALS, WPG or SUN maps to "wfx". All four names appear in kModules, so
// find_if always lands on an entry.
int FilterSave(const char* path, KOVABITMAP* bitmap, int format, int bits, int quality) {
    g_cause.clear();
    const char* name = format == IMG_CALS  ? "cals"
                       : format == IMG_WPG ? "wpg"
                       : format == IMG_SUN ? "ras"
                                           : "wfx";
    const ModuleName* saver =
        std::find_if(std::begin(kModules), std::end(kModules),
                     [&](const ModuleName& m) { return std::strcmp(m.name, name) == 0; });
    Module module(*saver);
    if (!module.Loaded()) {
        g_cause = module.Missing();
        return IMG_ERR_UNSUPPORTED;
    }
    auto fltSave = reinterpret_cast<KovaFltSave>(reinterpret_cast<void (*)()>(module.Entry(102)));
    if (fltSave == nullptr) {
        g_cause = "the module does not save";
        return IMG_ERR_UNSUPPORTED;
    }
    // The module writes the picture's own depth; other depths are made here. The fax module
    // reduces to 1 bit itself.
    if (bits == 16) bits = 24;
    // The fax formats always pass the picture's own depth, because the module makes 1 bit itself.
    if (format == IMG_WFX_G3 || format == IMG_WFX_G4) bits = 0;
    // Only a different depth among 1, 4, 8 and 24 is converted first, so bits 16, already made 24,
    // turns an 8-bit picture into a 24-bit copy. Any other value saves at the picture's own depth.
    if (bits != 0 && bits != bitmap->bitsPerPixel &&
        (bits == 1 || bits == 4 || bits == 8 || bits == 24)) {
        Picture converted;
        int r;
        {
            PictureView view(bitmap->dib);
            if (!view.Valid()) return IMG_ERR_PARAM;
            r = ConvertDepth(view, bits, converted);
        }
        if (r != IMG_SUCCESS) return r;
        // A temporary bitmap holds the converted copy for the module and is freed whatever the
        // module returns.
        KOVABITMAP copy{};
        KovaInitBitmap(&copy, 1, 1, 1);
        if ((r = Install(&copy, converted)) != IMG_SUCCESS) return r;
        KOVAFLTSAVEREQUEST request{path, &copy, format, bits, quality};
        r = fltSave(&request);
        KovaFreeBitmap(&copy);
        return r;
    }
    // Without conversion the module gets the caller's bitmap and its own depth.
    KOVAFLTSAVEREQUEST request{path, bitmap, format, bitmap->bitsPerPixel, quality};
    return fltSave(&request);
}

} // namespace imaging

// Modules set the cause through this; null clears it.
void KovaFltSetCause(const char* text) {
    imaging::g_cause = text != nullptr ? text : "";
}

const char* KovaFilterCause() {
    return imaging::g_cause.c_str();
}

// Null or empty sends module lookups back to the program folder, and the change applies from the
// next Module built.
void KovaTestingFilterFolder(const char* folder) {
    imaging::g_folder = folder != nullptr ? folder : "";
}
