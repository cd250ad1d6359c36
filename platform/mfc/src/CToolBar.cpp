/*
 * Implements a toolbar that keeps its buttons in m_buttons (id, style bits and image index) and
 * its pictures in one horizontal strip, m_bitmap, one image width per image. It lays the buttons
 * end to end in a row or a column and paints them itself. Buttons come from a toolbar resource, an
 * id array or TBBUTTON records, and images are appended to the strip from bitmaps. Mouse handling
 * uses m_tracking for the captured press, m_hot for flat hot tracking and m_flyBy for status-line
 * prompts, and a timer polls the pointer while either of the last two is set. SyncToolTips
 * rebuilds the tooltip window's tools after any change to buttons, sizes or bar style, and
 * OnNotify fills in tip text from command strings.
 */
#include "mfc/CToolBar.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>

#include "mfc/CCmdUI.h"
#include "mfc/CClientDC.h"
#include "mfc/CFrameWnd.h"
#include "mfc/CMiniFrameWnd.h"
#include "mfc/CWinApp.h"
#include "win32/controls.h"
#include "win32/resource.h"
#include "win32/toolbar.h"
#include "win32/userdraw.h"

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

BEGIN_MESSAGE_MAP(CToolBar, CControlBar)
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_CANCELMODE()
    ON_MESSAGE(TB_AUTOSIZE, OnAutoSize)
    ON_MESSAGE(TB_ADDBITMAP, OnAddBitmap)
    ON_MESSAGE(TB_ADDBUTTONS, OnAddButtons)
    ON_MESSAGE(TB_BUTTONCOUNT, OnButtonCount)
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CToolBar::CToolBar() {
    // Pixel margins around the buttons, used by GetItemRect and CalcFixedLayout.
    m_cxLeftBorder = 4;
    m_cxRightBorder = 4;
    m_cyTopBorder = 2;
    m_cyBottomBorder = 2;
}

CToolBar::~CToolBar() {
    if (m_hWndTip != nullptr && ::IsWindow(m_hWndTip)) ::DestroyWindow(m_hWndTip);
}

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    return CreateBar(nullptr, dwStyle, pParentWnd, nID);
}

// The rectangle is ignored; the bar's placement comes from the layout instead.
BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, CRect, UINT nID) {
    if (!Create(pParentWnd, dwStyle, nID)) return FALSE;
    // The control styles are the window's own (low word), so ModifyStyle switches them later.
    if (dwCtrlStyle & 0xFFFF) ModifyStyle(0, dwCtrlStyle & 0xFFFF);
    return TRUE;
}

bool CToolBar::IsFlat() const {
    return m_hWnd != nullptr && (GetStyle() & TBSTYLE_FLAT) != 0;
}

BOOL CToolBar::LoadToolBar(UINT nIDResource) {
    return LoadToolBar(MAKEINTRESOURCEA(WORD(nIDResource)));
}

// The resource is a run of little-endian words: version 1, image width, height, count, then count
// command ids. Three buttons therefore need 8 + 6 = 14 bytes. The null check on data comes before
// any word is read.
BOOL CToolBar::LoadToolBar(LPCSTR lpszResourceName) {
    HINSTANCE module = AfxGetResourceHandle();
    HRSRC found = ::FindResourceA(module, lpszResourceName, RT_TOOLBAR);
    if (found == nullptr) return FALSE;
    const auto* data = static_cast<const BYTE*>(::LockResource(::LoadResource(module, found)));
    const DWORD size = ::SizeofResource(module, found);
    auto word = [data](DWORD at) { return WORD(data[at] | (data[at + 1] << 8)); };
    if (data == nullptr || size < 8 || word(0) != 1) return FALSE;
    const int width = word(2), height = word(4), count = word(6);
    if (width <= 0 || height <= 0 || DWORD(8 + 2 * count) > size) return FALSE;
    std::vector<UINT> ids(static_cast<std::size_t>(count));
    // An id of 0 becomes a separator in SetButtons.
    for (int i = 0; i < count; ++i) ids[std::size_t(i)] = word(DWORD(8 + 2 * i));
    // The bitmap is loaded under the same name as the toolbar resource.
    if (!LoadBitmap(lpszResourceName)) return FALSE;
    // Buttons are seven pixels wider and taller than the images; SetSizes enforces its own minimum
    // on top of that.
    SetSizes(CSize(width + 7, height + 7), CSize(width, height));
    return SetButtons(ids.data(), count);
}

