#pragma once
// The base of the distortion tools. While one is current the selection stays as it is: a
// light grey grid over the selection's box shows the tool's bend, and the tool's handles
// shape it. A double click applies the bend to the selection as one "Distortion" step;
// applying again first undoes the tool's own step, so every result is computed from the
// objects as they were. Reset goes back to the start, Accept starts over on the result.
// The tool bar carries the cell count of bitmap distortion (2 to 20).

#include <mfc/CControls.h>
#include <mfc/FrameworkIds.h>
#include <pathkit/BBox.h>
#include <pathkit/Path.h>
#include <support/CCommitSpinCtrl.h>
#include <support/CFilterEdit.h>
#include <toolkit/ToolMode.h>

class CCmdUI;
class CSignDoc;
class NonLinearTrans;

namespace DistortIds {
constexpr UINT Reset = 32953, Accept = 32954;
constexpr UINT ToolBar = 260;
// The tools' own commands on the bar, to change from one distortion tool to another.
constexpr UINT Perspective = 32950, Envelope = 32951, Sphere = 32955, EnvSphere = 32998;
// The bitmap cell-count field with its label and spin.
constexpr UINT StepField = 1546, FieldLabel = 2740, FieldSpin = 2680;
constexpr UINT StepLabelBitmap = 356;
constexpr int MinRasterStep = 2, MaxRasterStep = 20;
// Status texts: the pointer over no handle, over a handle, over a box edge of the grid tool.
constexpr UINT StatusNoHandle = 251, StatusHandle = 252, StatusBoxEdge = 253;
constexpr const char* StepName = "Distortion";
} // namespace DistortIds

class DistortionMode : public ToolMode {
    DECLARE_DYNAMIC(DistortionMode)
public:
    ~DistortionMode() override;
    void SetView(COleSheetView* sheetView, BOOL fresh) override;
    void Activate() override;
    void Deactivate(COleOperatingMode* next) override;
    BOOL OnLButtonDown(UINT flags, int x, int y) override;
    BOOL OnLButtonUp(UINT flags, int x, int y) override;
    BOOL OnLButtonDblClk(UINT flags, int x, int y) override;
    void OnMouseMove(UINT flags, int x, int y) override;
    void HideFeedback() override;
    void ShowFeedback() override;
    void DrawFeedback(CDC* dc, const floatTMatrix* matrix) override;

    // The tools' own parts.
    // A 5 x 5 grid of straight lines over the base box (nothing without a usable box).
    virtual void BuildPreviewGrid();
    // The handles at their places on the base box, the transformation set from them.
    virtual void ResetHandles() {}
    virtual void DrawHandles(CDC*, const floatTMatrix&) {}
    virtual NonLinearTrans* GetTransform() { return nullptr; }
    virtual int HitHandle(const floatPoint&) { return -1; }
    virtual void GetHandlePoint(int, floatPoint&) {}
    // Moves the dragged handle to the current point under the mouse flags; TRUE on a change.
    virtual BOOL DragHandle() { return FALSE; }
    // A tool's own button after Reset and Accept on the tool bar (0: none); it shows the
    // last picture of the bar.
    virtual UINT ExtraButton() const { return 0; }

    // The bend applied to the selection as the tool's one step (double click).
    void Apply();
    // Whether the base box can carry a grid: something selected and a box with area.
    BOOL HasBox() const;
    // The preview through the transformation.
    void BendPreview();
    // Whether the preview may be shown: not suppressed, in a view, over a box.
    BOOL ShowsFeedback() const;
    // The preview and the handles shown when they may be.
    void ShowFeedbackNow();

    floatBBox baseBox;
    Path preview;
    // The id of the tool's last "Distortion" step (0: none).
    DWORD appliedStep = 0;
    int feedbackSuppressed = 0;
    floatPoint pressWorld{0, 0};
    floatPoint currentWorld{0, 0};
    int draggedHandle = -1;
    UINT mouseFlags = 0;
    CFilterEdit stepField;
    CStatic stepLabel;
    CCommitSpinCtrl stepSpin;

protected:
    DistortionMode();
    // The pick distance in millimetres.
    float HandleTolerance() const;
    void ShowStatus(UINT id);
    // The tool's feedback: the preview and the handles in XOR, light grey.
    void DrawXorFeedback(CDC* dc, const floatTMatrix& m) override;
    // The tool's step is the newest of the undo list.
    BOOL OwnStepIsNewest() const;
    // Undoes the tool's applied step when it is the newest; otherwise forgets it and starts
    // over on the selection as it is (TRUE then: the caller's work is done).
    BOOL TakeBackOwnStep();
    // Forgets the applied step and starts over on the selection's current box.
    void Restart();
    void OnReset();
    void OnAccept();
    void OnUpdateAccept(CCmdUI* pCmdUI);
    void OnUpdateUndoRedo(CCmdUI* pCmdUI);
    void OnUndoRedo() {}
    // The cell-count field committed: 2 to 20 taken, anything else beeps and is shown back.
    void CommitStepField();
    void UpdateStepField();
    DECLARE_MESSAGE_MAP()
};
