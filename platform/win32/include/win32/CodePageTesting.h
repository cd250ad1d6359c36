#pragma once
// Test hooks: the process-wide ANSI code page (with its OEM partner: 850 for 1252, 852 for
// 1250, 866 for 1251, 737 for 1253, the same page for the double-byte ones, ...) and the
// user's language.

#include "win32/base.h"

// Switches the ANSI and OEM code pages; returns the ANSI code page before, or 0 (nothing
// changed) for a code page the layer does not know.
WIN32_API UINT SdSetCodePage(UINT ansiCodePage);

// The language GetUserDefaultLangID answers; 0 restores 0x0409. Returns the one before.
WIN32_API WORD SdSetUserDefaultLangID(WORD language);