BOOL CToolBar::LoadBitmap(UINT nIDResource) {
    return LoadBitmap(MAKEINTRESOURCEA(WORD(nIDResource)));
}

// The old strip is replaced only once the new bitmap has loaded, so a failure keeps the current
// images.
BOOL CToolBar::LoadBitmap(LPCSTR lpszResourceName) {
    HBITMAP bitmap = ::LoadBitmapA(AfxGetResourceHandle(), lpszResourceName);
    if (bitmap == nullptr) return FALSE;
    m_bitmap.DeleteObject();
    m_bitmap.Attach(bitmap);
    if (m_hWnd != nullptr) Invalidate();
    return TRUE;
}

// Replaces all buttons. Non-separators take consecutive image indexes 0, 1, 2 and so on, skipping
// separators, whose image field holds their width instead. A null array gives buttons with id 0
// and images 0 to n-1, none of them separators.
BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount) {
    if (nIDCount < 0) return FALSE;
    m_buttons.assign(std::size_t(nIDCount), Button{});
    int image = 0;
    for (int i = 0; i < nIDCount; ++i) {
        Button& b = m_buttons[std::size_t(i)];
        b.id = lpIDArray != nullptr ? lpIDArray[i] : 0;
        if (lpIDArray != nullptr && b.id == 0) {
            b.style = TBBS_SEPARATOR;
            b.image = SD_TOOLBAR_SEPARATOR;
        } else {
            b.image = image++;
        }
    }
    if (m_hWnd != nullptr) Invalidate();
    SyncToolTips();
    return TRUE;
}

// The loaded bitmap is only copied into the strip, so it is deleted here; returns the index of the
// first new image, or -1.
int CToolBar::AddBitmap(int nNumButtons, UINT nBitmapID) {
    HBITMAP bitmap = ::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(WORD(nBitmapID)));
    if (bitmap == nullptr) return -1;
    const int first = AppendImages(bitmap, nNumButtons);
    ::DeleteObject(bitmap);
    return first;
}

// The source must be at least count images wide at the current image size. A new strip is built
// with the existing images first and the added ones after them, over a button-face background. The
// result is the index of the first added image: a 48-pixel strip of 16-pixel images has 3, so
// adding 2 gives an 80-pixel strip and returns 3.
int CToolBar::AppendImages(HBITMAP bitmap, int count) {
    BITMAP added{};
    if (count <= 0 || bitmap == nullptr || ::GetObjectA(bitmap, sizeof added, &added) == 0 ||
        added.bmWidth / m_sizeImage.cx < count || added.bmHeight < 1)
        return -1;
    BITMAP strip{};
    int have = 0;
    if (m_bitmap.m_hObject != nullptr && m_bitmap.GetBitmap(&strip) != 0)
        have = strip.bmWidth / m_sizeImage.cx;
    // A new strip of the images there and the ones added, in one row.
    CClientDC screen(nullptr);
    CBitmap joined;
    if (!joined.CreateCompatibleBitmap(&screen, (have + count) * m_sizeImage.cx,
                                       m_sizeImage.cy))
        return -1;
    CDC to, from;
    to.CreateCompatibleDC(&screen);
    from.CreateCompatibleDC(&screen);
    CBitmap* oldTo = to.SelectObject(&joined);
    to.FillSolidRect(0, 0, (have + count) * m_sizeImage.cx, m_sizeImage.cy,
                     ::GetSysColor(COLOR_BTNFACE));
    if (have > 0) {
        CBitmap* oldFrom = from.SelectObject(&m_bitmap);
        to.BitBlt(0, 0, have * m_sizeImage.cx, m_sizeImage.cy, &from, 0, 0, SRCCOPY);
        from.SelectObject(oldFrom);
    }
    HGDIOBJ oldFrom = ::SelectObject(from.m_hDC, bitmap);
    to.BitBlt(have * m_sizeImage.cx, 0, count * m_sizeImage.cx, m_sizeImage.cy, &from, 0, 0,
              SRCCOPY);
    ::SelectObject(from.m_hDC, oldFrom);
    // The joined bitmap is deselected before Detach, so the handle attached to m_bitmap is not
    // still held by the memory DC.
    to.SelectObject(oldTo);
    m_bitmap.DeleteObject();
    m_bitmap.Attach(joined.Detach());
    if (m_hWnd != nullptr) Invalidate();
    return have;
}

