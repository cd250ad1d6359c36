#pragma once
// The stripe tool: shows a pattern of filled shapes over the selection (parallel bands,
// radial sectors or concentric rings with gaps between them), which the tool bar's numbers
// shape and a drag moves, and cuts the selected objects to it: each keeps only what the
// pattern covers, as one "Stripes" step. Lines and pictures, which have no closed outline, are
// left as they are. Escape cancels the cut; one the path library cannot make is told, and so
// is a selection with nothing to cut. Selecting works as in the selection tool.

#include <app/ToolOptions.h>
#include <mfc/CControls.h>
#include <pathkit/BBox.h>
#include <pathkit/Path.h>
#include <select/SelectMode.h>
#include <support/CCommitSpinCtrl.h>
#include <support/CFilterEdit.h>

namespace StripeIds {
constexpr UINT Parallel = 33021, Radial = 33022, Rings = 33024, Apply = 33025;
constexpr UINT ToolBar = 300;
// Count, width, width increment, gap, gap increment, centre offset x and y, angle.
constexpr UINT FieldFirst = 1519, FieldLast = 1526;
constexpr UINT FieldCount = 1519, FieldWidth = 1520, FieldWidthStep = 1521, FieldGap = 1522;
constexpr UINT FieldGapStep = 1523, FieldOffsetX = 1524, FieldOffsetY = 1525, FieldAngle = 1526;
constexpr UINT LabelFirst = 2740;
constexpr UINT LabelBitmaps[8] = {302, 303, 304, 305, 306, 308, 309, 307};
constexpr UINT CountSpin = 2680, AngleSpin = 2687;
constexpr const char* StepName = "Stripes";
// What is told when the cut meets a limit of the path library (%s: the reason).
constexpr UINT NotCut = 2759;
// What is told when a cut does not close into contours, when no selected object has closed
// contours to cut, and when the pattern's gaps cut none of them.
constexpr UINT NotClosed = 2760, NothingToCut = 2761, NoGapMeets = 2763;
// What is told when a gap is narrower than the cut keeps apart (%s: the gap, the narrowest
// gap the cut takes).
constexpr UINT GapTooNarrow = 2764;
constexpr int MinCount = 1, MaxCount = 100;
// Bounds of typed lengths, mm.
constexpr float MaxLength = 100000.0f;
} // namespace StripeIds

class StripeMode : public SelectMode {
    DECLARE_DYNCREATE(StripeMode)
public:
    ~StripeMode() override;

    void Activate() override;
    void Deactivate(COleOperatingMode* next) override;
    BOOL OnLButtonDown(UINT flags, int x, int y) override;
    BOOL OnLButtonUp(UINT flags, int x, int y) override;
    // Beeps: a double click means nothing here.
    BOOL OnLButtonDblClk(UINT flags, int x, int y) override;
    BOOL OnRButtonDown(UINT flags, int x, int y) override;
    void OnMouseMove(UINT flags, int x, int y) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // A change of the design that moved the selection (a deletion, an undo) moves the pattern.
    void OnDocumentChanged() override;
    void BuildToolBar() override;
    void DestroyToolBar() override;
    // The pattern, filled and clipped to the selection box, stands for the handles.
    void DrawHandles(CDC* dc, const floatTMatrix& m) override;
    // 0 on the pattern (inside the selection box), else -1.
    int HitHandle(floatPoint& p) override;

    // The pattern around the base point (the selection box's bottom middle for parallel
    // bands, its centre otherwise) moved by the offset; empty without a selection.
    static void BuildPattern(Path& out, const floatBBox& selection, const StripeSettings& s,
                             floatPoint offset);
    // Rebuilds the pattern from the selection, between hiding and showing the feedback.
    void RebuildPattern();
    void SetLayout(int layout);
    // Cuts the closed contours of every selected object to the pattern as one step; open
    // contours and objects without closed ones stay as they are. FALSE when nothing changed
    // (nothing selected, Escape, or told: a limit of the path library, a cut that did not close
    // into contours, nothing to cut; the design then exactly as it was).
    BOOL ApplyStripes();
    // The fields from the settings and the offset.
    void UpdateFields();
    // One field's text into its setting; a refused text beeps and changes nothing.
    void ReadField(UINT id);

    CFilterEdit fields[8];
    CStatic stripeLabels[8];
    CCommitSpinCtrl countSpin;
    CCommitSpinCtrl angleSpin;
    Path pattern{0};
    // The selection box the pattern was built over.
    floatBBox patternBox;
    floatPoint offset{0, 0};
    // The pattern is being dragged; the last drag point.
    BOOL patternDrag = FALSE;
    floatPoint lastDrag{0, 0};

protected:
    BOOL HitPattern(const floatPoint& p);
    // The pattern over the current selection (empty without one), without drawing.
    void MakePattern();
    void UpdateCursor(int handle) override;
    CFilterEdit* StripeField(UINT id);

    void OnLayout(UINT id);
    void OnLayoutParallel() { OnLayout(StripeIds::Parallel); }
    void OnLayoutRadial() { OnLayout(StripeIds::Radial); }
    void OnLayoutRings() { OnLayout(StripeIds::Rings); }
    void OnUpdateLayout(CCmdUI* pCmdUI);
    void OnApply() { ApplyStripes(); }
    void OnUpdateApply(CCmdUI* pCmdUI);
    void OnStripeSelectAll();
    void OnStripeUnselectAll();
    DECLARE_MESSAGE_MAP()
};
