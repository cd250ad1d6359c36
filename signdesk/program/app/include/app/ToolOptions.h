#pragma once
// The tools' options: what a user chose in a tool's bar, menu or dialog that the next use of the
// tool starts from. One record, owned by the application object beside its settings, kept while
// the program runs and never stored; handed through the document template to the views'
// tools. Each part belongs to one tool.

#include <win32/base.h>

// The selection tool's: typed sizes keep the aspect and there are no side handles; the filter
// the import and export dialogs last ended on.
struct SelectOptions {
    BYTE KeepProportions = 0;
    DWORD ImportFilterIndex = 0;
    DWORD ExportFilterIndex = 0;
};

// The weld tool's: the selected objects survive; the clicked object stays and a combined copy
// is placed above it.
struct WeldOptions {
    BYTE KeepSources = 0;
    BYTE KeepTarget = 0;
};

// The shape tools': the drawing method (0 from the centre, 1 across the circumscribed circle,
// 2 in a rectangle) and AutoMerge (0 off, 1 merge, 2 cut).
struct ShapeOptions {
    int DrawingMethod = 2;
    int AutoMergeMode = 0;
};

// Node editing's corner-rounding radius and smoothing tolerance (mm), and how closely the
// freehand fit follows the stroke, 0 to 100.
struct NodeOptions {
    float CornerRadius = 5.0f;
    float SmoothTolerance = 0.2f;
    int FitSlider = 50;
};

// The trace tool's: the colour count of the reduction, the automatic reduction and its
// percentage, the node display and the outline colour of the feedback.
struct TraceOptions {
    // On by default: a picture of a few colours with anti-aliased or scanned edges traces to
    // its shapes, not to slivers of the blends along their edges.
    static constexpr BOOL DefaultAutoReduction = TRUE;
    int MaxColors = 16;
    BOOL AutoReduction = DefaultAutoReduction;
    float AutoPercent = 20.0f;
    BOOL FeedbackNodes = FALSE;
    COLORREF FeedbackColor = RGB(255, 0, 0);
};

// The stripe tool's pattern.
struct StripeSettings {
    enum { Parallel = 0, Radial = 1, Rings = 2 };
    int layout = Parallel;
    int count = 10;
    float width = 10.0f;
    float widthStep = 0.0f;
    float gap = 5.0f;
    float gapStep = 0.0f;
    // Degrees, within (-360, 360).
    float angle = 0.0f;
};

// The shadow tool's shadow.
struct ShadowSettings {
    enum { FlatShadow = 0, CastShadow = 1, ExtrudedShadow = 2 };
    int kind = ExtrudedShadow;
    float offsetX = 20.0f;
    float offsetY = 20.0f;
    // Of the shadow box to the source box (the field shows percent).
    float scale = 1.0f;
    int useOutline = 1;
    float outlineWidth = 0.0f;
    int useGap = 0;
    float gapWidth = 0.0f;
    // The offset operation's corner treatment for both grown outlines.
    int cornerFlag = 0;
};

// The text tool's and its dialogs'.
struct TextToolOptions {
    // 0: word spacing, character spacing and baseline shift shown as lengths; 1: percentages.
    int SpacingDisplayMode = 0;
    // The adjust dialog's last mode.
    int AdjustMode = 0;
    // Fit to arc: angle and start (degrees), side choice 0..2, the fitting mode (-1 none), the
    // direction: clockwise over the top (1) or counter-clockwise along the foot (0).
    float ArcAngle = 180.0f;
    float ArcStart = -90.0f;
    int ArcSideChoice = 1;
    int ArcFitMode = -1;
    int ArcMirrored = 1;
    // The arc dialog's remembered arc (radius 0: nothing remembered yet).
    float RememberedRadius = 0, RememberedX = 0, RememberedY = 0;
    // The frame page: fonts that space themselves (installed faces) take no extra character
    // spacing.
    int AutoSpacingOption = 1;
    // The baseline-shift preview's vertical line: left edge, middle, right edge of the glyph.
    int BaselineReference = 1;
};

struct ToolOptions {
    SelectOptions Select;
    WeldOptions Weld;
    ShapeOptions Shape;
    NodeOptions Node;
    TraceOptions Trace;
    StripeSettings Stripes;
    ShadowSettings Shadow;
    TextToolOptions Text;
    // The transparency slider's last reported position.
    int TransparencySlider = 0;
    // The sphere distortion's angle, degrees.
    float SphereAngle = 180.0f;
};
