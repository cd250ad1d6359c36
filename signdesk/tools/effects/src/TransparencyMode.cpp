/*
 * Runs the transparency tool, a fill mode whose bar holds a slider and a percentage field for one
 * grey level. The slider's notifications reach OnCmdMsg and OnSliderNotify, and the field's commit
 * reaches OnFieldText. Both end in ApplySliderValue, which either sets the plain transparency of
 * the selected objects or drops the grey onto the highlighted handle of their transparency fill.
 * The slider can also be dragged onto the sheet to drop that grey where it hits the fill.
 * sliderPos stands in for the slider while no slider window exists, and
 * Options().TransparencySlider keeps the last position.
 */
#include "effects/TransparencyMode.h"

#include <app/ToolOptions.h>
#include <cmath>

#include <app/ModeToolBar.h>
#include <doc/CSignDoc.h>
#include <mfc/CFrameWnd.h>
#include <mfc/CToolBar.h>
#include <mfc/CWinApp.h>
#include <model/CFillObj.h>
#include <model/CSign.h>
#include <settings/NumberFields.h>
#include <sheet/COleSheetView.h>
#include <support/MeasureFields.h>
#include <view/CSignView.h>
#include <win32/user.h>

IMPLEMENT_DYNCREATE(TransparencyMode, FillMode)

namespace {

void SetStatusText(COleSheetView* view, const char* text) {
    if (view == nullptr) return;
    if (CFrameWnd* frame = view->GetParentFrame()) frame->SetMessageText(text);
}

// Slider position s as the percentage the field shows: s / 2 to one decimal.
float Percentage(int s) {
    // For s = 37: floor(185 + 0.5) = 185, and times 0.1 that gives 18.5.
    return float(std::floor(s * 0.5 * 10 + 0.5) * 0.1);
}

} // namespace

BOOL TransparencySlider::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam,
                                       LRESULT* pResult) {
    // Only horizontal scroll is handled here; every other notification goes to the base slider.
    if (message != WM_HSCROLL) return CDragSlider::OnChildNotify(message, wParam, lParam, pResult);
    // Each scroll step calls moved, which the mode sets to refresh its field; the message then
    // counts as handled with a result of 0.
    if (moved) moved();
    if (pResult != nullptr) *pResult = 0;
    return TRUE;
}

TransparencyMode::TransparencyMode() {
    startColor = RGB(0, 0, 0);
    endColor = RGB(255, 255, 255);
}

int TransparencyMode::SliderPos() const {
    // Before the bar is built, or if the slider could not be made, the remembered sliderPos stands
    // in for the window.
    return slider.m_hWnd != nullptr ? slider.GetPos() : sliderPos;
}

void TransparencyMode::SetSliderPos(int s) {
    sliderPos = s;
    if (slider.m_hWnd != nullptr) slider.SetPos(s);
    // Code -1 makes OnSliderNotify rewrite the field and the option without applying the value to
    // the design.
    OnSliderNotify(-1);
}

void TransparencyMode::BuildToolBar() {
    static const UINT buttons[18] = {0,     0,     0,     0,     0, 0, 0, 33004,
                                     33005, 33006, 33007, 33008, 0, 0, 0, FillIds::TextureFile,
                                     0,     0};
    CToolBar* bar = BuildFillBar(TransparencyIds::ToolBar, buttons, 18);
    if (bar == nullptr) return;
    // Button 16 becomes a 200-pixel separator, and its rectangle is where the slider window is
    // made.
    bar->SetButtonInfo(16, TransparencyIds::Slider, TBBS_SEPARATOR, 200);
    CRect r;
    bar->GetItemRect(16, &r);
    // If the slider cannot be created, the tool works from sliderPos alone.
    if (slider.Create(WS_CHILD | WS_VISIBLE | TBS_HORZ, r, bar, TransparencyIds::Slider)) {
        slider.SetRange(0, TransparencyIds::SliderMax);
        slider.SetPos(0);
        // Its drags go through the main frame to the window under the pointer, its clicks to
        // this tool through the frame's command routing.
        slider.targetWnd = view->GetParentFrame();
        // While the thumb moves the field shows its value.
        slider.moved = [this] { OnSliderNotify(-1); };
    }
    // The field sits at button 17, and its commit hands the text to OnFieldText only when
    // EnabledFieldText yields it.
    barFields.Add(bar, view,
                  {.index = 17,
                   .edit = &field,
                   .id = TransparencyIds::Field,
                   .widest = "88888",
                   .allowed = ".0123456789",
                   .commit = [this] {
                       CString text;
                       if (EnabledFieldText(field, text)) OnFieldText(text);
                   }});
    SetWindowFloat(&field, 0);
    RecalcModeToolBar(bar);
}

