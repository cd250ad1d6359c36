/*
 * Transforms the selection: corner handles rotate it about a movable centre, side handles skew it,
 * and the centre cross moves that centre or mirrors the selection. Four fields also take a centre
 * position and rotation or skew angles. A drag builds dragMatrix, which is shown as XOR feedback
 * and handed to Apply on button-up. Apply lets the sheet refuse the matrix, then transforms the
 * selected objects and finishes a named step. rotation and skew hold radians only for display and
 * are reset to 0 after each step. A right press can offer to level the straight line under the
 * pointer; its angle is kept in rotation until OnDeskew uses it.
 */
#include "select/TransformMode.h"

#include <cmath>

#include <app/AppSettings.h>
#include <doc/CSignDoc.h>
#include <mfc/CDC.h>
#include <mfc/CGdiObject.h>
#include <mfc/CGdiSelection.h>
#include <mfc/CMenu.h>
#include <mfc/CString.h>
#include <mfc/CWinApp.h>
#include <model/CSign.h>
#include <pathkit/Path.h>
#include <sheet/COleSheetView.h>
#include <sheet/SheetIds.h>
#include <sheet/SheetSettings.h>
#include <support/CopyMenuItem.h>
#include <support/MeasureFields.h>
#include <text/TextResourceIds.h>
#include <win32/user.h>
#include <win32/wingdi.h>

#include "select/DeskewMode.h"

// Commands this map does not handle fall through to SelectMode's map.
IMPLEMENT_DYNCREATE(TransformMode, SelectMode)

BEGIN_MESSAGE_MAP(TransformMode, SelectMode)
ON_COMMAND(ID_DESKEW_LINE, OnDeskew)
END_MESSAGE_MAP()

namespace {

// Exact comparison, so Apply skips a drag that never moved or a matrix that was reset after a
// refusal.
bool IsIdentity(const floatTMatrix& m) {
    return m.m11 == 1 && m.m12 == 0 && m.m21 == 0 && m.m22 == 1 && m.dx == 0 && m.dy == 0;
}

} // namespace

// The centre starts at the middle of the selection box each time a view is set; for example, a box
// from 10 to 30 across and 0 to 20 up gives (20, 10).
void TransformMode::SetView(COleSheetView* sheetView, BOOL fresh) {
    SelectMode::SetView(sheetView, fresh);
    if (CSignDoc* doc = Doc()) {
        const floatBBox& b = doc->m_sheet.m_bbSelection;
        centre = floatPoint((b.left + b.right) / 2, (b.bottom + b.top) / 2);
    }
    rotation = 0;
}

// Moves the centre to the origin, rotates, and moves it back, so the centre is the one point that
// stays in place.
floatTMatrix TransformMode::AboutCentre(double angle) const {
    floatTMatrix m;
    m.Translate(-centre.x, -centre.y);
    floatTMatrix r;
    r.Rotate(float(angle));
    m *= r;
    m.Translate(centre.x, centre.y);
    return m;
}

// The base class's handles are tried first. Inside the box, a point within s of the centre on both
// axes hits the cross's middle (8). Otherwise a point on the vertical arm gives 9 and one on the
// horizontal arm gives 10. s is two handle sizes turned into world units; for example, handleSize
// 4 at scale 2 gives 4 units.
int TransformMode::HitHandle(floatPoint& p) {
    CSignDoc* doc = Doc();
    if (!doc || doc->m_sheet.UpdateSelection() == 0) return -1;
    const int h = SelectMode::HitHandle(p);
    if (h != -1) return h;
    const floatBBox& b = doc->m_sheet.m_bbSelection;
    const float dx = std::fabs(p.x - centre.x), dy = std::fabs(p.y - centre.y);
    // The arms reach half the box's width and height from the centre, as DrawCentreCross draws
    // them.
    if (dx > (b.right - b.left) / 2 || dy > (b.top - b.bottom) / 2) return -1;
    const float s = 2.0f * float(handleSize) / Scale();
    if (std::max(dx, dy) <= s) return 8;
    if (dx <= s) return 9;
    if (dy <= s) return 10;
    return -1;
}