// Appends rather than replaces. A separator's positive iBitmap becomes its width. Hidden applies
// to every button, while checked, disabled and indeterminate apply only to real buttons; a button
// without TBSTATE_ENABLED comes in disabled.
BOOL CToolBar::AddButtons(int nNumButtons, const TBBUTTON* lpButtons) {
    if (nNumButtons <= 0 || lpButtons == nullptr) return FALSE;
    for (int i = 0; i < nNumButtons; ++i) {
        const TBBUTTON& t = lpButtons[i];
        Button b;
        b.id = UINT(t.idCommand);
        if (t.fsStyle & TBSTYLE_SEP) {
            b.style = TBBS_SEPARATOR;
            b.image = t.iBitmap > 0 ? t.iBitmap : SD_TOOLBAR_SEPARATOR;
        } else {
            b.style = (t.fsStyle & TBSTYLE_CHECK ? TBBS_CHECKBOX : 0) |
                      (t.fsStyle & TBSTYLE_GROUP ? TBBS_GROUP : 0);
            b.image = std::max(0, t.iBitmap);
        }
        b.style |= t.fsState & TBSTATE_HIDDEN ? TBBS_HIDDEN : 0;
        if (!(b.style & TBBS_SEPARATOR))
            b.style |= (t.fsState & TBSTATE_CHECKED ? TBBS_CHECKED : 0) |
                       (t.fsState & TBSTATE_ENABLED ? 0 : TBBS_DISABLED) |
                       (t.fsState & TBSTATE_INDETERMINATE ? TBBS_INDETERMINATE : 0);
        m_buttons.push_back(b);
    }
    if (m_hWnd != nullptr) Invalidate();
    SyncToolTips();
    return TRUE;
}

// With a null hInst, nID is taken as a bitmap handle that the caller keeps; a bitmap loaded from a
// module is deleted after copying.
LRESULT CToolBar::OnAddBitmap(WPARAM wParam, LPARAM lParam) {
    const auto* add = reinterpret_cast<const TBADDBITMAP*>(lParam);
    if (add == nullptr) return -1;
    if (add->hInst == nullptr)
        return AppendImages(reinterpret_cast<HBITMAP>(add->nID), int(wParam));
    HBITMAP bitmap = ::LoadBitmapA(add->hInst, MAKEINTRESOURCEA(WORD(add->nID)));
    if (bitmap == nullptr) return -1;
    const int first = AppendImages(bitmap, int(wParam));
    ::DeleteObject(bitmap);
    return first;
}

LRESULT CToolBar::OnAddButtons(WPARAM wParam, LPARAM lParam) {
    return AddButtons(int(wParam), reinterpret_cast<const TBBUTTON*>(lParam));
}

LRESULT CToolBar::OnButtonCount(WPARAM, LPARAM) {
    return GetCount();
}

void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage) {
    // The image size is kept at least 1 by 1, which keeps AppendImages' division by the image
    // width off zero. Buttons are at least 7 wider and 6 taller than the image: image 16 by 15
    // with button 20 by 20 gives 23 by 21.
    m_sizeImage = CSize(std::max<LONG>(1, sizeImage.cx), std::max<LONG>(1, sizeImage.cy));
    m_sizeButton = CSize(std::max<LONG>(sizeButton.cx, m_sizeImage.cx + 7),
                         std::max<LONG>(sizeButton.cy, m_sizeImage.cy + 6));
    if (m_hWnd != nullptr) Invalidate();
    SyncToolTips();
}

// Separators never match, even when they carry the id of a control placed over them.
int CToolBar::CommandToIndex(UINT nIDFind) const {
    for (std::size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i].id == nIDFind && !(m_buttons[i].style & TBBS_SEPARATOR)) return int(i);
    return -1;
}

