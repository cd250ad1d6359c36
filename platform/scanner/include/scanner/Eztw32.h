#pragma once
// The scanner interface "EZTW32.dll" (EZTW32.so), its entries served by ordinal:
//   38 EzSelectImageSource(HWND owner) -> int: the device chooser; 1 when one was chosen (kept
//      for the process's run), 0 when cancelled or no device is there.
//   44 EzSetHideUI(int hide): 0 shows the acquire dialog (mode, resolution) before a scan.
//   35 EzIsAvailable() -> int: 1 when scanning is possible at all.
//   2  EzAcquireNative(HWND owner, int) -> HGLOBAL: one scan of the kept device (else the
//      first found) as a packed bitmap in movable global memory; null when cancelled, failed
//      or refused. With no device at all the user is told so (NoScannerText) and it is null.
//   46 EzUnloadSourceManager(): ends the session; the chosen device stays chosen.
// Tests reach the device's other options through SdScannerSetOption, the calls made through
// SdScannerCalls and the moment of each search through SdScannerSetSearchHook, exported by
// name.

#include <win32/base.h>

namespace ScannerIds {
constexpr WORD Acquire = 2, IsAvailable = 35, SelectSource = 38, SetHideUI = 44, Unload = 46;
// The dialogs' captions.
constexpr const char* ChooserCaption = "Select Scanner";
constexpr const char* AcquireCaption = "Scan";
// What the user is told when no device is there: by the acquire entry in a message box, by
// the chooser in place of its list's label.
constexpr const char* NoScannerText =
    "No scanner was found. Connect a scanner, switch it on and try again.";
constexpr const char* ScannersLabel = "&Scanners:";
} // namespace ScannerIds

using EzSelectImageSourceFn = int (*)(HWND owner);
using EzSetHideUIFn = void (*)(int hide);
using EzIsAvailableFn = int (*)();
using EzAcquireNativeFn = HGLOBAL (*)(HWND owner, int pixelTypes);
using EzUnloadSourceManagerFn = void (*)();
// Test hook: the option set by name ("yes"/"no" for switches) before each scan, the scan mode
// first; a null name forgets the options, the chosen device and the dialog's last choices.
using SdScannerSetOptionFn = void (*)(const char* name, const char* value);
#define SD_SCANNER_SET_OPTION "SdScannerSetOption"
// Test hook: the ordinals called since the options were last forgotten, each followed by ','.
using SdScannerCallsFn = const char* (*)();
#define SD_SCANNER_CALLS "SdScannerCalls"
// Test hook: a function called each time the interface looks for devices, just before it
// asks SANE (what the program shows meanwhile can be looked at); null for none.
using SdScannerSetSearchHookFn = void (*)(void (*hook)());
#define SD_SCANNER_SET_SEARCH_HOOK "SdScannerSetSearchHook"
