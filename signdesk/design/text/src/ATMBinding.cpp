/*
 * Binds the optional font-manager library at run time and looks up its fonts. ATMStartup loads the
 * library once per process, resolves each entry point by name and keeps the binding only when
 * ATMIsUp reports nonzero. CallATMEnumFonts and FindATMLogFont then work through that shared
 * Binding. ATMShutdown, which is also registered for program exit, frees the library and clears
 * the binding.
 */
#include "text/ATMBinding.h"

#include <cstdlib>
#include <cstring>

#include "text/FontRegistry.h"
#include "win32/module.h"

namespace {

// The entry points in the order they are bound; only ATMIsUp and ATMEnumFonts are called.
constexpr const char* EntryNames[] = {"ATMIsUp",
                                      "ATMAddFont",
                                      "ATMBBoxBaseXYShowText",
                                      "ATMBeginFontChange",
                                      "ATMForceFontChange",
                                      "ATMEndFontChange",
                                      "ATMEnumFonts",
                                      "ATMEnumMMFonts",
                                      "ATMFontAvailable",
                                      "ATMFontSelected",
                                      "ATMGetBuildStr",
                                      "ATMGetFontBBox",
                                      "ATMGetFontPaths",
                                      "ATMGetMenuName",
                                      "ATMGetOutline",
                                      "ATMGetPostScriptName",
                                      "ATMGetVersion",
                                      "ATMMakePFM",
                                      "ATMMakePSS",
                                      "ATMRemoveFont",
                                      "ATMSelectObject",
                                      "ATMSetFlags",
                                      "ATMXYShowText"};
// The two indexes below must match positions in this list: ATMIsUp is at 0 and ATMEnumFonts at 6.
constexpr int EntryCount = sizeof EntryNames / sizeof EntryNames[0];
constexpr int IsUpEntry = 0;
constexpr int EnumFontsEntry = 6;
constexpr int EnumAllFonts = 4;

using ATMIsUpProc = int (*)();
using ATMEnumFontsProc = int (*)(int mode, ATMFontEnumProc proc, LPARAM context);

// An entry point as the type it is called with.
template <class F> F entry(FARPROC proc) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(proc));
}

struct Binding {
    HMODULE module = nullptr;
    FARPROC entries[EntryCount] = {};
    // probed stops a second load attempt, whether the first one succeeded or failed; running is
    // set only once ATMIsUp has answered nonzero.
    bool probed = false;
    bool running = false;
};

Binding& binding() {
    static Binding b;
    return b;
}

void release(Binding& b) {
    if (b.module != nullptr) FreeLibrary(b.module);
    // Resetting the whole record also clears probed, so a later ATMStartup after ATMShutdown
    // probes the library again.
    b = Binding{};
}

struct Lookup {
    const char* name;
    std::size_t length;
    LOGFONTA* logFont;
    bool found = false;
};

// Comparing length + 1 bytes includes the wanted name's NUL, so "Arial" does not match "Arial
// Black". A matching record is copied out and returns 0; any other returns 1.
int matchName(const LOGFONTA* lf, const char* name, LPARAM context) {
    auto* lookup = reinterpret_cast<Lookup*>(context);
    // Reads no more of the enumerated name than the wanted one and its end: a name without
    // its NUL is compared safely.
    if (lf == nullptr || name == nullptr ||
        std::strncmp(name, lookup->name, lookup->length + 1) != 0)
        return 1;
    *lookup->logFont = *lf;
    lookup->found = true;
    return 0;
}

} // namespace

void ATMStartup() {
    Binding& b = binding();
    if (b.probed) return;
    b.probed = true;
    HMODULE module = LoadLibraryA("sdatm.dll");
    // A null handle, or any value up to 32, counts as a failed load; probed stays set, so no retry
    // follows.
    if (reinterpret_cast<UINT_PTR>(module) <= 32) return;
    b.module = module;
    for (int i = 0; i < EntryCount; ++i)
        b.entries[i] = GetProcAddress(module, EntryNames[i]);
    auto isUp = entry<ATMIsUpProc>(b.entries[IsUpEntry]);
    if (isUp == nullptr || isUp() == 0) {
        release(b);
        // release cleared probed; setting it again keeps a library that is present but not up from
        // being reloaded on each call.
        b.probed = true;
        return;
    }
    b.running = true;
    // Released again when the program ends.
    static const bool releasedAtExit = std::atexit(ATMShutdown) == 0;
    (void)releasedAtExit;
}

void ATMShutdown() {
    release(binding());
}

bool ATMIsRunning() {
    return binding().running;
}

int CallATMEnumFonts(int mode, ATMFontEnumProc proc, LPARAM context) {
    const Binding& b = binding();
    if (!b.running) return ATM_NOT_RUNNING;
    auto enumFonts = entry<ATMEnumFontsProc>(b.entries[EnumFontsEntry]);
    if (enumFonts == nullptr) return ATM_ENUM_NOT_BOUND;
    if (proc == nullptr) return ATM_NO_CALLBACK;
    return enumFonts(mode, proc, context);
}

bool FindATMLogFont(const char* name, LOGFONTA& logFont) {
    if (name == nullptr || !ATMIsRunning()) return false;
    Lookup lookup{name, std::strlen(name), &logFont};
    CallATMEnumFonts(EnumAllFonts, matchName, reinterpret_cast<LPARAM>(&lookup));
    return lookup.found;
}

int FindATMFont(const char* name) {
    LOGFONTA lf{};
    return FindATMLogFont(name, lf) ? 0 : -1;
}
