#pragma once
// Runs one scope under a locale as a program takes it at its start (LC_ALL, then the locale's
// ANSI code page and language); LC_ALL, the code page and the language are put back after.

#include <stdlib.h>

#include <optional>
#include <string>

#include "win32/CodePageTesting.h"
#include "win32/nls.h"

class ScopedLocale {
public:
    explicit ScopedLocale(const char* locale) : codePageBefore_(GetACP()) {
        if (const char* before = getenv("LC_ALL")) lcAllBefore_ = before;
        setenv("LC_ALL", locale, 1);
        taken_ = SdUseLocaleCodePage();
    }
    ~ScopedLocale() {
        if (lcAllBefore_)
            setenv("LC_ALL", lcAllBefore_->c_str(), 1);
        else
            unsetenv("LC_ALL");
        SdSetCodePage(codePageBefore_);
        SdSetUserDefaultLangID(0);
    }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

    // The code page taken (1252 for a locale that is not installed, as for "C").
    UINT CodePage() const { return taken_; }

private:
    std::optional<std::string> lcAllBefore_;
    UINT codePageBefore_;
    UINT taken_ = 0;
};