void TransformMode::Activate() {
    SelectMode::Activate();
    for (int i = 0; i < 4; ++i) {
        if (positionFields[i].m_hWnd == nullptr) continue;
        // The fields are renumbered into the FieldCentreX to FieldSkew range, so their
        // notifications reach OnCmdMsg here.
        positionFields[i].SetDlgCtrlID(int(TransformIds::FieldCentreX) + i);
        // Filled only when made, so that leaving through a failure deletes nothing twice.
        if (labels[i].m_hWnd == nullptr) continue;
        HBITMAP picture = ::CreateMappedBitmap(AfxGetResourceHandle(),
                                               TransformIds::LabelBitmaps[i], 0, nullptr, 0);
        // The bitmap is made again on each activation, and the one it replaces is deleted so that
        // repeated activations do not pile up bitmaps.
        if (HBITMAP old = labels[i].SetBitmap(picture)) ::DeleteObject(old);
    }
    UpdateSizeFields(nullptr);
}

void TransformMode::Deactivate(COleOperatingMode* next) {
    SelectMode::Deactivate(next);
    // Repaints the whole view so that the XOR handles and the centre cross do not stay on screen.
    if (view && view->m_hWnd) view->Invalidate(TRUE);
}

// The box argument is ignored. The angles are turned from radians into degrees, so a rotation of
// 0.5236 shows as 30.
void TransformMode::UpdateSizeFields(const floatBBox*) {
    const float values[4] = {centre.x, centre.y, float(rotation * 57.29577951308232),
                             float(skew * 57.29577951308232)};
    for (int i = 0; i < 4; ++i) {
        CFilterEdit& field = positionFields[i];
        if (field.m_hWnd == nullptr) continue;
        field.EnableWindow(TRUE);
        if (i < 2) {
            SetWindowMeasure(&field, values[i]);
        } else {
            SetWindowFloat(&field, values[i]);
        }
    }
    if (nudgeFields[0].m_hWnd != nullptr) SetWindowMeasure(&nudgeFields[0], Settings().NudgeSmall);
    if (nudgeFields[1].m_hWnd != nullptr) SetWindowMeasure(&nudgeFields[1], Settings().NudgeLarge);
}

BOOL TransformMode::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    using namespace TransformIds;
    if (nID < FieldCentreX || nID > FieldSkew)
        return SelectMode::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    // Only commands and lost focus act on the fields. A non-null pHandlerInfo is MFC asking
    // whether a handler exists, and it gets TRUE without any action.
    if (nCode != CN_COMMAND && nCode != int(EN_KILLFOCUS)) return FALSE;
    CFilterEdit& field = positionFields[nID - FieldCentreX];
    if (field.m_hWnd == nullptr) return FALSE;
    if (pHandlerInfo != nullptr) return TRUE;
    // An empty field reads as 0; text that is no number beeps.
    CString text;
    field.GetWindowText(text);
    float v = 0;
    if (!text.IsEmpty() &&
        !(nID <= FieldCentreY ? GetWindowMeasure(&field, v) : GetWindowFloat(&field, v))) {
        MessageBeep(0);
        UpdateSizeFields(nullptr);
        return TRUE;
    }
    switch (nID) {
    case FieldCentreX:
    case FieldCentreY:
        if (!(v >= -10000 && v <= 10000)) {
            MessageBeep(0);
            break;
        }
        // The cross is XOR-drawn: it is erased at the old centre and drawn again at the new one.
        ToggleCentreCross();
        (nID == FieldCentreX ? centre.x : centre.y) = v;
        ToggleCentreCross();
        break;
    case FieldRotation:
        RotateBy(v);
        break;
    default:
        SkewBy(v);
        break;
    }
    // The rotation and skew fields take amounts that are applied once. Typing 15 rotates the
    // selection by 15 degrees, and the field then shows 0 again.
    rotation = skew = 0;
    UpdateSizeFields(nullptr);
    return TRUE;
}

