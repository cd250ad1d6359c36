#pragma once
// The type manager module (sdatm) as a test wants it for one scope: not running, or without
// its ATMEnumFonts export. Either takes effect at the next probe of the module. Also counts
// the module's ATMEnumFonts calls.

#include <cstdlib>
#include <string>

#include "win32/ModuleTesting.h"

class ScopedTypeManager {
public:
    enum Condition { NotRunning, WithoutEnumFonts };
    explicit ScopedTypeManager(Condition condition) : condition_(condition) {
        if (condition_ == NotRunning)
            setenv("SIGNDESK_TYPEMANAGER_DOWN", "1", 1);
        else
            SdSetModuleExportMissing("sdatm.dll", "ATMEnumFonts", true);
    }
    ~ScopedTypeManager() {
        if (condition_ == NotRunning)
            unsetenv("SIGNDESK_TYPEMANAGER_DOWN");
        else
            SdSetModuleExportMissing("sdatm.dll", "ATMEnumFonts", false);
    }
    ScopedTypeManager(const ScopedTypeManager&) = delete;
    ScopedTypeManager& operator=(const ScopedTypeManager&) = delete;

    // Calls of the module's ATMEnumFonts in this process so far.
    static long EnumFontsCalls() {
        const char* value = std::getenv("SIGNDESK_TYPEMANAGER_ENUM_CALLS");
        return value != nullptr ? std::strtol(value, nullptr, 10) : 0;
    }

private:
    Condition condition_;
};
