#include "app/ModePrompts.h"

#include <cstring>

#include "app/AppIds.h"

namespace {

struct Row {
    const char* className;
    ModePrompt prompt;
};

// The selection tool names the selection itself (and says how to select when nothing is); the
// text tool says whether it types or waits for a text to begin. The dimension-line tool has
// its own prompt, and the weld tool says its own by its kind (weld, intersect, subtract).
constexpr Row rows[] = {
    {"TransformMode", {IDS_PROMPT_TRANSFORM, true}},
    {"AlignMode", {IDS_PROMPT_ALIGN, true}},
    {"DeskewMode", {IDS_PROMPT_DESKEW, true}},
    {"NodeEditMode", {IDS_PROMPT_NODE_EDIT, true}},
    {"CornerMode", {IDS_PROMPT_CORNER, true}},
    {"CornerRoundingMode", {IDS_PROMPT_ROUND, true}},
    {"LineSnappingMode", {IDS_PROMPT_SNAP_LINES, true}},
    {"LineDeletingMode", {IDS_PROMPT_DELETE_LINES, true}},
    {"BreakJoinMode", {IDS_PROMPT_BREAK_JOIN, true}},
    {"CurveInterpMode", {IDS_PROMPT_CURVE_BETWEEN, true}},
    {"LineInterpMode", {IDS_PROMPT_LINE_BETWEEN, true}},
    {"IntersectionMode", {IDS_PROMPT_INTERSECTION, true}},
    {"FreehandMode", {IDS_PROMPT_FREEHAND, true}},
    {"ShapeMode", {IDS_PROMPT_SHAPE, true}},
    {"RegShapeMode", {IDS_PROMPT_SHAPE, true}},
    {"TextMode", {IDS_PROMPT_TEXT, false}},
    {"FillMode", {IDS_PROMPT_FILL, true}},
    {"TransparencyMode", {IDS_PROMPT_TRANSPARENCY, true}},
    {"ColoringMode", {IDS_PROMPT_COLORING, true}},
    {"PerspectiveMode", {IDS_PROMPT_DISTORTION, true}},
    {"EnvelopeMode", {IDS_PROMPT_DISTORTION, true}},
    {"SphereMode", {IDS_PROMPT_DISTORTION, true}},
    {"EnvSphereMode", {IDS_PROMPT_DISTORTION, true}},
    {"ShadowMode", {IDS_PROMPT_SHADOW, true}},
    {"StripeMode", {IDS_PROMPT_STRIPES, true}},
    {"MeasureToolMode", {IDS_PROMPT_MEASURE, true}},
    {"COleZoomMode", {IDS_PROMPT_ZOOM, true}},
    {"COlePanMode", {IDS_PROMPT_PAN, true}},
    {"COleCHSettingMode", {IDS_PROMPT_CROSSHAIR, true}},
    {"TraceMode", {IDS_PROMPT_TRACE, false}},
    {"CGuideLineEditMode", {IDS_PROMPT_GUIDE_LINES, false}},
    {"FontEditMode", {IDS_PROMPT_FONT_EDIT, false}},
};

struct CommandRow {
    const char* className;
    UINT command;
    UINT stringId;
};

// The one button of the bar that these tools share with the freehand tool.
constexpr UINT BarButton = 32821;
constexpr CommandRow commandRows[] = {
    {"MeasureToolMode", BarButton, IDS_BUTTON_TO_SELECTION},
    {"ColoringMode", BarButton, IDS_BUTTON_TO_SELECTION},
    {"DeskewMode", BarButton, IDS_BUTTON_DESKEW_BACK},
};

} // namespace

UINT ModeCommandStringFor(const CObject* mode, UINT command) {
    if (mode == nullptr) return 0;
    const char* name = mode->GetRuntimeClass()->m_lpszClassName;
    for (const CommandRow& row : commandRows)
        if (row.command == command && std::strcmp(row.className, name) == 0) return row.stringId;
    return 0;
}

ModePrompt ModePromptFor(const CObject* mode) {
    if (mode == nullptr) return {0, false};
    const char* name = mode->GetRuntimeClass()->m_lpszClassName;
    for (const Row& row : rows)
        if (std::strcmp(row.className, name) == 0) return row.prompt;
    return {0, false};
}
