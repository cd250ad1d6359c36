#pragma once
// Resource ids of the output front end (the program's resource module).
#define IDS_OUT_NOTHING_TO_CUT 364
// The application's colour-correction curves, which the print options page's button sends.
#define ID_OUT_COLOR_CORRECTION 33087
// The pass-through question is the view's string.
#define IDS_OUT_PASSTHROUGH_QUESTION 368
#define IDS_OUT_NEXT_PAGE 370
#define IDS_OUT_DELETE_DEVICE 379
#define IDS_OUT_BAD_TRIANGLE 380
#define IDS_OUT_POINT_NOT_MEASURED 381
#define IDS_OUT_STOP_CALIBRATION 383
#define IDS_OUT_STOP_CUTTING 384
#define IDS_OUT_BUSY 385
#define IDS_OUT_TILED_NO_CUT 386
#define IDS_OUT_CUT_FINISHED 387
#define IDS_OUT_EDIT_POINTS 388
// Refusals of a layout that cannot be printed or cut.
#define IDS_OUT_NO_COPIES 3710
#define IDS_OUT_MARGINS_TOO_WIDE 3711
#define IDS_OUT_OVERLAP_TOO_LARGE 3712
#define IDS_OUT_TOO_MANY_TILES 3713
#define IDS_OUT_BAD_PRINTER 3714
#define IDS_OUT_NO_TILE_SELECTED 3715
// Failures during a run: "%s" printer, "%d" page, "%s" reason.
#define IDS_OUT_PRINT_FAILED 3716
#define IDS_OUT_REASON_START_DOC 3717
#define IDS_OUT_REASON_START_PAGE 3718
#define IDS_OUT_REASON_END_PAGE 3719
#define IDS_OUT_REASON_END_DOC 3720
#define IDS_OUT_REASON_BAND 3721
#define IDS_OUT_NO_PRINTER 3722
// Cutting stopped: "%d" copy, "%d" copies.
#define IDS_OUT_CUT_ABORTED 3723
#define IDS_OUT_CUT_PORT_FAILED 3724
#define IDS_OUT_CUT_NO_DRIVER 3725
#define IDS_OUT_CONTOURS_CLIPPED 3726
#define IDS_OUT_PRINT_TITLE 3727
#define IDS_OUT_SHEET_COUNT 3728
// "%s" the key, its value and the file; "%s" the range the page accepts.
#define IDS_OUT_SETTING_OUT_OF_RANGE 3729
// Print-and-cut with a device that cannot move a head: "%s" the device, "%s" how the axes run.
#define IDS_OUT_MANUAL_MARKS 3730
#define IDS_OUT_NO_HEAD_TO_MOVE 3731
// Why the Cut button is greyed.
#define IDS_OUT_CUT_NEEDS_CONTOURS 3732
#define IDS_OUT_CUT_NEEDS_MARKS 3733
// An enabled Cut says which marks it uses: those measured with Calibrate, or the sheet lying as
// the page shows for Accept.
#define IDS_OUT_CUT_USES_MEASURED 3810
#define IDS_OUT_CUT_USES_ACCEPTED 3811
#define IDS_OUT_CLOSE 3734
// Typed or measured marks that do not form the printed figure: "%d" the mark, "%s" how far it
// is off, "%s" the printed and "%s" the given distances, "%d" the mark again.
#define IDS_OUT_MARK_OFF 3781
// A figure of the other handedness: "%s" how the axes run (IDS_OUT_AXES).
#define IDS_OUT_MARKS_MIRRORED 3782
// How X and Y run against the printed marks in the frame the positions are given in: "%s" and
// "%s" each a direction, "from Mark %d towards Mark %d" or, without Mark 1, from or towards
// the printed design.
#define IDS_OUT_AXES 3783
#define IDS_OUT_AXIS_MARKS 3784
#define IDS_OUT_AXIS_FROM_DESIGN 3785
#define IDS_OUT_AXIS_TO_DESIGN 3786
// "higher X", "lower Y": "%s" the axis.
#define IDS_OUT_TOWARDS_HIGHER 3787
#define IDS_OUT_TOWARDS_LOWER 3788
// Where the sheet lies for Accept: "%s" the paper's corner on the media's corner, "%s" its X
// and "%s" its Y, "%s" where the page's top and "%s" its right edge point, "%d" the first
// printed mark, "%s" its X and "%s" its Y (without marks, the block's corner's X and Y).
#define IDS_OUT_SHEET_LIE 3789
#define IDS_OUT_SHEET_LIE_NO_MARKS 3790
// The paper's corners, as the lie names them.
#define IDS_OUT_CORNER_UPPER_LEFT 3840
#define IDS_OUT_CORNER_UPPER_RIGHT 3841
#define IDS_OUT_CORNER_LOWER_RIGHT 3842
#define IDS_OUT_CORNER_LOWER_LEFT 3843
// The paper does not fit on the media: "%s" its size across and along the media, "%s" the
// media's width and length.
#define IDS_OUT_SHEET_NOT_ON_MEDIA 3844
#define IDS_OUT_LIE_NO_DRIVER 3791
// Marks refused that fit the printed marks' outer corners: "%s" how far inside them.
#define IDS_OUT_MEASURED_AT_CORNERS 3792
// The note of a cutter whose head moves: "%s" how far inside the outer corner.
#define IDS_OUT_HEAD_MARKS 3794
// With two marks printed: Mark 1's field, and the note's last sentence.
#define IDS_OUT_MARK_NOT_PRINTED 3795
#define IDS_OUT_TWO_MARKS 3796
