// The type manager's entry points. Only ATMIsUp and ATMEnumFonts do anything; the rest
// answer ATM_FAILED whatever they are given.

#include <cstdlib>
#include <string>

#include "fontface/FontFaces.h"
#include "win32/gdifont.h"

#define ATM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int ATM_NOERR = 0;
constexpr int ATM_FAILED = -1;
constexpr int ATM_BADMODE = -2;
// The only enumeration mode: every font, with its LOGFONT and PostScript name.
constexpr int ATM_ENUM_LOGFONT = 4;

using ATMFontEnumProc = int (*)(const LOGFONTA* logFont, const char* name, LPARAM context);

// Test switches, set through the environment so that they reach a module loaded later.
bool testSwitch(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != 0 && *value != '0';
}

void countEnumCall() {
    const char* value = std::getenv("SIGNDESK_TYPEMANAGER_ENUM_CALLS");
    long calls = value != nullptr ? std::strtol(value, nullptr, 10) : 0;
    setenv("SIGNDESK_TYPEMANAGER_ENUM_CALLS", std::to_string(calls + 1).c_str(), 1);
}

} // namespace

ATM_EXPORT int ATMIsUp() {
    return testSwitch("SIGNDESK_TYPEMANAGER_DOWN") ? 0 : 1;
}

// Hands each Type 1 face to the callback until it answers 0. The LOGFONT asks for the
// PostScript outlines, so a font created from it draws this face, not a twin of it.
ATM_EXPORT int ATMEnumFonts(int mode, ATMFontEnumProc proc, LPARAM context) {
    countEnumCall();
    if (mode != ATM_ENUM_LOGFONT || proc == nullptr) return ATM_BADMODE;
    for (const fontface::Face& face : fontface::ListType1Faces()) {
        if (face.postScriptName.empty()) continue;
        LOGFONTA lf = face.elf.elfLogFont;
        lf.lfOutPrecision = OUT_PS_ONLY_PRECIS;
        if (proc(&lf, face.postScriptName.c_str(), context) == 0) break;
    }
    return ATM_NOERR;
}

#define ATM_UNSUPPORTED(name)                                                                      \
    ATM_EXPORT int name() {                                                                        \
        return ATM_FAILED;                                                                         \
    }
ATM_UNSUPPORTED(ATMAddFont)
ATM_UNSUPPORTED(ATMBBoxBaseXYShowText)
ATM_UNSUPPORTED(ATMBeginFontChange)
ATM_UNSUPPORTED(ATMForceFontChange)
ATM_UNSUPPORTED(ATMEndFontChange)
ATM_UNSUPPORTED(ATMEnumMMFonts)
ATM_UNSUPPORTED(ATMFontAvailable)
ATM_UNSUPPORTED(ATMFontSelected)
ATM_UNSUPPORTED(ATMGetBuildStr)
ATM_UNSUPPORTED(ATMGetFontBBox)
ATM_UNSUPPORTED(ATMGetFontPaths)
ATM_UNSUPPORTED(ATMGetMenuName)
ATM_UNSUPPORTED(ATMGetOutline)
ATM_UNSUPPORTED(ATMGetPostScriptName)
ATM_UNSUPPORTED(ATMGetVersion)
ATM_UNSUPPORTED(ATMMakePFM)
ATM_UNSUPPORTED(ATMMakePSS)
ATM_UNSUPPORTED(ATMRemoveFont)
ATM_UNSUPPORTED(ATMSelectObject)
ATM_UNSUPPORTED(ATMSetFlags)
ATM_UNSUPPORTED(ATMXYShowText)