void TransformMode::UpdateCursor(int handle) {
    // Corners rotate, sides skew, the cross moves its centre or mirrors.
    static const UINT byHandle[11] = {113, 113, 113, 113, 111, 112, 111, 112, 116, 115, 114};
    // Values outside 0 to 10, such as -1 for no handle, leave the cursor as it is.
    if (handle >= 0 && handle <= 10) SetViewCursor(ToolCursor(byHandle[handle]));
}

namespace {

// The handles' outlines XOR the top bit of red and green: blue over white media, dark blue over
// the grey beside it, a lighter colour over a dark fill; drawn again, they go.
constexpr COLORREF HandlePen = RGB(128, 128, 0);

} // namespace

// Draws with XOR and no fill, so drawing twice erases. The eight squares follow the handle
// numbering used elsewhere: corners 0 to 3 in the order of OnLButtonDown's corners array, then the
// top, right, bottom and left midpoints 4 to 7.
void TransformMode::DrawHandles(CDC* dc, const floatTMatrix& m) {
    CSignDoc* doc = Doc();
    if (!doc || doc->m_sheet.UpdateSelection() == 0) return;
    CPen pen(PS_SOLID, 1, HandlePen);
    CGdiSelection penSelection(dc, &pen);
    CGdiSelection brushSelection(dc, GdiStock{NULL_BRUSH});
    const int oldRop = dc->SetROP2(R2_XORPEN);
    const CRect g = HandleBox(m);
    const int mx = (g.left + g.right) / 2, my = (g.top + g.bottom) / 2;
    const POINT squares[8] = {{g.left, g.top},    {g.right, g.top}, {g.right, g.bottom},
                              {g.left, g.bottom}, {mx, g.top},      {g.right, my},
                              {mx, g.bottom},     {g.left, my}};
    constexpr int half = 3;
    for (const POINT& q : squares)
        dc->Rectangle(q.x - half, q.y - half, q.x + half, q.y + half);
    DrawCentreCross(dc, m);
    dc->SetROP2(oldRop);
}

// The box corners and the centre are mapped to device space. The arms are half the mapped box's
// width and height, so they are as long as the box even when the centre has been moved off its
// middle. For example, a box 200 by 100 pixels gives arms of 100 and 50. The caller's pen and ROP
// are used.
void TransformMode::DrawCentreCross(CDC* dc, const floatTMatrix& m) {
    CSignDoc* doc = Doc();
    if (!doc) return;
    const floatBBox& b = doc->m_sheet.m_bbSelection;
    float x0 = b.left, y0 = b.top, x1 = b.right, y1 = b.bottom, cx = centre.x, cy = centre.y;
    m.Transform(x0, y0);
    m.Transform(x1, y1);
    m.Transform(cx, cy);
    const int halfWidth = int(std::lround(std::fabs(x1 - x0) / 2));
    const int halfHeight = int(std::lround(std::fabs(y1 - y0) / 2));
    const int x = int(std::lround(cx)), y = int(std::lround(cy));
    dc->MoveTo(x - halfWidth, y);
    dc->LineTo(x + halfWidth, y);
    dc->MoveTo(x, y - halfHeight);
    dc->LineTo(x, y + halfHeight);
}

// Does nothing while the handles are hidden. Callers pair it around a centre change: the first
// call erases the cross and the second draws it at the new place.
void TransformMode::ToggleCentreCross() {
    if (!handlesShown) return;
    XorFeedback::DrawInView(*this, [this](CDC* dc, const floatTMatrix& m) {
        CPen pen(PS_SOLID, 1, HandlePen);
        CGdiSelection penSelection(dc, &pen);
        const int oldRop = dc->SetROP2(R2_XORPEN);
        DrawCentreCross(dc, m);
        dc->SetROP2(oldRop);
    });
}

void TransformMode::Apply(const floatTMatrix& m, const char* step) {
    CSignDoc* doc = Doc();
    if (!doc || IsIdentity(m)) return;
    // A refused matrix changes nothing and only beeps.
    if (!doc->m_sheet.AcceptsTransform(m)) {
        MessageBeep(0);
        return;
    }
    doc->UpdateSelectedObjects();
    doc->m_sheet.TransformObjects(m, 1);
    Finish(step);
}

