/*
 * Lets the user copy one object's look onto another by dragging from it. Hovering picks the source
 * object. A left or right press captures the mouse and shows the source's fill or outline colour
 * in the status bar. The release over another object applies the colour as one "Color change"
 * step. source, target and pressFlags are carried from move to press to release and cleared after
 * each release. A drag that leaves the view is sent on to the main frame as a control drag
 * carrying dragSource's parameter.
 */
#include "effects/ColoringMode.h"

#include <algorithm>
#include <cmath>

#include <app/AppSettings.h>
#include <doc/CSignDoc.h>
#include <doc/SignDocSettings.h>
#include <mfc/CFrameWnd.h>
#include <mfc/CStatusBar.h>
#include <mfc/FrameworkIds.h>
#include <mfc/CWinApp.h>
#include <model/CFillObj.h>
#include <model/CGroupObj.h>
#include <model/CObjTreeIterator.h>
#include <model/CSign.h>
#include <sheet/COleSheetView.h>
#include <support/PrivateMessages.h>
#include <view/CSignView.h>
#include <win32/user.h>

IMPLEMENT_DYNCREATE(ColoringMode, ToolMode)

BEGIN_MESSAGE_MAP(ColoringMode, ToolMode)
ON_COMMAND(ColoringIds::Leave, OnLeave)
END_MESSAGE_MAP()

namespace {

// True while the key is held at this moment: the high bit of GetKeyState is the pressed state.
bool KeyDown(int key) {
    return (::GetKeyState(key) & 0x8000) != 0;
}

HCURSOR ResourceCursor(UINT id) {
    return ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id));
}

} // namespace

// A colour of 0xFFFFFFFF stands for no colour and prints the noColor text. Otherwise CMYK comes
// from the complements with the shared part moved into K: RGB(100,150,200) gives complements
// 155,105,55, so K=55 and CMYK(100,50,0,55).
CString ColoringMode::ColorText(const CString& label, COLORREF color, const CString& noColor) {
    CString text;
    if (color == 0xFFFFFFFF) {
        text = label + " : " + noColor;
        return text;
    }
    const int r = int(color & 0xFF), g = int((color >> 8) & 0xFF), b = int((color >> 16) & 0xFF);
    const int c1 = 255 - r, m1 = 255 - g, y1 = 255 - b;
    const int k = std::min({c1, m1, y1});
    text.Format("%s : RGB(%3d,%3d,%3d)   CMYK(%3d,%3d,%3d,%3d)", LPCSTR(label), r, g, b,
                std::max(c1 - k, 0), std::max(m1 - k, 0), std::max(y1 - k, 0), k);
    return text;
}

// Maps src onto dst. Example: a source with left=right=5 and a target from 10 to 20 keeps scale 1
// on x and gets dx = 15 - 5 = 10, moving it centre onto centre.
floatTMatrix ColoringMode::FitMatrix(const floatBBox& src, const floatBBox& dst) {
    floatTMatrix m;
    TransferBBox(src, dst, m, 1, 1, 0, 0, 0);
    // A box without width (height) gives no scale on that axis: it keeps 1.
    if (src.right == src.left || dst.right == dst.left) {
        m.m11 = 1;
        m.dx = (dst.left + dst.right) / 2 - (src.left + src.right) / 2;
    }
    if (src.top == src.bottom || dst.top == dst.bottom) {
        m.m22 = 1;
        m.dy = (dst.bottom + dst.top) / 2 - (src.bottom + src.top) / 2;
    }
    return m;
}

// Auto-scroll is saved and turned off while the tool is current; Deactivate puts it back.
void ColoringMode::Activate() {
    if (auto* signView = dynamic_cast<CSignView*>(view)) signView->LoadModeToolBar(ColoringIds::ToolBar);
    if (view != nullptr) {
        savedAutoScroll = view->autoScrollOn;
        view->autoScrollOn = FALSE;
    }
}

// Releases a capture still held by an unfinished drag, so the next tool does not inherit it.
void ColoringMode::Deactivate(COleOperatingMode*) {
    if (view == nullptr) return;
    if (::GetCapture() == view->m_hWnd) ::ReleaseCapture();
    view->autoScrollOn = savedAutoScroll;
    source = target = nullptr;
}

// Posted rather than sent, so the switch to the selection tool runs after this command handler has
// returned.
void ColoringMode::OnLeave() {
    if (view != nullptr) view->PostMessage(WM_COMMAND, ColoringIds::SelectTool, 0);
}

bool ColoringMode::InClient(int x, int y) const {
    CRect client;
    view->GetClientRect(&client);
    return client.PtInRect(CPoint(x, y)) != FALSE;
}

