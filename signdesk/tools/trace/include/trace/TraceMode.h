#pragma once
// The trace tool: shows a working picture of the selected bitmap object with its colours
// reduced, traces it (as often as the user wants) into outlines drawn over it, and on leaving
// turns the last trace into path objects of the design in one undo step "Vectorize", when
// the user agrees. The tool's parameters come from its settings dialog and its options bar.

#include <mfc/CControls.h>
#include <mfc/FrameworkIds.h>
#include <pathkit/Path.h>
#include <support/CFilterEdit.h>
#include <toolkit/ToolMode.h>

#include "trace/CTraceSettingsDlg.h"

class CBitmapObj;
class CSignDoc;
class CSignObj;
class CStringArray;

namespace TraceIds {
constexpr UINT Start = 32854;
constexpr UINT Run = 32874;
constexpr UINT SettingsDialog = 32875;
constexpr UINT ColorPick = 32856;
constexpr UINT Feedback = 32878;
constexpr UINT MaskMode = 32907;
constexpr UINT AutoReduce = 32926;
constexpr UINT ZoomToArea = 40003;
// Display detail commands disabled while the tool is on.
constexpr UINT DetailOutline = 32774, DetailBoxes = 32885, DetailFill = 32779;
// The options bar, its preset list, the colour count and percentage fields with their spin
// buttons, and their labels.
constexpr UINT ToolBar = 271;
constexpr UINT PresetCombo = 2720;
constexpr UINT ColorField = 2600, ColorSpin = 2601;
constexpr UINT PercentField = 2680, PercentSpin = 2681;
constexpr UINT ColorLabel = 2742, PercentLabel = 2743;
constexpr UINT ColorLabelBitmap = 274, PercentLabelBitmap = 275;
// The question on leaving; the progress stage text.
constexpr UINT AcceptQuestion = 191;
constexpr UINT StageText = 192;
// The undo step.
constexpr const char* Step = "Vectorize";
// Given to the single path of a one-pass trace, and the program's outline colour while on.
constexpr COLORREF LightGrey = 0xC0C0C0;
} // namespace TraceIds

class TraceMode : public ToolMode {
    DECLARE_DYNCREATE(TraceMode)
public:
    TraceMode();
    ~TraceMode() override;

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    floatBBox& GetExtent(floatBBox& out) override;
    void Activate() override;
    // Hides the bar, gives the program its outline colour back, and settles the trace: the
    // user is asked, and Yes makes it objects of the design.
    void Deactivate(COleOperatingMode* next) override;
    // The selection tools' menu of the selection, its items the tool cannot carry out greyed;
    // the release is taken and does nothing.
    BOOL OnRButtonDown(UINT flags, int x, int y) override;
    BOOL OnRButtonUp(UINT flags, int x, int y) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnTrackRect(UINT flags, const CRect* rect) override;
    void OnDrawContent(CDC* dc, const floatTMatrix* matrix) override;
    void DrawFeedback(CDC* dc, const floatTMatrix* matrix) override;
    void SetView(COleSheetView* sheetView, BOOL fresh) override;

    virtual void BuildToolBar();
    virtual void ShowToolBar(BOOL show);

    // Rebuilds the working picture from the raster copy with the current reduction.
    void BuildWorkingBitmap();
    // Runs the tracer on the working picture (or its mask); an abort leaves no trace.
    void RunTrace();
    // The trace made objects of the design ("Vectorize"); nothing without a trace.
    void AcceptTrace();
    // Loads the current settings text into the options bar's preset list and fields.
    void RefreshToolBar();

    CSignObj* source = nullptr;
    CBitmapObj* rasterCopy = nullptr;
    CBitmapObj* workingBitmap = nullptr;
    Path tracedPath;
    int passCount = 0;
    // The tracer's half-pixel units of the working picture onto the source's box.
    floatTMatrix placement;
    COLORREF outlineColor = 0;
    int colorCount = 0;
    int maskMode = 0;
    BOOL activated = FALSE;
    CComboBox presetCombo;
    CFilterEdit colorField, percentField;
    CSpinButtonCtrl colorSpin, percentSpin;
    CStatic colorLabel, percentLabel;

protected:
    void OnTrace() { RunTrace(); }
    void OnSettings();
    void OnColorPick();
    void OnFeedback();
    void OnUpdateFeedback(CCmdUI* pCmdUI);
    void OnMaskMode();
    void OnUpdateMaskMode(CCmdUI* pCmdUI);
    void OnAutoReduce();
    void OnUpdateAutoReduce(CCmdUI* pCmdUI);
    void OnZoomToArea();
    void OnSwallow() {}
    void OnUpdateDisabled(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    // The preset lists of the application (or of the process, without one).
    static CStringArray& PresetNames();
    static CStringArray& PresetTexts();
    static CStringArray& DeletedPresets();
    // The source's box in the view, grown by a pixel, repainted.
    void RedrawArea();
    void DestroyToolBar();
    void ShowColorCount();
    void OnPresetChosen();
    void OnFieldDone(UINT id);
    void UpdateFieldEnabling();
    BOOL savedOutline = FALSE;
    COLORREF programOutline = 0;
};
