// The bitmap sheet: its target, previews and undo steps; the pages' shared frame; the slider
// dialog.
#include "content/CBmpSheet.h"

#include <algorithm>

#include <mfc/CDC.h>
#include <mfc/CWaitCursor.h>
#include <model/CSign.h>
#include <model/UndoList.h>
#include <rasterkit/TexturePaint.h>
#include <support/PrivateMessages.h>
#include <win32/controls.h>
#include <win32/user.h>
#include <win32/userdraw.h>
#include <win32/wingdi.h>

#include "content/CBitmapObj.h"

IMPLEMENT_DYNAMIC(CBmpSheet, CPropertySheet)

CBitmapObj* SingleSelectedBitmap(CSign& sign) {
    // Returns null when nothing is selected, when a second selected object turns up, or when the
    // one selected object is not a bitmap object.
    CSignObj* only = nullptr;
    for (int i = 0; i < sign.GetSize(); ++i) {
        auto* obj = static_cast<CSignObj*>(sign.GetAt(i));
        if (obj == nullptr || !obj->m_bSelected) continue;
        if (only != nullptr) return nullptr;
        only = obj;
    }
    return dynamic_cast<CBitmapObj*>(only);
}

CBmpSheet::CBmpSheet(BmpSheetHost* host, CWnd* parent)
    : CPropertySheet(UINT(IDS_BMP_SHEET_CAPTION), parent), effectsPage(this), colorResPage(this),
      resizePage(this), host(host) {
    // The pages' tab order follows the order in which they are added.
    AddPage(&effectsPage);
    AddPage(&colorResPage);
    AddPage(&resizePage);
}

CBmpSheet::~CBmpSheet() = default;

BEGIN_MESSAGE_MAP(CBmpSheet, CPropertySheet)
ON_WM_SHOWWINDOW()
ON_WM_DESTROY()
ON_MESSAGE(WM_SHEETFOLLOWSELECTION, OnFollowSelection)
END_MESSAGE_MAP()

void CBmpSheet::OnShowWindow(BOOL show, UINT status) {
    // Hiding frees the preview pictures and sets previewReady to 0, so the next paint builds them
    // again.
    if (!show) DestroyPreviews();
    CPropertySheet::OnShowWindow(show, status);
}

BOOL CBmpSheet::OnInitDialog() {
    const BOOL result = CPropertySheet::OnInitDialog();
    // Each page applies with its own button; the sheet's one button closes it.
    for (int id : {IDOK, ID_APPLY_NOW, IDHELP})
        if (CWnd* button = GetDlgItem(id)) button->ShowWindow(SW_HIDE);
    // Only the cancel button stays, relabelled, and it closes the sheet. The fallback text covers
    // a missing string.
    if (CWnd* close = GetDlgItem(IDCANCEL)) {
        CString text;
        if (!text.LoadString(IDS_BMP_SHEET_CLOSE)) text = "Close";
        close->SetWindowText(text);
    }
    return result;
}

BOOL CBmpSheet::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The window is destroyed only when OK or Cancel has left it hidden after the base handling.
    const BOOL handled = CPropertySheet::OnCommand(wParam, lParam);
    const WORD id = LOWORD(DWORD(wParam));
    if (HIWORD(DWORD(wParam)) == BN_CLICKED && (id == IDOK || id == IDCANCEL) &&
        m_hWnd != nullptr && !IsWindowVisible())
        DestroyWindow();
    return handled;
}

void CBmpSheet::OnDestroy() {
    DestroyPreviews();
    // The picture may go while the sheet is closed: an opened sheet takes the selection anew.
    target = nullptr;
    followPosted_ = false; // a pending request goes with the window
    CPropertySheet::OnDestroy();
}

void CBmpSheet::UpdateFromSelection() {
    // SetBitmap ignores the call when the selection still holds the same picture, so following the
    // selection keeps the current preview.
    CBitmapObj* obj = host != nullptr ? SingleSelectedBitmap(host->GetSheetSign()) : nullptr;
    SetBitmap(obj != nullptr ? obj->bitmap : nullptr, true);
}

void CBmpSheet::FollowSelectionLater() {
    // At most one follow request waits in the queue. A failed post leaves the flag clear, so the
    // next call tries again.
    if (followPosted_ || m_hWnd == nullptr) return;
    followPosted_ = PostMessage(WM_SHEETFOLLOWSELECTION) != FALSE;
}

LRESULT CBmpSheet::OnFollowSelection(WPARAM, LPARAM) {
    followPosted_ = false;
    UpdateFromSelection();
    return 0;
}

void CBmpSheet::ReloadFromSelection() {
    CBitmapObj* obj = host != nullptr ? SingleSelectedBitmap(host->GetSheetSign()) : nullptr;
    // The old target is neither compared nor read: it may be gone.
    target = nullptr;
    // Clearing target makes SetBitmap act even when the selection holds the same pointer. With
    // previewReady at 0, the next paint rebuilds the source picture. With nothing selected, the
    // page is refreshed so it shows the prompt.
    previewReady = 0;
    previewResult.Destroy();
    if (obj != nullptr) {
        SetBitmap(obj->bitmap, true);
    } else if (m_hWnd != nullptr) {
        if (auto* page = dynamic_cast<BmpSheetPage*>(GetActivePage())) page->Refresh(true);
    }
}

