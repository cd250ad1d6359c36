#pragma once
// The dimension-line tool: draws a dimension line by three clicks (first end, second end,
// position of the measurement; Shift-click or a double-click starts one), measures a straight
// piece of a path by one click, and edits the selected line by dragging one of its three
// handles on a copy that replaces it on release. Elsewhere it is the selection tool.

#include <select/SelectMode.h>

class CDimensionalLine;

class DimLineEditMode : public SelectMode {
    DECLARE_DYNCREATE(DimLineEditMode)
public:
    enum { Idle = 0, Creating = 1, DraggingHandle = 2, Measuring = 3 };

    ~DimLineEditMode() override;
    void SetView(COleSheetView* sheetView, BOOL fresh) override;
    void Activate() override;
    // Drops a line being made or edited and gives the mouse back: nothing is recorded.
    void Deactivate(COleOperatingMode* next) override;
    BOOL OnLButtonDown(UINT flags, int x, int y) override;
    BOOL OnLButtonUp(UINT flags, int x, int y) override;
    BOOL OnLButtonDblClk(UINT flags, int x, int y) override;
    // A beep while a line is being made; else the selection tool's menu.
    BOOL OnRButtonDown(UINT flags, int x, int y) override;
    void OnMouseMove(UINT flags, int x, int y) override;
    void HideFeedback() override;
    void ShowFeedback() override;
    void DrawFeedback(CDC* dc, const floatTMatrix* matrix) override;
    void ShowSelectionStatus() override;
    void BuildToolBar() override;
    void DestroyToolBar() override;
    // The handle of the selected line under p (2, 1, 0 in that order; Chebyshev, 3 pixels).
    int HitHandle(floatPoint& p) override;
    // A round marker on each point of the line being edited, else of the selected one.
    void DrawHandles(CDC* dc, const floatTMatrix& m) override;

    // The one selected, unlocked dimension line, or null.
    CDimensionalLine* GetSelectedDimLine();
    // Makes the line (or nothing) the selection, takes its kind; step "Selection change".
    void BeginEditLine(CDimensionalLine* line);

    int state = Idle;
    CDimensionalLine* editLine = nullptr;
    floatPoint downPoint{0, 0};
    floatPoint dragPoint{0, 0};
    floatBBox savedBox;
    int grabbedHandle = -1;
    int clickCount = 0;
    int lineKind = 2;

protected:
    void OnKind(UINT id);
    void OnUpdateKind(CCmdUI* pCmdUI);
    void OnMeasure();
    void OnUpdateMeasure(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    float HitDistance() const;
    float SnapDistance() const;
    void RefreshSelection();
    // The line being edited and its handles, XOR-drawn by lineFeedback while there is one.
    void DrawLine(CDC* dc, const floatTMatrix& m);
    void ShowLineFeedback();
    // A new line with the default attributes, the "DimensionalLine" settings and the kind.
    CDimensionalLine* NewLine(int kind);
    void MeasurePiece();
    void FinishHandleDrag();
    // Redraws the line's area, or the whole views when the design's extent changed.
    void RefreshAfterChange(const floatBBox& extentBefore, CDimensionalLine* line);
    XorFeedback lineFeedback{*this, [this](CDC* dc, const floatTMatrix& m) { DrawLine(dc, m); }};
    // Held hidden by the view between its HideFeedback and ShowFeedback.
    HeldFeedback heldLine{lineFeedback};
};