BOOL TransformMode::OnLButtonDown(UINT, int x, int y) {
    CSignDoc* doc = Doc();
    if (!doc) return TRUE;
    floatPoint p;
    view->ClientToWorld(x, y, p);
    hitHandle = HitHandle(p);
    const floatBBox& b = doc->m_sheet.m_bbSelection;
    switch (hitHandle) {
    case -1:
        // Outside every handle: back to the selection tool.
        view->InstallMode(NextTool<SelectMode>());
        return TRUE;
    case 0:
    case 1:
    case 2:
    case 3: {
        const floatPoint corners[4] = {
            {b.left, b.top}, {b.right, b.top}, {b.right, b.bottom}, {b.left, b.bottom}};
        // The rotation angle is measured from this corner as seen from the centre.
        anchor = corners[hitHandle];
        dragState = Rotating;
        view->SetCapture();
        captured = TRUE;
        dragMatrix.IdentMatrix();
        feedback.Toggle();
        return TRUE;
    }
    case 4:
    case 5:
    case 6:
    case 7:
        dragState = Skewing;
        view->SetCapture();
        captured = TRUE;
        dragMatrix.IdentMatrix();
        feedback.Toggle();
        return TRUE;
    case 8:
        dragState = MovingCentre;
        view->SetCapture();
        captured = TRUE;
        return TRUE;
    case 9:
        // x' = 2cx - x flips the selection across the vertical line through the centre. With cx =
        // 20, x = 25 goes to 15.
        Apply(floatTMatrix(-1, 0, 0, 1, 2 * centre.x, 0), "Mirror vertically");
        return TRUE;
    case 10:
        Apply(floatTMatrix(1, 0, 0, -1, 0, 2 * centre.y), "Mirror horizontally");
        return TRUE;
    default:
        return TRUE;
    }
}

void TransformMode::OnMouseMove(UINT flags, int x, int y) {
    CSignDoc* doc = Doc();
    if (!doc) return;
    floatPoint p;
    view->ClientToWorld(x, y, p);
    // Ctrl turns and skews by whole degrees.
    if (dragState == Rotating || dragState == Skewing) ShowKeyHints(0, 1, 0, 0);
    if (dragState == Rotating) {
        StartTimer();
        feedback.Hide();
        // The difference of the two angles lies between -2π and 2π. The remainder folds it into -π
        // to π, so 170° to -170° gives 20°, not -340°.
        const double a0 = std::atan2(double(anchor.y) - centre.y, double(anchor.x) - centre.x);
        const double a1 = std::atan2(double(p.y) - centre.y, double(p.x) - centre.x);
        double a = std::remainder(a1 - a0, 2 * M_PI);
        // Rounds to whole degrees: 0.2 rad is 11.46°, which becomes 11°, or 0.19199 rad.
        if (flags & MK_CONTROL) a = std::floor(float(a) * 57.29578f + 0.5f) * 0.017453292f;
        rotation = a;
        dragMatrix = AboutCentre(a);
        if (!doc->m_sheet.AcceptsTransform(dragMatrix)) {
            // A refused matrix is previewed as identity, so the objects show unmoved.
            dragMatrix.IdentMatrix();
            MessageBeep(0);
        }
        feedback.Toggle();
        UpdateSizeFields(nullptr);
    } else if (dragState == Skewing) {
        StartTimer();
        feedback.Hide();
        dragMatrix = SkewMatrix(hitHandle, p, (flags & MK_CONTROL) != 0);
        if (!doc->m_sheet.AcceptsTransform(dragMatrix)) {
            dragMatrix.IdentMatrix();
            MessageBeep(0);
        }
        feedback.Toggle();
        // The top's shift against the bottom over the height, or the left side's rise
        // against the right side over the width.
        skew = hitHandle == 4 || hitHandle == 6 ? std::atan(double(dragMatrix.m21))
                                                : std::atan(-double(dragMatrix.m12));
        UpdateSizeFields(nullptr);
    } else if (dragState == MovingCentre) {
        // The snap proximity is in pixels and is turned into world units.
        doc->SnapPoint(&p, float(view->Sheet().SnapProximity) / Scale(), 0);
        ToggleCentreCross();
        centre = p;
        ToggleCentreCross();
        UpdateSizeFields(nullptr);
    } else if (dragState == Idle) {
        ShowKeyHints(0, 0, 0, 0);
        const int handle = HitHandle(p);
        if (handle == -1) {
            // The cross where a right press could level a line.
            SetViewCursor(
                ::LoadCursorA(nullptr, FindLineUnderPointer(x, y) ? IDC_CROSS : IDC_ARROW));
        } else {
            UpdateCursor(handle);
        }
    }
}