UINT CToolBar::GetItemID(int nIndex) const {
    if (nIndex < 0 || nIndex >= GetCount()) return 0;
    const Button& b = m_buttons[std::size_t(nIndex)];
    return (b.style & TBBS_SEPARATOR) ? 0 : b.id;
}

// Buttons sit end to end with no gaps from the leading border, and a separator's length is its
// image field. Hidden buttons take no space and get an empty rectangle. Example, horizontal with
// border 4, button 23 and separator 6: 4 to 27, then 27 to 33, then 33 to 56.
void CToolBar::GetItemRect(int nIndex, LPRECT lpRect) const {
    *lpRect = RECT{0, 0, 0, 0};
    if (nIndex < 0 || nIndex >= GetCount()) return;
    const bool horizontal = (m_dwStyle & CBRS_ORIENT_VERT) == 0;
    int at = horizontal ? m_cxLeftBorder : m_cyTopBorder;
    for (int i = 0; i < GetCount(); ++i) {
        const Button& b = m_buttons[std::size_t(i)];
        if (b.style & TBBS_HIDDEN) {
            if (i == nIndex) return;
            continue;
        }
        const int length = (b.style & TBBS_SEPARATOR) ? b.image
                                                      : (horizontal ? m_sizeButton.cx : m_sizeButton.cy);
        if (i == nIndex) {
            *lpRect = horizontal ? RECT{at, m_cyTopBorder, at + length, m_cyTopBorder + m_sizeButton.cy}
                                 : RECT{m_cxLeftBorder, at, m_cxLeftBorder + m_sizeButton.cx, at + length};
            return;
        }
        at += length;
    }
}

UINT CToolBar::GetButtonStyle(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? m_buttons[std::size_t(nIndex)].style : 0;
}

void CToolBar::SetButtonStyle(int nIndex, UINT nStyle) {
    if (nIndex < 0 || nIndex >= GetCount()) return;
    Button& b = m_buttons[std::size_t(nIndex)];
    // An unchanged style causes no repaint; otherwise only that button's rectangle is invalidated.
    if (b.style == nStyle) return;
    b.style = nStyle;
    InvalidateButton(nIndex);
}

void CToolBar::GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const {
    if (nIndex < 0 || nIndex >= GetCount()) {
        nID = nStyle = 0;
        iImage = 0;
        return;
    }
    const Button& b = m_buttons[std::size_t(nIndex)];
    nID = b.id;
    nStyle = b.style;
    iImage = b.image;
}

void CToolBar::SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage) {
    if (nIndex < 0 || nIndex >= GetCount()) return;
    // Fields are set in the order id, style, image, with a negative image clamped to zero.
    m_buttons[std::size_t(nIndex)] = Button{nID, nStyle, std::max(0, iImage)};
    if (m_hWnd != nullptr) Invalidate();
    SyncToolTips();
}

// The length is the farthest edge any button reaches, plus the trailing border. Each drawn bar
// border adds 2 pixels across the bar. Stretching asks for all the room the layout can give.
CSize CToolBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
    int length = 0;
    for (int i = 0; i < GetCount(); ++i) {
        RECT r;
        GetItemRect(i, &r);
        length = std::max<int>(length, bHorz ? r.right : r.bottom);
    }
    if (bHorz) {
        const int height = m_cyTopBorder + m_sizeButton.cy + m_cyBottomBorder +
                           ((m_dwStyle & CBRS_BORDER_TOP) ? 2 : 0) +
                           ((m_dwStyle & CBRS_BORDER_BOTTOM) ? 2 : 0);
        return CSize(bStretch ? 32767 : length + m_cxRightBorder, height);
    }
    const int width = m_cxLeftBorder + m_sizeButton.cx + m_cxRightBorder +
                      ((m_dwStyle & CBRS_BORDER_LEFT) ? 2 : 0) + ((m_dwStyle & CBRS_BORDER_RIGHT) ? 2 : 0);
    return CSize(width, bStretch ? 32767 : length + m_cyBottomBorder);
}

