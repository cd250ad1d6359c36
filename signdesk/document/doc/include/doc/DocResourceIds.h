#pragma once
// Resource ids of the document's dialogs and texts in the program's resource module.

// Layer dialog.
#define IDD_LAYER_DIALOG 110
#define IDC_LAYER_LIST 1018
#define IDC_LAYER_SHOW_ALL 1022
#define IDC_LAYER_APPLY 2771

// Colour editor; posts its own id to the parent when the swatch is clicked.
#define IDD_COLOUR_EDITOR 333
#define IDC_CE_COMPONENT0 2600
#define IDC_CE_COMPONENT1 2601
#define IDC_CE_COMPONENT2 2602
#define IDC_CE_LABEL0 2620
#define IDC_CE_LABEL1 2621
#define IDC_CE_LABEL2 2622
#define IDC_CE_AXIS0 2640
#define IDC_CE_AXIS1 2641
#define IDC_CE_AXIS2 2642
#define IDC_CE_SWATCH 2702
#define IDC_CE_SLIDER0 2760
#define IDC_CE_SLIDER1 2761
#define IDC_CE_SLIDER2 2762
#define IDC_CE_MAP 2770
// The marker drawn on the colour map, 32 x 32.
#define IDI_CE_MARKER 340

// The document file dialog's preview pane.
#define IDD_PREVIEW_PANE 2009
#define IDC_PREVIEW_AREA 2512
#define IDC_PREVIEW_CHECK 2513

// Texts: the text path copy could not be written; the autosave prompt; the paste-special
// entries of the own format, the text paths and enhanced metafiles ("name\nhelp").
#define IDS_WRITE_COPY_FAILED 203
#define IDS_AUTOSAVING 235
// The status bar's texts while the scanner interface looks for scanners (Select Scanner), and
// while it looks for one and scans (Acquire Image).
#define IDS_LOOKING_FOR_SCANNERS 3880
#define IDS_SCANNING 3881
#define IDS_PASTE_NATIVE 207
#define IDS_PASTE_WPF 208
#define IDS_PASTE_EMF 338
// The own format's block on the clipboard cannot be read: nothing is pasted.
#define IDS_PASTE_NATIVE_UNREADABLE 3760
// An undo or redo step whose record cannot be read: the design stays as it was.
#define IDS_UNDO_STEP_UNREADABLE 3761
// A design that could not be opened or saved for an error of the path library: the file's
// name, then the reason.
#define IDS_OPEN_FAILED_REASON 3767
#define IDS_SAVE_FAILED_REASON 3768
// An autosave copy found at start: the design, the copy's time and path; the name of an
// untitled design in that text.
#define IDS_AUTOSAVE_FOUND 3750
#define IDS_AUTOSAVE_UNTITLED 3751
// A copy found at start whose design the index does not name: the file name its name stands
// for, the copy's time and path.
#define IDS_AUTOSAVE_FOUND_UNRECORDED 3755
// The index could not note the design of a copy: the copy's path, the design's.
#define IDS_AUTOSAVE_NOT_RECORDED 3756
// No autosave copy could be made: the copy's usual path, the reason.
#define IDS_AUTOSAVE_NO_COPY 3749