// The pick distance is the sheet's mouse sensitivity in pixels turned into world units by the
// matrix's x scale. At 2 pixels per unit, a sensitivity of 3 gives 1.5. Without settings the
// detail level is 2. Shift changes the last HitTest argument from 0 to 2.
CSignObj* ColoringMode::HitAt(const floatPoint& point, UINT flags) const {
    CSignDoc* doc = Doc();
    if (doc == nullptr) return nullptr;
    floatTMatrix m;
    view->GetWorldToClientMatrix(m);
    const double scale = std::hypot(double(m.m11), double(m.m12));
    const float tol = scale > 0 ? float(view->Sheet().UsableMouseSens() / scale) : 0;
    const AppSettings* settings = FindSettings(view);
    const int detail = settings != nullptr ? settings->Doc.Detail : 2;
    floatPoint p = point;
    return doc->m_sheet.HitTest(p, tol, detail, (flags & MK_SHIFT) ? 2 : 0);
}

// Stored in the view as well, so the view keeps showing this cursor when it sets the cursor again.
void ColoringMode::SetViewCursor(HCURSOR cursor) {
    if (view != nullptr) view->cursor = cursor;
    ::SetCursor(cursor);
}

void ColoringMode::ShowHints() {
    ShowKeyHints(1, source != nullptr && source->m_pFill != nullptr, 0, 1);
}

// Without capture this is hovering and picks the source. With capture it looks for a target, and
// the source itself or empty sheet counts as no target.
void ColoringMode::OnMouseMove(UINT flags, int x, int y) {
    if (view == nullptr) return;
    const bool inside = InClient(x, y);
    const bool dragging = ::GetCapture() == view->m_hWnd;
    if (!inside && dragging) {
        // Out of the view: the drag goes on as a control drag through the main frame.
        if (CWnd* frame = view->GetParentFrame())
            frame->SendMessage(WM_CTRLDRAGOVER, WPARAM(flags), dragSource.Param());
        target = nullptr;
        return;
    }
    floatPoint p;
    view->ClientToWorld(x, y, p);
    const bool shift = (flags & MK_SHIFT) != 0;
    if (dragging) {
        ShowHints();
        target = inside ? HitAt(p, flags) : nullptr;
        if (target == nullptr || target == source) {
            target = nullptr;
            SetViewCursor(ResourceCursor(ColoringIds::CursorNone));
        } else {
            SetViewCursor(ResourceCursor(shift ? ColoringIds::CursorTargetShift
                                               : ColoringIds::CursorTarget));
        }
        return;
    }
    // Outside the view nothing is picked, so a press there does nothing.
    source = inside ? HitAt(p, flags) : nullptr;
    target = nullptr;
    if (source != nullptr) {
        ShowHints();
        SetViewCursor(ResourceCursor(shift ? ColoringIds::CursorPickShift : ColoringIds::CursorPick));
    } else {
        ShowKeyHints(1, 0, 0, 1);
        SetViewCursor(::LoadCursorA(nullptr, IDC_CROSS));
    }
}

// A right press arrives here too. Its flags carry MK_RBUTTON, which selects the outline colour
// instead of the fill colour.
BOOL ColoringMode::OnLButtonDown(UINT flags, int, int) {
    if (view == nullptr) return TRUE;
    if (source == nullptr) {
        ::SetCursor(view->cursor);
        return TRUE;
    }
    SetViewCursor(ResourceCursor(ColoringIds::CursorNone));
    view->SetCapture();
    pressFlags = flags;
    const bool outline = (flags & MK_RBUTTON) != 0;
    const COLORREF color = outline ? COLORREF(source->m_clrOutline) : source->GetColor();
    dragSource.color = color;
    CString label, none;
    label.LoadString(outline ? ColoringIds::LabelOutline : ColoringIds::LabelFill);
    none.LoadString(ColoringIds::NoColor);
    const CString text = ColorText(label, color, none);
    if (CFrameWnd* frame = view->GetParentFrame()) {
        frame->SetMessageText(text);
        // Repaints the status bar at once, so the colour text shows while the mouse is captured.
        if (CWnd* bar = frame->GetControlBar(AFX_IDW_STATUS_BAR)) bar->UpdateWindow();
    }
    return TRUE;
}

BOOL ColoringMode::OnRButtonDown(UINT flags, int x, int y) {
    return OnLButtonDown(flags, x, y);
}

BOOL ColoringMode::OnRButtonUp(UINT flags, int x, int y) {
    return OnLButtonUp(flags, x, y);
}

