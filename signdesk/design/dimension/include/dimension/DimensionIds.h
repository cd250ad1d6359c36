#pragma once
// Resource and command ids of the dimension lines and their tool.

// Strings: the label's default font, the sheet's title, the text positions (on, above,
// below) and the alignments (first end, centred, second end); the tool's prompt.
#define IDS_DIMLINE_DEFAULT_FONT 282
#define IDS_DIMLINE_SHEET_TITLE 351
#define IDS_DIMLINE_TEXT_ON 352
#define IDS_DIMLINE_TEXT_ABOVE 353
#define IDS_DIMLINE_TEXT_BELOW 354
#define IDS_DIMLINE_ALIGN_FIRST 355
#define IDS_DIMLINE_ALIGN_CENTRE 356
#define IDS_DIMLINE_ALIGN_SECOND 357
#define IDS_DIMLINE_PROMPT 359
// What the dimension-line tool waits for after the first and the second click of a new line.
#define IDS_DIMLINE_SECOND_POINT 41040
#define IDS_DIMLINE_PLACE 41041
// The properties page and its icons: horizontal, vertical, aligned; open and closed arrow.
#define IDD_DIMLINE_PAGE 362
#define IDI_DIMLINE_HORIZONTAL 363
#define IDI_DIMLINE_VERTICAL 364
#define IDI_DIMLINE_ALIGNED 365
#define IDI_DIMLINE_ARROW_OPEN 376
#define IDI_DIMLINE_ARROW_CLOSED 377
// The tool's options bar.
#define IDR_DIMLINE_TOOLBAR 375
// The page's controls.
#define IDC_DL_LETTER_SIZE 2600
#define IDC_DL_PREFIX 2601
#define IDC_DL_SUFFIX 2602
#define IDC_DL_ARROW_SIZE 2603
#define IDC_DL_FIRST_X 2604
#define IDC_DL_FIRST_Y 2605
#define IDC_DL_SECOND_X 2606
#define IDC_DL_SECOND_Y 2607
#define IDC_DL_OFFSET 2608
#define IDC_DL_KIND 2640
#define IDC_DL_KIND_VERTICAL 2641
#define IDC_DL_KIND_ALIGNED 2642
#define IDC_DL_ARROW 2643
#define IDC_DL_ARROW_CLOSED 2644
#define IDC_DL_MAKE_DEFAULT 2700
#define IDC_DL_FONT 2720
#define IDC_DL_UNIT 2721
#define IDC_DL_PRECISION 2722
#define IDC_DL_TEXT_POS 2723
#define IDC_DL_ALIGN 2724
// Commands: the tool; the kind of new lines (horizontal, vertical, aligned); measuring path
// pieces; the shape item of the context menu.
#define ID_TOOL_DIMLINE 33078
#define ID_DIMLINE_HORIZONTAL 33074
#define ID_DIMLINE_VERTICAL 33075
#define ID_DIMLINE_ALIGNED 33076
#define ID_DIMLINE_MEASURE 33103