void TransparencyMode::DestroyToolBar() {
    // The base takes down the bar; the slider is this mode's own window, so it is destroyed here
    // as well.
    FillMode::DestroyToolBar();
    if (slider.m_hWnd != nullptr) slider.DestroyWindow();
}

// Gathers the distinct transparency fills of the selected objects, compared by pointer so that a
// fill shared by several objects is listed once, and checks whether the objects without such a
// fill share one transparency value.
void TransparencyMode::CollectFills() {
    CSignDoc* doc = Doc();
    CObArray found;
    BOOL uniform = TRUE;
    bool plain = false;
    float common = 0;
    if (doc != nullptr) {
        CSign& sheet = doc->m_sheet;
        for (int i = 0; i < sheet.GetSize(); ++i) {
            CSignObj* obj = sheet.GetObj(i);
            if (!obj->m_bSelected) continue;
            if (CFillObj* fill = obj->m_pTransparencyFill) {
                bool listed = false;
                for (int k = 0; k < found.GetSize() && !listed; ++k)
                    listed = found.GetAt(k) == fill;
                if (!listed) found.Add(fill);
            } else if (!plain) {
                plain = true;
                common = obj->m_fTransparency;
            } else if (obj->m_fTransparency != common) {
                // Only two plain objects with different values make the selection non-uniform;
                // objects with fills never do.
                uniform = FALSE;
            }
        }
    }
    SetFills(found);
    // A non-uniform selection disables both controls, since one slider value cannot show several
    // transparencies.
    if (slider.m_hWnd != nullptr) slider.EnableWindow(uniform);
    if (field.m_hWnd != nullptr) field.EnableWindow(uniform);
    const bool handleShown = TheFill() != nullptr && highlighted >= 0;
    // The slider follows the common value only when no fill handle is highlighted, so the level
    // shown by ShowHandleColor stays; int() truncates the product.
    if (uniform && plain && !handleShown) SetSliderPos(int(common * TransparencyIds::SliderMax));
}

void TransparencyMode::ApplyFill(CFillObj* fill) {
    CSignDoc* doc = Doc();
    if (doc == nullptr) return;
    // After the fill is set, CollectFills rebuilds the fill list and the controls; then the
    // objects and the view are redrawn and the change is recorded as one step.
    doc->m_sheet.SetSelectionTransparency(fill);
    CollectFills();
    doc->UpdateSelectedObjects();
    if (view != nullptr && view->m_hWnd != nullptr) view->Invalidate(FALSE);
    doc->RecordStep("Setting Fill");
}

void TransparencyMode::ApplySliderValue() {
    CSignDoc* doc = Doc();
    if (doc == nullptr) return;
    const int s = SliderPos();
    CFillObj* fill = TheFill();
    if (fill != nullptr) {
        floatPoint at;
        // Without a highlighted handle whose point can be found, there is nowhere to drop the
        // grey, so the method only beeps.
        if (highlighted < 0 || !fill->GetHandlePoint(highlighted, at)) {
            ::MessageBeep(0);
            return;
        }
        const float tol = PickTolerance();
        // The handle is remembered so that, after ChangeFill edits a copy of the fill, the same
        // handle is highlighted and current again.
        const int keep = highlighted;
        ChangeFill([&](CFillObj* copy) {
            copy->DropColor(at, tol, RGB(s, s, s));
            return true;
        });
        highlighted = currentHandle = keep;
        return;
    }
    // Several fills, or a selection for which UpdateSelection returns 0, give no single target for
    // a plain value.
    if (fills.GetSize() > 1 || doc->m_sheet.UpdateSelection() == 0) {
        ::MessageBeep(0);
        return;
    }
    // The slider's value to hundredths.
    const float value = float(std::floor(s * 0.005 * 100 + 0.5) * 0.01);
    CSign& sheet = doc->m_sheet;
    for (int i = 0; i < sheet.GetSize(); ++i) {
        CSignObj* obj = sheet.GetObj(i);
        if (!obj->m_bSelected) continue;
        obj->m_fTransparency = value;
        obj->UpdateStamp();
    }
    doc->UpdateSelectedObjects();
    doc->RecordStep("Setting Fill");
}