// Handles the right button's release as well. Without capture or a source, the release only clears
// the state.
BOOL ColoringMode::OnLButtonUp(UINT flags, int x, int y) {
    if (view == nullptr) return TRUE;
    const bool dragging = ::GetCapture() == view->m_hWnd;
    if (dragging) ::ReleaseCapture();
    if (!dragging || source == nullptr) {
        source = target = nullptr;
        return TRUE;
    }
    // Outside the view the drop goes to the frame with the flags saved at the press, not the
    // release flags, so the receiver knows which button started the drag.
    if (!InClient(x, y)) {
        if (CWnd* frame = view->GetParentFrame())
            frame->SendMessage(WM_CTRLDROP, WPARAM(pressFlags), dragSource.Param());
        source = target = nullptr;
        return TRUE;
    }
    // The release point decides, whatever the last move saw.
    floatPoint p;
    view->ClientToWorld(x, y, p);
    target = HitAt(p, flags);
    if (target == nullptr || target == source) {
        source = target = nullptr;
        return TRUE;
    }
    ApplyTo(target, flags);
    source = target = nullptr;
    return TRUE;
}

// Which change is made depends on the press buttons, and on Alt and Ctrl at release time. A press
// with both buttons counts as right and copies the outline colour.
void ColoringMode::ApplyTo(CSignObj* obj, UINT releaseFlags) {
    CSignDoc* doc = Doc();
    if (doc == nullptr) return;
    const bool alt = KeyDown(VK_MENU);
    // The fill or transparency is fitted to the target's box unless Ctrl is held at release.
    const bool fit = (releaseFlags & MK_CONTROL) == 0;
    const bool left = (pressFlags & MK_LBUTTON) != 0 && (pressFlags & MK_RBUTTON) == 0;
    const bool right = (pressFlags & MK_RBUTTON) != 0;
    floatBBox before = *obj->GetBBox();
    const floatTMatrix m = FitMatrix(*source->GetBBox(), *obj->GetBBox());
    if (!obj->IsGroup()) {
        if (left && !alt) {
            if (source->m_pFill == nullptr) {
                obj->SetColor(source->GetColor());
            } else {
                obj->SetFill(source->m_pFill);
                if (fit) obj->TransformFill(m);
            }
        } else if (left && alt) {
            obj->SetTransparencyFill(source->m_pTransparencyFill);
            obj->m_fTransparency = source->m_fTransparency;
            if (fit) obj->TransformTransparency(m);
        } else if (right) {
            obj->SetOutlineColor(source->m_clrOutline);
        }
    } else {
        // A group and every member found by the tree iterator get the same fill, or the source's
        // plain colour if the source has no fill.
        auto* group = dynamic_cast<CGroupObj*>(obj);
        if (left && !alt) {
            CFillObj* fill = source->m_pFill;
            CFillObj* fitted = nullptr;
            // The fitted clone is acquired before any object is given it and released after the
            // loop, so the tool holds it for the whole loop.
            if (fit && fill != nullptr) {
                fitted = fill->Clone();
                AcquireShared(fitted);
                fitted->Transform(m);
                fill = fitted;
            }
            obj->SetFill(fill);
            if (group != nullptr) {
                CObjTreeIterator it(&group->m_children);
                for (it.First(); !it.IsDone(); it.Next()) {
                    CSignObj* member = it.Current();
                    if (member == nullptr) continue;
                    if (source->m_pFill == nullptr)
                        member->SetColor(source->GetColor());
                    else
                        member->SetFill(fill);
                }
            }
            ReleaseShared(fitted);
        } else if (left && alt) {
            obj->SetTransparencyFill(source->m_pTransparencyFill);
            obj->m_fTransparency = source->m_fTransparency;
            if (fit) obj->TransformTransparency(m);
        } else if (right && group != nullptr) {
            CObjTreeIterator it(&group->m_children);
            for (it.First(); !it.IsDone(); it.Next())
                if (CSignObj* member = it.Current()) member->SetOutlineColor(source->m_clrOutline);
        }
    }
    obj->UpdateStamp();
    obj->RefreshBBox();
    // The redrawn area is the union of the old and new boxes, so anything the change uncovered is
    // painted too.
    before += *obj->GetBBox();
    doc->UpdateAllViews(nullptr, 0, reinterpret_cast<CObject*>(&before));
    doc->RecordStep("Color change");
}

// Pressing or releasing Ctrl or Shift replays a mouse move at the cursor's position with the new
// modifier flags. The cursor then switches between its Shift and plain forms without the mouse
// moving. During a drag the buttons saved at the press are added to the flags.
void ColoringMode::OnKeyDown(UINT, UINT, UINT) {
    UINT flags = 0;
    if (KeyDown(VK_CONTROL)) flags |= MK_CONTROL;
    if (KeyDown(VK_SHIFT)) flags |= MK_SHIFT;
    if (view != nullptr && ::GetCapture() == view->m_hWnd) flags |= pressFlags & (MK_LBUTTON | MK_RBUTTON);
    POINT cursor;
    ::GetCursorPos(&cursor);
    if (view != nullptr) {
        view->ScreenToClient(&cursor);
        OnMouseMove(flags, cursor.x, cursor.y);
    }
}

void ColoringMode::OnKeyUp(UINT key, UINT repeat, UINT flags) {
    OnKeyDown(key, repeat, flags);
}
