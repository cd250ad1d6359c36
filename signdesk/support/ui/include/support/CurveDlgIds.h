#pragma once
// The colour-correction curves dialog and its point dialog in the program's resource library:
// templates, controls, the menus of its two menu buttons, strings, the point marker's icon.

#define IDD_CURVES 377
#define IDD_CURVE_POINT 389

#define IDC_CURVE_FILE 2620
#define IDC_CURVE_CYAN 2640 // radio group 2640-2644: cyan, magenta, yellow, black, all
#define IDC_CURVE_ALL 2644
#define IDC_CURVE_NEW 2700
#define IDC_CURVE_OPEN 2701
#define IDC_CURVE_SAVE 2702
#define IDC_CURVE_SAVE_AS 2703
#define IDC_CURVE_RESET 2704
#define IDC_CURVE_REVERT 2705
#define IDC_CURVE_COPY_TO 2706
#define IDC_CURVE_OPTIONS 2708
#define IDC_CURVE_PRINT_CHART 2709
#define IDC_CURVE_SAMPLE 2710
#define IDC_CURVE_DELETE_POINT 2711
#define IDC_CURVE_CONTRAST 2760
#define IDC_CURVE_BRIGHTNESS 2761
#define IDC_CURVE_GRAPH 2770
#define IDC_CURVE_PREVIEW 1098
#define IDC_CURVE_POINT_INPUT 2600
#define IDC_CURVE_POINT_OUTPUT 2601

// Menu 105's pop-ups: 6 copies the current curve, 7 holds the options.
#define IDR_CURVE_MENUS 105
#define IDM_CURVE_COPY_POPUP 6
#define IDM_CURVE_OPTIONS_POPUP 7
#define ID_CURVE_COPY_CYAN 33088 // 33088-33091: cyan, magenta, yellow, black
#define ID_CURVE_COPY_BLACK 33091
#define ID_CURVE_KEEP_MONOTONE 33092
#define ID_CURVE_SHOW_GRID 33093
#define ID_CURVE_SCALE_255 33094
#define ID_CURVE_SCALE_100 33095

#define IDS_CURVE_CANNOT_OPEN 204
#define IDS_CURVE_FILE_NOT_WRITTEN 200
#define IDS_CURVE_DAMAGED 360
#define IDS_CURVE_FILTER 361
#define IDS_CURVE_SAVE_CHANGES 362
#define IDS_CURVE_CHART_DOCUMENT 57344
// Shared with other parts of the program: the cursor over a segment of the current curve and
// the marker of the selected point.
#define IDC_CURVE_CURSOR_SEGMENT 134
#define IDI_CURVE_POINT 340
