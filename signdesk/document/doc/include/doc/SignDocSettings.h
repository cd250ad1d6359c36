#pragma once
// The application settings the document reads: part of the program's settings, which the
// application reads from the profile at start-up and writes back at exit, handed to every
// document by the template that makes it.

#include <mfc/CString.h>
#include <model/ViewColors.h>
#include <win32/base.h>

struct SignDocSettings {
    // Document folder: File Open starts there; open and save of a .wtp move it.
    CString WMPPath;
    // Text path copy on Save.
    CString SpoolDirectory;
    CString Plotman;
    int AutoCut = 1;
    int ClippathOnly = 0;
    // Autosave interval, minutes (0: off).
    int AutoSave = 5;
    // Documents are saved with a preview picture while set (never stored).
    BOOL ShowFilePreview = TRUE;
    int Detail = 2;
    // Kept for the program run, never stored: the cells across and down in which the
    // distortions warp bitmaps, 2 to 20; the distortion tools' field sets it.
    int DistortionRasterStep = 10;
    COLORREF SelectionColor = 0xFF0000;
    // The outline view's line and curve colours and the trace background.
    ViewColors Colors;
    BOOL SnapToObject = TRUE;
    BOOL SnapToCorners = TRUE;
    BOOL SnapToGuideLines = TRUE;
    // Clipboard formats offered on Copy.
    BOOL EnableWPF = TRUE;
    BOOL EnableWMF = FALSE;
    BOOL EnableEMF = TRUE;
    BOOL EnableDIB = TRUE;
    int DPI = 150;
    // The copied bitmap's depth: 0..3 for 1, 4, 8 or 24 bits.
    int ColourDepth = 2;
};