void CBmpSheet::SetBitmap(CSharedBmp* bitmap, bool refresh) {
    // The same picture changes nothing, preview state included. Passing refresh as false lets
    // PrepareUndo switch pictures without redrawing the page.
    if (bitmap == target) return;
    CWaitCursor wait;
    target = bitmap;
    previewReady = 0;
    if (!refresh || m_hWnd == nullptr) return;
    if (auto* page = dynamic_cast<BmpSheetPage*>(GetActivePage())) page->Refresh(true);
}

void CBmpSheet::PreparePreview(const RECT& control) {
    if (previewReady) return;
    // previewReady is set before the checks, so an empty target or a failed Create is not retried
    // on every paint.
    previewReady = 1;
    previewSource.Destroy();
    previewResult.Destroy();
    if (target == nullptr || target->image.IsEmpty()) return;
    CDib& image = target->image;
    const int cw = std::max(1, int(control.right - control.left)),
              ch = std::max(1, int(control.bottom - control.top));
    // The picture fitted into the control, its proportions kept.
    const double s = std::min(double(cw) / image.GetWidth(), double(ch) / image.GetHeight());
    // Example: a 400 by 200 picture in a 100 by 100 control gives s = 0.25 and a 100 by 50
    // preview.
    const int w = std::max(1, int(image.GetWidth() * s + 0.5)),
              h = std::max(1, int(image.GetHeight() * s + 0.5));
    if (!previewSource.Create(w, h, 24)) return;
    // The scale uses the rounded size rather than s, so the picture fills the preview exactly.
    floatTMatrix m(float(w) / float(image.GetWidth()), 0, 0, float(h) / float(image.GetHeight()), 0,
                   0);
    TexturePaint(image, m, RECT{0, 0, w, h}, previewSource, 2);
}

void CBmpSheet::PrepareUndo() {
    CBitmapObj* obj = host != nullptr ? SingleSelectedBitmap(host->GetSheetSign()) : nullptr;
    if (obj == nullptr) {
        SetBitmap(nullptr, false);
        return;
    }
    // The effect goes onto a copy. The object takes the clone as its content, so the picture it
    // shared before is left as it was.
    CSharedBmp* clone = obj->bitmap->Clone();
    SetBitmap(clone, false);
    obj->SetSharedContent(clone);
    host->UpdateSelectedObjects();
    host->GetSheetUndo().RecordStep("Bitmap effect");
}

namespace {

// The preview control's own text, in its font, wrapped and centred in the empty box.
void DrawPrompt(LPDRAWITEMSTRUCT item) {
    char text[256] = {};
    const int length = ::GetWindowTextA(item->hwndItem, text, sizeof text);
    if (length <= 0) return;
    HDC dc = item->hDC;
    const HGDIOBJ font =
        reinterpret_cast<HGDIOBJ>(::SendMessageA(item->hwndItem, WM_GETFONT, 0, 0));
    const HGDIOBJ oldFont = font != nullptr ? ::SelectObject(dc, font) : nullptr;
    const RECT box = item->rcItem;
    RECT lines{box.left + 6, 0, box.right - 6, 0};
    ::DrawTextA(dc, text, length, &lines, DT_CALCRECT | DT_WORDBREAK | DT_CENTER | DT_NOPREFIX);
    // The first DrawText only measures the wrapped height inside 6-pixel margins. The text is then
    // centred vertically and kept inside the box when taller; at most 255 characters are drawn.
    const int height = int(lines.bottom - lines.top);
    lines.left = box.left + 6;
    lines.right = box.right - 6;
    lines.top = std::max(box.top, box.top + (box.bottom - box.top - height) / 2);
    lines.bottom = std::min(box.bottom, lines.top + height);
    const COLORREF oldColor = ::SetTextColor(dc, ::GetSysColor(COLOR_GRAYTEXT));
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    ::DrawTextA(dc, text, length, &lines, DT_WORDBREAK | DT_CENTER | DT_NOPREFIX);
    ::SetBkMode(dc, oldMode);
    ::SetTextColor(dc, oldColor);
    if (oldFont != nullptr) ::SelectObject(dc, oldFont);
}

} // namespace

void CBmpSheet::DrawPreview(LPDRAWITEMSTRUCT item) {
    CDC* dc = CDC::FromHandle(item->hDC);
    const CRect r(item->rcItem);
    dc->FillSolidRect(&r, RGB(255, 255, 255));
    // The effect's result is shown, centred, when there is one; otherwise the plain fitted picture
    // is. With neither, the control's own prompt text is drawn.
    CDib& shown = previewResult.IsEmpty() ? previewSource : previewResult;
    if (shown.IsEmpty()) {
        DrawPrompt(item);
        return;
    }
    const int x = r.left + (r.Width() - shown.GetWidth()) / 2,
              y = r.top + (r.Height() - shown.GetHeight()) / 2;
    shown.Paint(dc, RECT{0, 0, shown.GetWidth(), shown.GetHeight()},
                RECT{x, y, x + shown.GetWidth(), y + shown.GetHeight()}, 0);
}

