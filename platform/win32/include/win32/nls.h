#pragma once
// Code pages: the system's ANSI and OEM code pages, conversion to and from UTF-16, the
// double-byte lead-byte test and the ANSI-to-OEM mapping of names. The ANSI code page is
// 1252 (OEM 850) until a program takes the one of the user's locale (SdUseLocaleCodePage) or
// a test switches it (win32/CodePageTesting.h).

#include <string>

#include "win32/base.h"
#include "win32/kernel.h"

using WCHAR = char16_t;
using LANGID = WORD;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;

constexpr DWORD ERROR_NO_UNICODE_TRANSLATION = 1113;

constexpr UINT CP_ACP = 0;
constexpr UINT CP_OEMCP = 1;
constexpr UINT CP_UTF8 = 65001;

constexpr DWORD MB_PRECOMPOSED = 0x1;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x8;
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x400;

constexpr int SM_DBCSENABLED = 42;

WIN32_API UINT GetACP();
// The ANSI code page of a locale name ("pl_PL.UTF-8"), as the original platform gives its
// languages: Japanese 932, simplified Chinese 936, Korean 949, traditional Chinese 950,
// Central European 1250, Cyrillic 1251, Greek 1253, Turkish 1254, Hebrew 1255, Arabic 1256,
// Baltic 1257, Vietnamese 1258, Thai 874, every other 1252. The user's language goes to
// `language` when it is not null.
WIN32_API UINT SdCodePageOfLocale(const char* locale, LANGID* language);
// Makes the code page and the user's language those of the process's locale (LC_ALL, LC_CTYPE,
// LANG, as the C library resolves them: one it cannot load counts as "C"). Returns the code
// page. Programs call it once as they start.
WIN32_API UINT SdUseLocaleCodePage();
WIN32_API UINT GetOEMCP();
// A first byte of a double-byte character in the ANSI code page (never under 1252).
WIN32_API BOOL IsDBCSLeadByte(BYTE testChar);
WIN32_API BOOL IsDBCSLeadByteEx(UINT codePage, BYTE testChar);

// cbMultiByte / cchWideChar -1: the input runs to its NUL, which is converted too. A zero
// output size asks for the size needed. Failures return 0 with the last error set:
// ERROR_INVALID_PARAMETER, ERROR_INSUFFICIENT_BUFFER, ERROR_NO_UNICODE_TRANSLATION (with
// MB_ERR_INVALID_CHARS). Without that flag a byte sequence the code page does not define
// becomes U+FFFD; a character the code page cannot hold becomes the default character ('?').
WIN32_API int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int cbMultiByte,
                                  LPWSTR wideChar, int cchWideChar);
WIN32_API int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wideChar, int cchWideChar,
                                  LPSTR multiByte, int cbMultiByte, LPCSTR defaultChar,
                                  BOOL* usedDefaultChar);

// How text is shown in windows (titles, controls, menus, message boxes, DrawText): as UTF-8
// when it is well-formed UTF-8 holding at least one character beyond ASCII, as the file
// system's names on Linux are (text of an ANSI code page almost never is); else in the ANSI
// code page. Returns CP_UTF8 or CP_ACP.
WIN32_API UINT SdTextCodePage(const char* text, size_t length);
// Text as shown (SdTextCodePage decides how its bytes are read), in UTF-16 and in UTF-8: for
// what leaves for the Linux side (the display's window titles, print job names).
WIN32_API std::u16string SdTextToWide(const char* text, size_t length);
WIN32_API std::string SdTextToUtf8(const char* text, size_t length);
// The bytes of the character at `at` of text read in a code page (CP_UTF8, or CP_ACP with
// its double-byte characters): at least 1, never past the end.
WIN32_API size_t SdCharLength(UINT codePage, const char* text, size_t length, size_t at);

// ANSI to OEM code page, NUL-terminated; source and destination may be the same buffer.
// Under 932 both code pages are the same and the text is copied unchanged.
WIN32_API BOOL CharToOemA(LPCSTR source, LPSTR destination);
WIN32_API BOOL OemToCharA(LPCSTR source, LPSTR destination);

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CXFIXEDFRAME = SM_CXDLGFRAME;
constexpr int SM_CYFIXEDFRAME = SM_CYDLGFRAME;
constexpr int SM_CYVTHUMB = 9;
constexpr int SM_CXHTHUMB = 10;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXCURSOR = 13;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXFULLSCREEN = 16;
constexpr int SM_CYFULLSCREEN = 17;
constexpr int SM_MOUSEPRESENT = 19;
constexpr int SM_CYVSCROLL = 20;
constexpr int SM_CXHSCROLL = 21;
constexpr int SM_CXMIN = 28;
constexpr int SM_CYMIN = 29;
constexpr int SM_CXSIZE = 30;
constexpr int SM_CYSIZE = 31;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXSIZEFRAME = SM_CXFRAME;
constexpr int SM_CYSIZEFRAME = SM_CYFRAME;
constexpr int SM_CXMINTRACK = 34;
constexpr int SM_CYMINTRACK = 35;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_CXICONSPACING = 38;
constexpr int SM_CYICONSPACING = 39;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;
constexpr int SM_CYSMCAPTION = 51;
constexpr int SM_CXSMSIZE = 52;
constexpr int SM_CYSMSIZE = 53;
constexpr int SM_CXMENUSIZE = 54;
constexpr int SM_CYMENUSIZE = 55;
constexpr int SM_CXMENUCHECK = 71;
constexpr int SM_CYMENUCHECK = 72;
constexpr int SM_CXFOCUSBORDER = 83;
constexpr int SM_CYFOCUSBORDER = 84;

// The classic metrics: the screen of the screen record (win32/Screen.h), 1-pixel borders, 2-pixel
// edges, 3-pixel dialog frames and 4-pixel sizing frames; scroll bars, their arrows and
// thumbs 16 pixels; captions 19 (small 15) with 18 x 18 buttons (small 12 x 14); menu bar
// lines 19 with 13 x 13 check marks; 32-pixel icons and cursors, 16-pixel small icons; a
// 4 x 4 double-click square. SM_CXFULLSCREEN / SM_CYFULLSCREEN: the work area less a caption.
// SM_DBCSENABLED: nonzero while the ANSI code page is a double-byte one. Other metrics: 0.
WIN32_API int GetSystemMetrics(int index);

// The user's language: that of the locale the program took (SdUseLocaleCodePage), 0x0409
// (English, United States) before, unless a test chose another (win32/CodePageTesting.h).
WIN32_API LANGID GetUserDefaultLangID();

// Paths: the file functions (CreateFileA, FindFirstFileA, ...) take and give the file
// system's own bytes (UTF-8 on Linux), so that a file of any name opens and is saved under
// that name. ANSI text becomes part of a path only where a name is made from text (a font's
// name, a job's name): SdAnsiPathToNative converts it.
//
// A path as a Linux file name: its bytes as they are, '\' turned into '/'.
WIN32_API std::string SdFilePathToNative(const char* path);
// ANSI text (a name made from text) as a Linux file name: in UTF-8, '\' turned into '/'.
// ASCII comes back unchanged.
WIN32_API std::string SdAnsiPathToNative(const char* ansiPath);
// The longest head of a UTF-8 name within `bytes` bytes that splits no letter (bytes that are
// no UTF-8 are cut anywhere): for names that must fit a directory entry.
WIN32_API std::string SdCutUtf8(const std::string& text, size_t bytes);
// A Linux file name (UTF-8) in the ANSI code page; false when it holds a character the code
// page cannot represent.
WIN32_API bool SdNativeNameToAnsi(const std::string& native, std::string& ansi);
