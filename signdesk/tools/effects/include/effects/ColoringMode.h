#pragma once
// The colouring tool: press on one object and release on another to copy its colour
// attributes. The left button carries the fill (its plain colour, or its fill object fitted
// to the target; Ctrl at the release keeps the source's placement), Alt the transparency
// instead, the right button the outline colour. Released outside the view, the picked colour
// goes as a control drop to the window under the pointer, e.g. the palette bar.

#include <mfc/CString.h>
#include <pathkit/BBox.h>
#include <pathkit/TMatrix.h>
#include <support/ColorDragSource.h>
#include <toolkit/ToolMode.h>

class CSignDoc;
class CSignObj;

namespace ColoringIds {
// The tool-options bar (its one button returns to the selection tool).
constexpr UINT ToolBar = 132;
constexpr UINT Leave = 32821, SelectTool = 32788;
// Status labels: the fill, the outline; no colour.
constexpr UINT LabelFill = 225, LabelOutline = 226, NoColor = 227;
// Cursors: dragging over nothing or the source, over a target (with Shift), over an object
// to pick (with Shift).
constexpr UINT CursorNone = 188, CursorTarget = 190, CursorTargetShift = 349;
constexpr UINT CursorPick = 238, CursorPickShift = 350;
} // namespace ColoringIds

class ColoringMode : public ToolMode {
    DECLARE_DYNCREATE(ColoringMode)
public:
    void Activate() override;
    void Deactivate(COleOperatingMode* next) override;
    BOOL OnLButtonDown(UINT flags, int x, int y) override;
    BOOL OnLButtonUp(UINT flags, int x, int y) override;
    BOOL OnRButtonDown(UINT flags, int x, int y) override;
    BOOL OnRButtonUp(UINT flags, int x, int y) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnKeyUp(UINT key, UINT repeat, UINT flags) override;
    void OnMouseMove(UINT flags, int x, int y) override;

    // The picked colour's status text: the label, then RGB and CMYK, or the no-colour text.
    static CString ColorText(const CString& label, COLORREF color, const CString& noColor);
    // The matrix that carries a fill placed on box src onto box dst; an axis without extent in
    // either box keeps scale 1 and moves centre onto centre.
    static floatTMatrix FitMatrix(const floatBBox& src, const floatBBox& dst);

    CSignObj* source = nullptr;
    CSignObj* target = nullptr;
    UINT pressFlags = 0;
    BOOL savedAutoScroll = TRUE;
    // What a drag out of the view carries.
    ColorDragSource dragSource;

protected:
    void OnLeave();
    DECLARE_MESSAGE_MAP()

private:
    CSignObj* HitAt(const floatPoint& p, UINT flags) const;
    bool InClient(int x, int y) const;
    void SetViewCursor(HCURSOR cursor);
    void ShowHints();
    // The target takes the source's attributes as the press and release flags say.
    void ApplyTo(CSignObj* obj, UINT releaseFlags);
};
