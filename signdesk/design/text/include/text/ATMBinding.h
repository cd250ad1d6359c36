#pragma once
// The binding to the type manager (the module "sdatm" in the program folder): its entry
// points bound by name, the running flag decided once at start-up, and the enumeration.

#include "win32/wingdi.h"

// Answers 0 to stop the enumeration, nonzero to go on.
using ATMFontEnumProc = int (*)(const LOGFONTA* logFont, const char* name, LPARAM context);

// Binds the entry points and asks ATMIsUp; the running flag is set when both succeed, else
// the binding is released and the flag stays clear. Runs once: later calls change nothing.
void ATMStartup();
// Releases the binding and clears the flag; the next ATMStartup probes again.
void ATMShutdown();
bool ATMIsRunning();

// The enumeration results besides the type manager's own.
constexpr int ATM_NOT_RUNNING = -6;
constexpr int ATM_ENUM_NOT_BOUND = -5;
constexpr int ATM_NO_CALLBACK = -4;

// 0 or the type manager's own result when it was called; ATM_NOT_RUNNING, ATM_ENUM_NOT_BOUND
// or ATM_NO_CALLBACK when it was not.
int CallATMEnumFonts(int mode, ATMFontEnumProc proc, LPARAM context);

// Found: the LOGFONT of the first font enumerated under exactly that name.
bool FindATMLogFont(const char* name, LOGFONTA& logFont);