namespace {

// What an update handler does to a button.
class CToolCmdUI : public CCmdUI {
public:
    // Clears and then sets the disabled bit from bOn, and marks that the handler enabled or
    // disabled something.
    void Enable(BOOL bOn) override {
        m_bEnableChanged = TRUE;
        auto* bar = static_cast<CToolBar*>(m_pOther);
        const UINT style = bar->GetButtonStyle(int(m_nIndex)) & ~TBBS_DISABLED;
        bar->SetButtonStyle(int(m_nIndex), bOn ? style : style | TBBS_DISABLED);
    }
    // Any checking handler turns the button into a checkbox: 1 checks it, 2 makes it indeterminate
    // and anything else clears both.
    void SetCheck(int nCheck) override {
        auto* bar = static_cast<CToolBar*>(m_pOther);
        UINT style = bar->GetButtonStyle(int(m_nIndex)) & ~(TBBS_CHECKED | TBBS_INDETERMINATE);
        if (nCheck == 1) style |= TBBS_CHECKED;
        else if (nCheck == 2) style |= TBBS_INDETERMINATE;
        bar->SetButtonStyle(int(m_nIndex), style | TBBS_CHECKBOX);
    }
    void SetText(LPCSTR) override {}
};

} // namespace

// Separators are skipped, and bDisableIfNoHndler is passed on for each button, unlike the status
// bar's panes.
void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
    CToolCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = UINT(GetCount());
    for (int i = 0; i < GetCount(); ++i) {
        const Button& b = m_buttons[std::size_t(i)];
        if (b.style & TBBS_SEPARATOR) continue;
        state.m_nIndex = UINT(i);
        state.m_nID = b.id;
        state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
    UpdateDialogControls(pTarget, bDisableIfNoHndler);
}

void CToolBar::DrawButton(CDC* pDC, int index) {
    const Button& b = m_buttons[std::size_t(index)];
    CRect rect;
    GetItemRect(index, &rect);
    if (rect.IsRectEmpty() || (b.style & TBBS_HIDDEN)) return;
    const COLORREF face = ::GetSysColor(COLOR_3DFACE);
    const COLORREF light = ::GetSysColor(COLOR_3DHIGHLIGHT);
    const COLORREF shadow = ::GetSysColor(COLOR_3DSHADOW);
    HDC dc = pDC->m_hDC;
    if (b.style & TBBS_SEPARATOR) {
        // An etched line down the middle of the gap.
        RECT line{rect.left + rect.Width() / 2 - 1, rect.top + 2, rect.left + rect.Width() / 2 + 1, rect.bottom - 2};
        ::DrawEdge(dc, &line, EDGE_ETCHED, BF_LEFT);
        return;
    }
    const bool pressed = b.style & TBBS_PRESSED;
    const bool checked = (b.style & (TBBS_CHECKED | TBBS_INDETERMINATE)) != 0;
    const bool down = pressed || checked;
    RECT r = rect;
    // A flat bar draws no edge on an idle button, only a face inset by a pixel, so the face lines
    // up with the edged states.
    if (IsFlat()) {
        const bool hot = index == m_hot && !(b.style & TBBS_DISABLED);
        pDC->FillSolidRect(&rect, face);
        if (down)
            ::DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
        else if (hot)
            ::DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
        else
            r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    } else {
        ::DrawEdge(dc, &r, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_SOFT | BF_ADJUST);
    }
    if (checked && !pressed) {
        // The checked button's face: the classic half-tone of highlight and face.
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x) ::SetPixelV(dc, x, y, ((x + y) & 1) ? face : light);
    } else {
        pDC->FillSolidRect(&r, face);
    }
    if (m_bitmap.m_hObject == nullptr) return;
    // The image centred, one pixel down and right while the button is down.
    const int x = rect.left + (rect.Width() - m_sizeImage.cx) / 2 + (down ? 1 : 0);
    const int y = rect.top + (rect.Height() - m_sizeImage.cy) / 2 + (down ? 1 : 0);
    CDC images;
    images.CreateCompatibleDC(pDC);
    CBitmap* old = images.SelectObject(&m_bitmap);
    // The image index picks a column of the single-row strip.
    const int sx = b.image * m_sizeImage.cx;
    if (!(b.style & TBBS_DISABLED)) {
        pDC->BitBlt(x, y, m_sizeImage.cx, m_sizeImage.cy, &images, sx, 0, SRCCOPY);
    } else {
        // Greyed: the picture's shape (what is not the face colour) etched: the highlight a
        // pixel down and right, the shadow over it.
        for (int pass = 0; pass < 2; ++pass)
            for (int iy = 0; iy < m_sizeImage.cy; ++iy)
                for (int ix = 0; ix < m_sizeImage.cx; ++ix)
                    if (images.GetPixel(sx + ix, iy) != face) {
                        if (pass == 0) pDC->SetPixel(x + ix + 1, y + iy + 1, light);
                        else pDC->SetPixel(x + ix, y + iy, shadow);
                    }
    }
    images.SelectObject(old);
}

