#pragma once
// Resource ids of the image filter plug-ins (signdesk/res/filters.rcx).

// The plug-in folders dialog: the folder list (a check-list box, checked = with
// subfolders), Add and Remove.
#define IDD_PLUGIN_DIRS 352
#define IDC_PLUGIN_DIR_LIST 2730
#define IDC_PLUGIN_DIR_ADD 2731
#define IDC_PLUGIN_DIR_REMOVE 2732

#define IDS_FILTER_NOT_LOADED 341
#define IDS_FILTER_NO_ENTRY 342
#define IDS_FILTER_POPUP 37936
#define IDS_FILTER_RUNNING 33055

// Filter i of the host's list is command FilterCommandFirst + i; no filter goes past
// FilterCommandLast.
#define ID_FILTER_FIRST 38001
#define ID_FILTER_LAST 38999