BOOL TransformMode::OnLButtonUp(UINT, int, int) {
    ::ReleaseCapture();
    captured = FALSE;
    StopTimer();
    if (dragState == Rotating || dragState == Skewing) {
        feedback.Hide();
        // The preview goes back onto the objects, wherever they end up.
        if (shownMatrix != floatTMatrix()) {
            ToggleFeedback(FALSE, TRUE);
            shownMatrix.IdentMatrix();
            ToggleFeedback(FALSE, TRUE);
        }
        // The centre keeps its place on the sheet.
        Apply(dragMatrix, dragState == Rotating ? "Rotate" : "Skew");
        dragMatrix.IdentMatrix();
    }
    rotation = skew = 0;
    dragState = Idle;
    UpdateSizeFields(nullptr);
    return TRUE;
}

// k is the pointer's offset from the box's middle over the box's extent across the drag, so the
// middle of the dragged side lands under the pointer while the opposite side stays. For example, a
// box 100 wide and 50 high with its top handle dragged to x = 75 gives k = 25/50 = 0.5, and the
// top moves by 25.
floatTMatrix TransformMode::SkewMatrix(int handle, const floatPoint& p, bool wholeDegrees) {
    floatTMatrix identity;
    CSignDoc* doc = Doc();
    if (!doc) return identity;
    const floatBBox& b = doc->m_sheet.m_bbSelection;
    const float w = b.right - b.left, h = b.top - b.bottom;
    const float cx = (b.left + b.right) / 2, cy = (b.bottom + b.top) / 2;
    const bool horizontal = handle == 4 || handle == 6;
    const float extent = horizontal ? h : w;
    // A box with no height (for the top or bottom handle) or no width (for the side handles) gives
    // identity, which avoids dividing by zero.
    if (!(extent > 0)) return identity;
    // The dragged side follows the pointer; the opposite side stays.
    double k = 0;
    switch (handle) {
    case 4:
        k = (p.x - cx) / extent;
        break;
    case 6:
        k = (cx - p.x) / extent;
        break;
    case 5:
        k = (p.y - cy) / extent;
        break;
    default:
        k = (cy - p.y) / extent;
        break;
    }
    // Rounds the slope through its angle: k = 0.5 is 26.57°, which becomes 27°, so k = 0.5095.
    if (wholeDegrees) k = std::tan(std::round(std::atan(k) * 180 / M_PI) * M_PI / 180);
    const float f = float(k);
    if (horizontal) {
        const float py = handle == 4 ? b.bottom : b.top;
        return floatTMatrix(1, 0, f, 1, -f * py, 0); // x' = x + k (y - py)
    }
    const float px = handle == 5 ? b.left : b.right;
    return floatTMatrix(1, f, 0, 1, 0, -f * px); // y' = y + k (x - px)
}

void TransformMode::RotateBy(double degrees) {
    Apply(AboutCentre(degrees * 0.017453292519943295), "Rotate");
}

