#pragma once
// Turns one guide line of the design about a point, by mouse (a drag from an anchor) or by
// keys (arrows step 1 degree, 5 with Ctrl; up to three digits type the angle; Enter keeps it).
// The selection tool starts it and stays underneath; keeping the edit records "Guideline
// edit" and hands back to the selection tool. The line is held by its index, which is
// checked when it is written; undo and redo wait until the edit ends. Ended any other way
// (another tool taking over), the line stays as it was.

#include <pathkit/Point.h>
#include <toolkit/ToolMode.h>

class CCmdUI;
class CSignDoc;

namespace GuideEditIds {
constexpr UINT Cursor = 360;
constexpr UINT AnchorIcon = 361;
constexpr UINT StatusAngle = 350;
constexpr const char* StepName = "Guideline edit";
} // namespace GuideEditIds

class CGuideLineEditMode : public ToolMode {
    DECLARE_DYNCREATE(CGuideLineEditMode)
public:
    CGuideLineEditMode() = default;
    // Deletes the tool underneath when the edit ends without handing back to it.
    ~CGuideLineEditMode() override;

    // Makes the tool current over previous (which stays alive, not deactivated) for guide
    // line index; FALSE (nothing changed) when the index names no line.
    static BOOL Start(COleSheetView* view, COleOperatingMode* previous, int index);

    void Activate() override;
    void Deactivate(COleOperatingMode* next) override;
    BOOL OnLButtonDown(UINT flags, int x, int y) override;
    BOOL OnLButtonUp(UINT flags, int x, int y) override;
    void OnMouseMove(UINT flags, int x, int y) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void DrawFeedback(CDC* dc, const floatTMatrix* matrix) override;

    // Writes the edited line, records the step, hands back to the tool underneath and ends.
    void Commit();
    // The dragged guide turned to d degrees (brought into -90..90), the status shown.
    void SetAngle(double degrees);

    COleOperatingMode* previous = nullptr;
    HCURSOR savedCursor = nullptr;
    char digits[4] = {};
    int digitCount = 0;
    floatPoint anchor{0, 0};
    int guideIndex = -1;

protected:
    floatPoint SnappedWorld(int x, int y) const;
    void ShowAngle(double degrees);
    void OnUpdateUndoRedo(CCmdUI* pCmdUI);
    void OnUndoRedo() {}
    DECLARE_MESSAGE_MAP()
};