void CToolBar::DoPaint(CDC* pDC) {
    for (int i = 0; i < GetCount(); ++i) DrawButton(pDC, i);
}

void CToolBar::InvalidateButton(int index) {
    if (m_hWnd == nullptr) return;
    CRect rect;
    GetItemRect(index, &rect);
    InvalidateRect(&rect);
}

// Separators are never hit, and hidden buttons have empty rectangles, so neither is returned.
int CToolBar::HitTest(CPoint point) const {
    for (int i = 0; i < GetCount(); ++i) {
        CRect rect;
        GetItemRect(i, &rect);
        if (rect.PtInRect(point)) return (m_buttons[std::size_t(i)].style & TBBS_SEPARATOR) ? -1 : i;
    }
    return -1;
}

void CToolBar::OnLButtonDown(UINT, CPoint point) {
    const int index = HitTest(point);
    // Only enabled buttons can be pressed; capture keeps mouse messages coming when the pointer
    // leaves the bar.
    if (index < 0 || (m_buttons[std::size_t(index)].style & TBBS_DISABLED)) return;
    m_tracking = index;
    SetCapture();
    SetButtonStyle(index, GetButtonStyle(index) | TBBS_PRESSED);
    UpdateWindow();
}

void CToolBar::OnMouseMove(UINT, CPoint point) {
    // While no button is held, the pointer drives the status-line prompt (with CBRS_FLYBY) and hot
    // tracking.
    if (m_tracking < 0 && (m_dwStyle & CBRS_FLYBY)) FlyBy(HitTest(point));
    if (m_tracking < 0) {
        SetHot(HitTest(point));
        return;
    }
    // Pressed while the pointer is over the button it went down on.
    const UINT style = GetButtonStyle(m_tracking);
    const bool over = HitTest(point) == m_tracking;
    SetButtonStyle(m_tracking, over ? style | TBBS_PRESSED : style & ~TBBS_PRESSED);
}

// The command is sent only when the release happens over the same button and it is still enabled.
// It goes to the dock site when docked, otherwise to the parent, with the id's low word in wParam.
void CToolBar::OnLButtonUp(UINT, CPoint point) {
    if (m_tracking < 0) return;
    const int index = m_tracking;
    m_tracking = -1;
    ::ReleaseCapture();
    SetButtonStyle(index, GetButtonStyle(index) & ~TBBS_PRESSED);
    if (HitTest(point) != index || (GetButtonStyle(index) & TBBS_DISABLED)) return;
    CWnd* owner = m_pDockSite != nullptr ? static_cast<CWnd*>(m_pDockSite) : GetParent();
    if (owner != nullptr) owner->SendMessage(WM_COMMAND, WPARAM(GetItemID(index) & 0xFFFF), 0);
}

// Cancelling a press clears it without sending any command.
void CToolBar::OnCancelMode() {
    if (m_tracking >= 0) {
        SetButtonStyle(m_tracking, GetButtonStyle(m_tracking) & ~TBBS_PRESSED);
        m_tracking = -1;
        ::ReleaseCapture();
    }
}

