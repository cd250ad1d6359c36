#pragma once
// The application settings the document reads: one record for the program, filled from the
// profile at start-up and written back at exit.

#include <mfc/CString.h>
#include <win32/base.h>

struct SignDocSettings {
    // Document folder: File Open starts there; open and save of a .wtp move it.
    static inline CString WMPPath;
    // Text path copy on Save.
    static inline CString SpoolDirectory;
    static inline CString Plotman;
    static inline int AutoCut = 1;
    static inline int ClippathOnly = 0;
    // Autosave interval, minutes (0: off).
    static inline int AutoSave = 5;
    // Documents are saved with a preview picture while set.
    static inline BOOL ShowFilePreview = TRUE;
    static inline int Detail = 2;
    static inline COLORREF SelectionColor = 0xFF0000;
    static inline BOOL SnapToObject = TRUE;
    static inline BOOL SnapToCorners = TRUE;
    static inline BOOL SnapToGuideLines = TRUE;
    // Clipboard formats offered on Copy.
    static inline BOOL EnableWPF = TRUE;
    static inline BOOL EnableWMF = FALSE;
    static inline BOOL EnableEMF = TRUE;
    static inline BOOL EnableDIB = TRUE;
    static inline int DPI = 150;
    // The copied bitmap's depth: 0..3 for 1, 4, 8 or 24 bits.
    static inline int ColourDepth = 2;

    // Reads every key from section "Settings" (defaults where a key is missing).
    static void Load();
    // Writes every key back.
    static void Save();
    // Every value back to its default.
    static void Reset();
};
