#pragma once
// The deskew tool: a temporary tool over the selection tool, a transformation tool of its own.
// The user draws a line; while it is drawn the cross-hair turns with it, the status bar says
// its angle and the dotted outline shows the selection turned as the release will turn it
// (a beep while the selection refuses that turn; the object outlines follow after 500 ms of
// rest). On release the selection turns about its centre so that the line becomes level (or
// upright, for a line steeper than 45°), as one step "Deskew", and the tool that started it is
// current again. Only a line drawn in this run turns anything: a click, the options bar's
// button back, or leaving by another command, turns nothing.

#include "select/TransformMode.h"

namespace DeskewIds {
constexpr UINT Start = ID_DESKEW_TOOL;
// The tool's cursor and its status text (a format for the line's angle in degrees): the
// sheet's cross-hair angle cursor and text.
constexpr UINT Cursor = 2501;
constexpr UINT AngleStatus = 40020;
// The options bar of the tools without options: one button back to the tool before.
constexpr UINT ToolBar = 132;
constexpr UINT Back = 32821;
} // namespace DeskewIds

class DeskewMode : public TransformMode {
    DECLARE_DYNCREATE(DeskewMode)
public:
    DeskewMode() = default;
    // The tool to return to; owned by this tool until it is current again.
    explicit DeskewMode(COleOperatingMode* previous) : previous(previous) {}
    ~DeskewMode() override;

    // Shows the cross-hair and the tool's cursor; the options bar holds the button back.
    void Activate() override;
    // The cross-hair and the cursor as they were.
    void Deactivate(COleOperatingMode* next) override;
    BOOL OnLButtonDown(UINT flags, int x, int y) override;
    BOOL OnLButtonUp(UINT flags, int x, int y) override;
    void OnMouseMove(UINT flags, int x, int y) override;
    // No handles while the line is drawn.
    void DrawHandles(CDC*, const floatTMatrix&) override {}
    void OnDocumentChanged() override {}

    // Turns the selection about its centre by angle (radians) unless a selected object
    // refuses (a beep then); records "Deskew". FALSE when nothing turned.
    BOOL OnDeskew(double angle);

    COleOperatingMode* previous = nullptr;
    // The line's folded angle, once one was drawn in this run.
    bool lineDrawn = false;
    double lineAngle = 0;

protected:
    void OnBack();
    DECLARE_MESSAGE_MAP()

private:
    // Makes the tool that started this one current again (the frame told) and retires this.
    void ReturnToPrevious();

    double savedCrossHairAngle_ = 0;
    BOOL savedCrossHairOn_ = FALSE;
    HCURSOR savedCursor_ = nullptr;
};