// A floating bar is refitted in its mini frame at its current top-left corner at its natural size;
// a docked bar makes its frame redo the layout.
LRESULT CToolBar::OnAutoSize(WPARAM, LPARAM) {
    SyncToolTips();
    if (IsFloating()) {
        CRect client;
        GetWindowRect(&client);
        m_pFloatFrame->FitBar(this, client.TopLeft(), CalcFixedLayout(FALSE, IsHorz()));
    } else if (m_pDockSite != nullptr) {
        m_pDockSite->RecalcLayout();
    }
    return 0;
}

namespace {
constexpr UINT_PTR kFlyByTimer = 0xE000;
} // namespace

// A separator or empty spot counts as id 0, which shows the idle message. The message is sent only
// when the id changes, so moving within one button sends it once.
void CToolBar::FlyBy(int index) {
    UINT id = 0;
    if (index >= 0 && !(m_buttons[std::size_t(index)].style & TBBS_SEPARATOR))
        id = m_buttons[std::size_t(index)].id;
    if (id == m_flyBy) return;
    m_flyBy = id;
    CWnd* frame = m_pDockSite != nullptr ? static_cast<CWnd*>(m_pDockSite) : GetParentFrame();
    if (frame != nullptr) frame->SendMessage(WM_SETMESSAGESTRING, id != 0 ? id : AFX_IDS_IDLEMESSAGE);
    WatchPointer();
}

// Both the old and the new hot button are invalidated so that one loses its raised edge and the
// other gains it.
void CToolBar::SetHot(int index) {
    // Hot tracking: a flat bar raises the enabled button under the pointer.
    int hot = IsFlat() ? index : -1;
    if (hot >= 0 && (m_buttons[std::size_t(hot)].style & (TBBS_DISABLED | TBBS_SEPARATOR))) hot = -1;
    if (hot == m_hot) return;
    if (m_hot >= 0) InvalidateButton(m_hot);
    m_hot = hot;
    if (m_hot >= 0) InvalidateButton(m_hot);
    WatchPointer();
}

void CToolBar::WatchPointer() {
    // No message tells a window that the pointer left it: the timer looks.
    if (m_flyBy != 0 || m_hot >= 0)
        SetTimer(kFlyByTimer, 200, nullptr);
    else
        KillTimer(kFlyByTimer);
}

// Only a pointer over the bar's own window counts, not over a child control or another window;
// anything else gives -1, which clears the hot button and the prompt.
void CToolBar::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kFlyByTimer) {
        Default();
        return;
    }
    POINT cursor;
    ::GetCursorPos(&cursor);
    int index = -1;
    if (::WindowFromPoint(cursor) == m_hWnd) {
        ScreenToClient(&cursor);
        index = HitTest(cursor);
    }
    // Hot tracking waits while a button is held down.
    if (m_tracking < 0) SetHot(index);
    if (m_flyBy != 0) FlyBy(index);
    WatchPointer();
}

void CToolBar::SetBarStyle(DWORD dwStyle) {
    CControlBar::SetBarStyle(dwStyle);
    SyncToolTips();
}