// Reads the red byte of the handle's stop colour as its grey level, shows half of it in the status
// bar and moves the slider to it; RGB(100, 100, 100) shows 50 and puts the slider at 100.
void TransparencyMode::ShowHandleColor(int index) {
    CFillObj* fill = TheFill();
    if (fill == nullptr || index < 0) return;
    const COLORREF color = fill->GetStopColor(index);
    // A stop without a colour leaves the status bar and the slider alone.
    if (color == NO_FILL_COLOR) return;
    const int level = int(color & 0xFF);
    CString format, text;
    format.LoadString(TransparencyIds::HandleLevelText);
    text.Format(format, level * 0.5);
    SetStatusText(view, text);
    SetSliderPos(level);
}

void TransparencyMode::OnSliderNotify(int code) {
    const int s = SliderPos();
    // Code -1, from the moved callback and from SetSliderPos, always refreshes the option and the
    // field; other codes do so only when the position changed.
    if (s != Options().TransparencySlider || code < 0) {
        Options().TransparencySlider = s;
        if (field.m_hWnd != nullptr) SetWindowFloat(&field, Percentage(s));
    }
    // Only code 0 (CN_COMMAND, passed on from OnCmdMsg) applies the value to the design.
    if (code == 0) ApplySliderValue();
}

void TransparencyMode::OnFieldText(const CString& text) {
    float p = 0;
    // Unreadable text, or a percentage outside 0..100, beeps and puts the slider's percentage back
    // into the field.
    if (!ParseFloatText(text, p) || p < 0 || p > 100) {
        ::MessageBeep(0);
        if (field.m_hWnd != nullptr) SetWindowFloat(&field, Percentage(SliderPos()));
        return;
    }
    // The slider takes twice the percentage, truncated: 37.5 gives 75, and 37.7 also gives 75. The
    // option is set directly rather than through OnSliderNotify, so the typed text is not
    // rewritten.
    sliderPos = int(2 * p);
    if (slider.m_hWnd != nullptr) slider.SetPos(sliderPos);
    Options().TransparencySlider = sliderPos;
    ApplySliderValue();
}

BOOL TransparencyMode::OnCmdMsg(UINT nID, int nCode, void* pExtra,
                                AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (nID == TransparencyIds::Slider) {
        // The idle update asks about the slider too: nothing moved then, and the field keeps
        // what is being typed into it.
        if (pHandlerInfo != nullptr || nCode == CN_UPDATE_COMMAND_UI) return TRUE;
        OnSliderNotify(nCode);
        return TRUE;
    }
    return FillMode::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---- the slider's value dragged onto the sheet

BOOL TransparencyMode::OnCtrlDragEnter(CWnd* sender, UINT, int, int) {
    // Only a drag that started on this tool's slider is taken; any other drag gets the arrow and
    // is refused.
    if (!FromSlider(sender)) {
        ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
        return FALSE;
    }
    ::SetCursor(::LoadCursorA(nullptr, IDC_CROSS));
    return TRUE;
}

BOOL TransparencyMode::OnCtrlDragLeave(CWnd* sender, UINT, int, int) {
    if (!FromSlider(sender)) return FALSE;
    ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
    return TRUE;
}

BOOL TransparencyMode::OnCtrlDragOver(CWnd* sender, UINT flags, int x, int y) {
    // Drags from anywhere else go to the base mode.
    if (!FromSlider(sender)) return COleOperatingMode::OnCtrlDragOver(sender, flags, x, y);
    CString format, text;
    format.LoadString(TransparencyIds::DragValueText);
    text.Format(format, double(Percentage(SliderPos())));
    SetStatusText(view, text);
    floatPoint p;
    view->ClientToWorld(x, y, p);
    CFillObj* fill = TheFill();
    // The drop cursor shows when the point lies within pick tolerance of the fill.
    if (fill != nullptr && fill->HitTest(p, PickTolerance()))
        ::SetCursor(::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(FillIds::CursorDrop)));
    else
        ::SetCursor(::LoadCursorA(nullptr, IDC_CROSS));
    return TRUE;
}

BOOL TransparencyMode::OnCtrlDrop(CWnd* sender, UINT flags, int x, int y) {
    if (!FromSlider(sender)) return COleOperatingMode::OnCtrlDrop(sender, flags, x, y);
    floatPoint p;
    view->ClientToWorld(x, y, p);
    CFillObj* fill = TheFill();
    const float tol = PickTolerance();
    // The grey is dropped only where the point hits the fill; a drop elsewhere still counts as
    // handled and changes nothing.
    if (fill != nullptr && fill->HitTest(p, tol)) {
        const int s = SliderPos();
        ChangeFill([&](CFillObj* copy) {
            copy->DropColor(p, tol, RGB(s, s, s));
            return true;
        });
    }
    return TRUE;
}