void TransformMode::SkewBy(double degrees) {
    // Angles outside ±80°, or NaN, are refused with a message, since the tangent grows without
    // bound toward 90°. An angle of 0 is a no-op. 45° gives k = 1, so a point h above the bottom
    // moves by h.
    if (!(degrees >= -80 && degrees <= 80)) {
        AfxMessageBox(TransformIds::BadSkew, MB_OK);
        return;
    }
    CSignDoc* doc = Doc();
    if (!doc || degrees == 0) return;
    const floatBBox& b = doc->m_sheet.m_bbSelection;
    const float py = b.bottom;
    const float k = float(std::tan(degrees * 0.017453292519943295));
    // x' = x + k (y - py): the bottom edge stays, the top moves right for a positive angle.
    Apply(floatTMatrix(1, 0, k, 1, -k * py, 0), "Skew");
}

// Finds a straight, non-degenerate path segment within mouse tolerance of the pointer and returns
// the rotation that would level it. The angle is negated, and angles beyond ±45° are folded by
// 90°: a line at 80° gives -80°, which becomes 10° and turns the line upright instead of level.
std::optional<double> TransformMode::FindLineUnderPointer(int x, int y) {
    CSignDoc* doc = Doc();
    if (!doc || !view) return std::nullopt;
    floatPoint p;
    view->ClientToWorld(x, y, p);
    const float tolerance = float(view->Sheet().UsableMouseSens()) / Scale();
    floatPoint hitPoint = p;
    CSignObj* obj = doc->m_sheet.HitTest(hitPoint, tolerance, 1, 2);
    Path* path = obj ? obj->GetPath() : nullptr;
    if (path == nullptr) return std::nullopt;
    unsigned sub = 0, member = 0;
    std::uint32_t param = 0;
    if (!path->IsBeside(p, tolerance, sub, member, param)) return std::nullopt;
    const PathMember& m = path->subPaths[std::uint16_t(sub)].members[std::uint16_t(member)];
    if (m.IsCurve()) return std::nullopt;
    const double dx = double(m.end.x) - m.start.x, dy = double(m.end.y) - m.start.y;
    if (dx == 0 && dy == 0) return std::nullopt;
    // An upright line is upright already.
    double a = dx == 0 ? 0.0 : -std::atan(dy / dx);
    if (a > M_PI / 4) a -= M_PI / 2;
    if (a < -M_PI / 4) a += M_PI / 2;
    return a;
}

// Builds a context menu from the sheet menu's second popup, adds the two deskew items from the
// text context menu, and greys out those that do not apply. The angle of the line under the
// pointer is kept in rotation for OnDeskew. The view owns the menu, so a chosen command is routed
// back through this mode's message map.
BOOL TransformMode::OnRButtonDown(UINT, int x, int y) {
    CSignDoc* doc = Doc();
    if (!doc || !view) return TRUE;
    CMenu menu, items;
    if (!menu.LoadMenu(IDR_SHEET_MENU)) return TRUE;
    CMenu* popup = menu.GetSubMenu(1);
    if (popup != nullptr && items.LoadMenu(IDR_TEXT_CONTEXT_MENU)) {
        popup->AppendMenu(MF_SEPARATOR);
        CopyMenuItem(&items, popup, ID_DESKEW_TOOL);
        CopyMenuItem(&items, popup, ID_DESKEW_LINE);
        items.DestroyMenu();
        const std::optional<double> level = FindLineUnderPointer(x, y);
        rotation = level.value_or(0);
        if (!level) popup->EnableMenuItem(ID_DESKEW_LINE, MF_BYCOMMAND | MF_GRAYED);
        if (doc->m_sheet.UpdateSelection() == 0)
            popup->EnableMenuItem(ID_DESKEW_TOOL, MF_BYCOMMAND | MF_GRAYED);
        CPoint screen(x, y);
        view->ClientToScreen(&screen);
        popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, view);
    }
    menu.DestroyMenu();
    return TRUE;
}

void TransformMode::OnDeskew() {
    // Unlike a drag, the command has no preview that would have refused it: Apply asks.
    Apply(AboutCentre(rotation), "Deskew");
    // Resets the kept angle so that the rotation field shows 0 again.
    rotation = 0;
    UpdateSizeFields(nullptr);
}