void CBmpSheet::DestroyPreviews() {
    previewResult.Destroy();
    previewSource.Destroy();
    previewReady = 0;
}

// ---- the pages' frame

BEGIN_MESSAGE_MAP(BmpSheetPage, CPropertyPage)
ON_WM_DRAWITEM()
ON_CONTROL(BN_CLICKED, IDC_BMP_APPLY, OnApplyButton)
END_MESSAGE_MAP()

BOOL BmpSheetPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    Refresh(true);
    return TRUE;
}

BOOL BmpSheetPage::OnSetActive() {
    const BOOL first = CPropertyPage::OnSetActive();
    // Later activations call Refresh(false); only OnInitDialog passes true.
    if (m_hWnd != nullptr) Refresh(false);
    return first;
}

void BmpSheetPage::OnDrawItem(int id, LPDRAWITEMSTRUCT item) {
    if (id != IDC_BMP_PREVIEW || item == nullptr) return;
    // The preview is built on its first paint, at the control's own size.
    sheet->PreparePreview(item->rcItem);
    sheet->DrawPreview(item);
}

void BmpSheetPage::ShowTarget() {
    const bool on = sheet->target != nullptr;
    if (CWnd* w = GetDlgItem(IDC_BMP_APPLY)) w->EnableWindow(on);
    if (CWnd* preview = GetDlgItem(IDC_BMP_PREVIEW)) {
        CString prompt;
        // With no target, the control gets the select-picture prompt that DrawPreview shows. With
        // a target, its text is cleared.
        if (!on) prompt.LoadString(IDS_BMP_SELECT_PICTURE);
        preview->SetWindowText(prompt);
    }
}

void BmpSheetPage::UpdatePreview() {
    CWaitCursor wait;
    sheet->previewResult.Destroy();
    if (sheet->target != nullptr) {
        // A 96 by 96 box is used when the preview control is missing. The result is an effected
        // copy of the source, so the source stays for the next preview.
        CRect r(0, 0, 96, 96);
        if (CWnd* w = GetDlgItem(IDC_BMP_PREVIEW)) w->GetClientRect(&r);
        sheet->PreparePreview(r);
        if (void* copy = sheet->previewSource.Copy()) {
            sheet->previewResult.ChangeFromDIB(copy);
            ApplyTo(sheet->previewResult);
        }
    }
    if (CWnd* w = GetDlgItem(IDC_BMP_PREVIEW)) w->Invalidate();
}

void BmpSheetPage::OnApplyButton() {
    DoApply();
}

void BmpSheetPage::DoApply() {
    // PrepareUndo runs first so the effect lands on a fresh clone of the selected picture. Without
    // a single selected bitmap it clears the target, and nothing is applied.
    sheet->PrepareUndo();
    if (sheet->target == nullptr) return;
    CWaitCursor wait;
    // The effect goes onto the preview source as well as the picture. The old result is dropped so
    // the preview shows the applied effect.
    ApplyTo(sheet->previewSource);
    ApplyTo(sheet->target->image);
    sheet->previewResult.Destroy();
    if (CWnd* w = GetDlgItem(IDC_BMP_PREVIEW)) w->Invalidate();
}

// ---- the slider dialog

BEGIN_MESSAGE_MAP(CSliderValueDlg, CDialog)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

CSliderValueDlg::CSliderValueDlg(int value, CWnd* parent)
    : CDialog(IDD_SLIDER_VALUE, parent), value(value) {}

void CSliderValueDlg::ShowValue() {
    SetDlgItemInt(IDC_BMP_VALUE,
                  UINT(::SendDlgItemMessage(m_hWnd, IDC_BMP_SLIDER, TBM_GETPOS, 0, 0)), FALSE);
}

void CSliderValueDlg::OnHScroll(UINT, UINT, CScrollBar*) {
    ShowValue();
}

BOOL CSliderValueDlg::OnInitDialog() {
    // The slider runs from 0 to 100 with ticks and page steps 5 apart. The value passed in is
    // clamped, so 150 starts at 100.
    CDialog::OnInitDialog();
    ::SendDlgItemMessage(m_hWnd, IDC_BMP_SLIDER, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
    ::SendDlgItemMessage(m_hWnd, IDC_BMP_SLIDER, TBM_SETTICFREQ, 0, 5);
    ::SendDlgItemMessage(m_hWnd, IDC_BMP_SLIDER, TBM_SETPAGESIZE, 0, 5);
    ::SendDlgItemMessage(m_hWnd, IDC_BMP_SLIDER, TBM_SETPOS, TRUE, std::clamp(value, 0, 100));
    ShowValue();
    return TRUE;
}

void CSliderValueDlg::OnOK() {
    // The slider position becomes value only on OK; Cancel keeps the value passed in.
    value = int(::SendDlgItemMessage(m_hWnd, IDC_BMP_SLIDER, TBM_GETPOS, 0, 0));
    CDialog::OnOK();
}