// Removes every tool added last time, both index tools up to m_tipTools and tools keyed by each
// child window, then adds them again. Buttons get a rectangle tool keyed by their index.
// Separators with a matching child control get a tool keyed by its window. All texts are callbacks
// answered in OnNotify.
void CToolBar::SyncToolTips() {
    const bool wanted = m_hWnd != nullptr && (m_dwStyle & CBRS_TOOLTIPS) != 0;
    if (!wanted) {
        if (m_hWndTip != nullptr && ::IsWindow(m_hWndTip)) ::DestroyWindow(m_hWndTip);
        m_hWndTip = nullptr;
        m_tipTools = 0;
        return;
    }
    if (m_hWndTip == nullptr) {
        // The bar owns the tip window, so its notifications come to OnNotify.
        m_hWndTip = ::CreateWindowExA(0, TOOLTIPS_CLASSA, "", WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                                      m_hWnd, nullptr, nullptr, nullptr);
        if (m_hWndTip == nullptr) return;
    }
    for (int i = 0; i < m_tipTools; ++i) {
        TOOLINFOA info{};
        info.cbSize = sizeof info;
        info.hwnd = m_hWnd;
        info.uId = UINT_PTR(i);
        ::SendMessageA(m_hWndTip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&info));
    }
    // The controls placed on the bar (a field or a list over a separator that carries its id)
    // have tips of their own, by their window; a label before a field shows the field's tip.
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        TOOLINFOA info{};
        info.cbSize = sizeof info;
        info.hwnd = m_hWnd;
        info.uId = reinterpret_cast<UINT_PTR>(child);
        ::SendMessageA(m_hWndTip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&info));
    }
    // Records how many index tools may exist, so the next call removes exactly those.
    m_tipTools = GetCount();
    for (int i = 0; i < m_tipTools; ++i) {
        if (m_buttons[std::size_t(i)].style & TBBS_SEPARATOR) {
            const UINT id = m_buttons[std::size_t(i)].id;
            HWND control = id != 0 ? ::GetDlgItem(m_hWnd, int(id)) : nullptr;
            if (control == nullptr || ::GetParent(control) != m_hWnd) continue;
            TOOLINFOA info{};
            info.cbSize = sizeof info;
            info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
            info.hwnd = m_hWnd;
            info.uId = reinterpret_cast<UINT_PTR>(control);
            info.lpszText = LPSTR_TEXTCALLBACKA;
            ::SendMessageA(m_hWndTip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
            continue;
        }
        TOOLINFOA info{};
        info.cbSize = sizeof info;
        info.uFlags = TTF_SUBCLASS;
        info.hwnd = m_hWnd;
        info.uId = UINT_PTR(i);
        GetItemRect(i, &info.rect);
        info.lpszText = LPSTR_TEXTCALLBACKA;
        ::SendMessageA(m_hWndTip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
    }
}

namespace {

// The item whose command string gives a control on the bar its tip: the item carrying the
// control's id, or for a static label the field's in the item after it.
int TipItemOfControl(const CToolBar& bar, HWND control) {
    // Example: a static label whose id is on item 3 takes its tip from item 4, the field after it.
    const UINT id = UINT(::GetDlgCtrlID(control));
    for (int i = 0; i < bar.GetCount(); ++i) {
        UINT itemId = 0, style = 0;
        int image = 0;
        bar.GetButtonInfo(i, itemId, style, image);
        if (itemId != id) continue;
        char kind[16] = {};
        ::GetClassNameA(control, kind, sizeof kind);
        return strcasecmp(kind, "Static") == 0 && i + 1 < bar.GetCount() ? i + 1 : i;
    }
    return -1;
}

} // namespace

// For button tools idFrom is the index; for control tools it is the control's window, mapped back
// to an item. The tip is the command string after its first newline, so a string with no newline
// gives an empty tip. Text too long for szText is cut off.
BOOL CToolBar::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (hdr != nullptr && hdr->hwndFrom == m_hWndTip && hdr->code == TTN_GETDISPINFOA) {
        auto* info = reinterpret_cast<NMTTDISPINFOA*>(lParam);
        info->szText[0] = '\0';
        int index = int(hdr->idFrom);
        if ((info->uFlags & TTF_IDISHWND) != 0)
            index = TipItemOfControl(*this, reinterpret_cast<HWND>(hdr->idFrom));
        if (index >= 0 && index < GetCount()) {
            const UINT id = m_buttons[std::size_t(index)].id;
            CFrameWnd* frame = m_pDockSite != nullptr ? m_pDockSite : GetParentFrame();
            CString text;
            if (frame != nullptr)
                text = frame->GetCommandString(id);
            else
                text.LoadString(id);
            const int tip = text.Find('\n');
            text = tip >= 0 ? text.Mid(tip + 1) : CString();
            std::snprintf(info->szText, sizeof info->szText, "%s", LPCSTR(text));
        }
        info->lpszText = info->szText;
        if (pResult != nullptr) *pResult = 0;
        return TRUE;
    }
    return CControlBar::OnNotify(wParam, lParam, pResult);
}

// The tip window goes with the bar's window; 0xE000 is the same timer id as kFlyByTimer.
void CToolBar::OnDestroy() {
    if (m_hWndTip != nullptr && ::IsWindow(m_hWndTip)) ::DestroyWindow(m_hWndTip);
    m_hWndTip = nullptr;
    m_tipTools = 0;
    KillTimer(0xE000);
    CControlBar::OnDestroy();
}
