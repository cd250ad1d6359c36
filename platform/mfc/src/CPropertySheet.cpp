/*
 * Runs a tabbed property sheet: an empty popup dialog built in memory that holds one child dialog
 * per page, a drawn row of tabs, and OK, Cancel, Apply and Help buttons. Pages are made from their
 * dialog resources the first time they are shown, with the template rewritten into a child style.
 * SetActivePage lets the leaving page and then the arriving page veto a switch, and layout resizes
 * the sheet to its largest created page. Buttons, the keyboard and tab clicks all go through
 * SetActivePage, applyAll and the pages' virtual handlers. DoModal disables the owner and runs the
 * loop until EndDialog records a result.
 */
#include "mfc/CPropertySheet.h"

#include <algorithm>
#include <cstring>

#include "ModalLoop.h"
#include "WndState.h"
#include "mfc/CWinApp.h"
#include "win32/nls.h"
#include "win32/userdraw.h"

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

namespace {

// A copy of a page's resource template made a child control of the sheet.
std::vector<BYTE> childTemplate(LPCSTR name) {
    // The resource is copied because the style inside it must be changed and the loaded resource
    // is only read.
    HINSTANCE module = AfxGetResourceHandle();
    HRSRC found = ::FindResourceA(module, name, RT_DIALOG);
    if (found == nullptr) return {};
    const DWORD size = ::SizeofResource(module, found);
    const auto* data = static_cast<const BYTE*>(::LockResource(::LoadResource(module, found)));
    if (data == nullptr || size < sizeof(DLGTEMPLATE)) return {};
    std::vector<BYTE> copy(data, data + size);
    WORD head[2];
    std::memcpy(head, copy.data(), sizeof head);
    // An extended template starts with version 1 and signature 0xFFFF and keeps its style 12 bytes
    // in. A plain DLGTEMPLATE starts with the style.
    const std::size_t styleOffset = head[0] == 1 && head[1] == 0xFFFF ? 12 : 0;
    if (copy.size() < styleOffset + 4) return {};
    DWORD style;
    std::memcpy(&style, copy.data() + styleOffset, 4);
    // Removes the popup frame and visibility bits and adds WS_CHILD | DS_CONTROL. The page then
    // sits inside the sheet, stays hidden until shown, and joins the sheet's keyboard navigation.
    style &= ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE | WS_DISABLED |
               DS_MODALFRAME);
    style |= WS_CHILD | DS_CONTROL;
    std::memcpy(copy.data() + styleOffset, &style, 4);
    return copy;
}

// An empty popup dialog with the caption: the sheet's own template.
std::vector<BYTE> sheetTemplate(DWORD style, DWORD exStyle, const CString& caption) {
    // The header has no items and zero position and size; layout sets the real size once pages
    // exist.
    std::vector<BYTE> bytes(sizeof(DLGTEMPLATE));
    DLGTEMPLATE head{style, exStyle, 0, 0, 0, 0, 0};
    std::memcpy(bytes.data(), &head, sizeof head);
    auto word = [&bytes](WORD w) {
        bytes.push_back(BYTE(w & 0xFF));
        bytes.push_back(BYTE(w >> 8));
    };
    word(0); // no menu
    word(0); // the dialog class
    // The caption, UTF-16: bytes of the ANSI text below 128 are the same characters; others
    // go through the code page.
    int count = ::MultiByteToWideChar(CP_ACP, 0, caption, -1, nullptr, 0);
    // At least one element exists, so a failed conversion still leaves an empty caption with its
    // terminator.
    std::vector<WCHAR> wide(std::size_t(std::max(count, 1)), 0);
    if (count > 0) ::MultiByteToWideChar(CP_ACP, 0, caption, -1, wide.data(), count);
    for (WCHAR c : wide) word(WORD(c));
    // A conversion of null-terminated input already ends in 0; an extra terminator is written only
    // when it does not.
    if (wide.back() != 0) word(0);
    while (bytes.size() % 4 != 0) bytes.push_back(0);
    return bytes;
}

// The row of tabs above the pages, one per page, the shown page's raised; a click shows its
// page (which the pages may refuse).
constexpr int kTabsId = 0x3020;
constexpr char kTabsClass[] = "SdSheetTabs";

// Null when the row's parent is not a permanent CPropertySheet. The row then paints only its
// background and ignores clicks.
CPropertySheet* tabsSheet(HWND tabs) {
    return dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(::GetParent(tabs)));
}

// The tabs' rectangles in the row's client coordinates.
std::vector<RECT> tabRects(HWND tabs, const CPropertySheet& sheet) {
    std::vector<RECT> rects;
    HDC dc = ::GetDC(tabs);
    HGDIOBJ old = ::SelectObject(dc, HGDIOBJ(::SendMessageA(::GetParent(tabs), WM_GETFONT, 0, 0)));
    int x = 2;
    for (int i = 0; i < sheet.GetPageCount(); ++i) {
        const CString& caption = sheet.GetPage(i)->m_strCaption;
        SIZE size{};
        ::GetTextExtentPoint32A(dc, caption, caption.GetLength(), &size);
        const int width = int(size.cx) + 12;
        rects.push_back(RECT{x, 2, x + width, SD_SHEET_TAB_HEIGHT});
        x += width;
    }
    if (old != nullptr) ::SelectObject(dc, old);
    ::ReleaseDC(tabs, dc);
    // Before the sheet exists, GetActiveIndex gives the start page; an out-of-range index raises
    // no tab.
    const int active = sheet.GetActiveIndex();
    if (active >= 0 && active < int(rects.size())) {
        RECT& r = rects[std::size_t(active)];
        r.left -= 2;
        r.right += 2;
        r.top = 0;
    }
    return rects;
}

LRESULT CALLBACK tabsProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CPropertySheet* sheet = tabsSheet(hwnd);
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(hwnd, &ps);
        RECT client{};
        ::GetClientRect(hwnd, &client);
        ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_3DFACE));
        if (sheet != nullptr) {
            // The top edge of the pages' panel, open under the shown tab.
            RECT line{0, SD_SHEET_TAB_HEIGHT - 2, client.right, SD_SHEET_TAB_HEIGHT};
            ::DrawEdge(dc, &line, EDGE_RAISED, BF_TOP | BF_SOFT);
            HGDIOBJ old =
                ::SelectObject(dc, HGDIOBJ(::SendMessageA(::GetParent(hwnd), WM_GETFONT, 0, 0)));
            ::SetBkMode(dc, TRANSPARENT);
            ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
            const std::vector<RECT> rects = tabRects(hwnd, *sheet);
            for (std::size_t i = 0; i < rects.size(); ++i) {
                RECT r = rects[i];
                if (int(i) == sheet->GetActiveIndex()) {
                    // Erases the panel edge under the shown tab so that tab appears joined to the
                    // page below it.
                    RECT gap{r.left + 1, r.bottom - 2, r.right - 1, r.bottom};
                    ::FillRect(dc, &gap, ::GetSysColorBrush(COLOR_3DFACE));
                }
                ::DrawEdge(dc, &r, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT | BF_SOFT);
                const CString& caption = sheet->GetPage(int(i))->m_strCaption;
                ::DrawTextA(dc, caption, caption.GetLength(), &r,
                            DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            }
            if (old != nullptr) ::SelectObject(dc, old);
        }
        ::EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
        if (sheet != nullptr) {
            // The first rectangle that contains the point wins. Where the widened shown tab
            // overlaps a neighbour, the lower index gets the click. A veto from SetActivePage
            // leaves the tabs as they were.
            const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            const std::vector<RECT> rects = tabRects(hwnd, *sheet);
            for (std::size_t i = 0; i < rects.size(); ++i)
                if (::PtInRect(&rects[i], at)) {
                    sheet->SetActivePage(int(i));
                    break;
                }
        }
        return 0;
    default:
        return ::DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

void registerTabs() {
    WNDCLASSA wc{};
    // GetClassInfoA succeeds once the class is registered, so the class is registered once per
    // process.
    if (::GetClassInfoA(nullptr, kTabsClass, &wc)) return;
    wc.lpfnWndProc = tabsProc;
    wc.lpszClassName = kTabsClass;
    wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
    ::RegisterClassA(&wc);
}

// Apply turned off while it holds the focus (it was just clicked) would leave the keys with a
// window that takes none: the focus goes to OK.
void enableApply(HWND sheet, bool enable) {
    // A sheet without an Apply button is left unchanged.
    HWND apply = ::GetDlgItem(sheet, ID_APPLY_NOW);
    if (apply == nullptr) return;
    if (!enable && ::GetFocus() == apply)
        if (HWND ok = ::GetDlgItem(sheet, IDOK)) ::SetFocus(ok);
    ::EnableWindow(apply, enable);
}

} // namespace

// Only WM_INITDIALOG is handled here; returning FALSE for everything else leaves it to default
// dialog handling. attachPending binds the window to its object while creation is still under way.
INT_PTR AfxSheetProc(HWND hWnd, UINT message, WPARAM, LPARAM) {
    CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
    if (wnd == nullptr) wnd = sdmodal::attachPending(hWnd);
    auto* sheet = dynamic_cast<CPropertySheet*>(wnd);
    if (sheet == nullptr || message != WM_INITDIALOG) return FALSE;
    RECT made{};
    ::GetWindowRect(hWnd, &made);
    const BOOL focusFirst = sheet->OnInitDialog();
    sdmodal::placeAfterInit(hWnd, made);
    return focusFirst;
}

// ---- page ----

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption) : CDialog(nIDTemplate) {
    if (nIDCaption != 0) m_strCaption.LoadString(nIDCaption);
}

CPropertyPage::CPropertyPage(LPCSTR lpszTemplateName, UINT nIDCaption)
    : CDialog(lpszTemplateName) {
    if (nIDCaption != 0) m_strCaption.LoadString(nIDCaption);
}

CPropertyPage::~CPropertyPage() = default;

// The first activation returns TRUE without UpdateData(FALSE). Later ones reload the controls from
// the members, and a FALSE result vetoes the switch.
BOOL CPropertyPage::OnSetActive() {
    if (m_bFirstSetActive) {
        m_bFirstSetActive = FALSE;
        return TRUE;
    }
    return UpdateData(FALSE);
}

// UpdateData(TRUE) saves and checks the controls. FALSE keeps this page shown and stops Apply and
// OK.
BOOL CPropertyPage::OnKillActive() {
    return UpdateData(TRUE);
}

BOOL CPropertyPage::OnApply() {
    OnOK();
    return TRUE;
}

void CPropertyPage::OnReset() {
    OnCancel();
}

BOOL CPropertyPage::OnQueryCancel() {
    return TRUE;
}

void CPropertyPage::OnOK() {}

void CPropertyPage::OnCancel() {}

// Apply stays enabled while any page of the sheet is marked modified. Clearing one page's flag
// disables it only when no other page is still marked.
void CPropertyPage::SetModified(BOOL bChanged) {
    m_bModified = bChanged;
    if (m_pSheet == nullptr || m_pSheet->m_hWnd == nullptr) return;
    bool any = false;
    for (CPropertyPage* page : m_pSheet->m_pages) any = any || page->m_bModified;
    enableApply(m_pSheet->m_hWnd, any);
}

// After this the user can only confirm: Cancel is disabled and OK reads "Close".
void CPropertyPage::CancelToClose() {
    if (m_pSheet == nullptr || m_pSheet->m_hWnd == nullptr) return;
    if (HWND cancel = ::GetDlgItem(m_pSheet->m_hWnd, IDCANCEL)) ::EnableWindow(cancel, FALSE);
    if (HWND ok = ::GetDlgItem(m_pSheet->m_hWnd, IDOK)) ::SetWindowTextA(ok, "Close");
}

// The sheet's own PreTranslateMessage handles keys for the pages' controls, so a page handles none
// itself.
BOOL CPropertyPage::PreTranslateMessage(MSG*) {
    // The sheet's keyboard interface covers its pages.
    return FALSE;
}

// ---- sheet ----

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : m_pParentWnd(pParentWnd), m_nStartPage(iSelectPage) {
    m_strCaption.LoadString(nIDCaption);
}

CPropertySheet::CPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : m_strCaption(pszCaption), m_pParentWnd(pParentWnd), m_nStartPage(iSelectPage) {}

CPropertySheet::~CPropertySheet() {
    if (m_hWnd != nullptr) DestroyWindow();
}

// A null page is ignored. If the sheet is open with no page shown, the new page becomes the shown
// one.
void CPropertySheet::AddPage(CPropertyPage* pPage) {
    if (pPage == nullptr) return;
    pPage->m_pSheet = this;
    m_pages.push_back(pPage);
    if (m_hWnd != nullptr && m_active < 0) SetActivePage(int(m_pages.size()) - 1);
}

// Out-of-range indices do nothing, and an open sheet keeps its last page. Removing the shown page
// shows its right-hand neighbour, or the left one at the end. For example, with 3 pages and 0
// shown, page 1 is shown, m_active becomes 1 and then 0 after the erase.
void CPropertySheet::RemovePage(int nPage) {
    if (nPage < 0 || nPage >= GetPageCount()) return;
    if (m_hWnd != nullptr && GetPageCount() == 1) return;
    CPropertyPage* page = m_pages[std::size_t(nPage)];
    if (nPage == m_active && m_hWnd != nullptr) {
        // Another page is shown first, whatever the leaving page thinks.
        const int next = nPage + 1 < GetPageCount() ? nPage + 1 : nPage - 1;
        CPropertyPage* shown = m_pages[std::size_t(next)];
        // The page that takes over may not have a window yet; its OnSetActive result is not
        // checked.
        if (shown->m_hWnd == nullptr) createPage(shown);
        shown->OnSetActive();
        shown->ShowWindow(SW_SHOW);
        m_active = next;
    }
    if (page->m_hWnd != nullptr) page->DestroyWindow();
    page->m_pSheet = nullptr;
    // The page leaves the sheet as if never shown, so adding it again starts with a first
    // activation.
    page->m_bFirstSetActive = TRUE;
    m_pages.erase(m_pages.begin() + nPage);
    if (m_active > nPage) --m_active;
    if (m_pages.empty()) m_active = -1;
}

void CPropertySheet::RemovePage(CPropertyPage* pPage) {
    RemovePage(GetPageIndex(pPage));
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const {
    return nPage >= 0 && nPage < GetPageCount() ? m_pages[std::size_t(nPage)] : nullptr;
}

// Before the window exists, these report the start page that OnInitDialog will show.
CPropertyPage* CPropertySheet::GetActivePage() const {
    return m_hWnd != nullptr ? GetPage(m_active) : GetPage(int(m_nStartPage));
}

int CPropertySheet::GetActiveIndex() const {
    return m_hWnd != nullptr ? m_active : int(m_nStartPage);
}

int CPropertySheet::GetPageIndex(CPropertyPage* pPage) const {
    auto it = std::find(m_pages.begin(), m_pages.end(), pPage);
    return it == m_pages.end() ? -1 : int(it - m_pages.begin());
}

void CPropertySheet::SetTitle(LPCSTR lpszText) {
    m_strCaption = lpszText;
    if (m_hWnd != nullptr) SetWindowText(lpszText);
}

// A page with a resource name gets its converted copy once, cached in m_childTemplate. A page with
// m_lpDialogTemplate uses that template as it stands. With neither usable, no page is made.
BOOL CPropertySheet::createPage(CPropertyPage* page) {
    if (page->m_lpDialogTemplate == nullptr && page->m_childTemplate.empty())
        page->m_childTemplate = childTemplate(page->m_lpszTemplateName);
    LPCDLGTEMPLATE t = page->m_lpDialogTemplate != nullptr
                           ? page->m_lpDialogTemplate
                           : reinterpret_cast<LPCDLGTEMPLATE>(page->m_childTemplate.data());
    if (t == nullptr || (page->m_lpDialogTemplate == nullptr && page->m_childTemplate.empty()))
        return FALSE;
    if (!page->CreateIndirect(t, this)) return FALSE;
    if (page->m_strCaption.IsEmpty()) page->GetWindowText(page->m_strCaption);
    // Each page sits inset by the margin, just below the tab row.
    page->SetWindowPos(nullptr, SD_SHEET_MARGIN, SD_SHEET_MARGIN + SD_SHEET_TAB_HEIGHT, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

// Before the sheet exists, only the start page is recorded. Otherwise the current page may veto
// leaving, the new page is made if needed, and the sheet grows to fit it before the new page is
// asked.
BOOL CPropertySheet::SetActivePage(int nPage) {
    if (nPage < 0 || nPage >= GetPageCount()) return FALSE;
    if (m_hWnd == nullptr) {
        m_nStartPage = UINT(nPage);
        return TRUE;
    }
    if (nPage == m_active) return TRUE;
    CPropertyPage* current = GetPage(m_active);
    if (current != nullptr && current->m_hWnd != nullptr && !current->OnKillActive()) return FALSE;
    CPropertyPage* next = m_pages[std::size_t(nPage)];
    if (next->m_hWnd == nullptr && !createPage(next)) return FALSE;
    layout();
    // When the new page refuses, the current page stays shown and gets OnSetActive again, so its
    // controls are reloaded from data it has just saved.
    if (!next->OnSetActive()) {
        if (current != nullptr) current->OnSetActive();
        return FALSE;
    }
    // Focus on the page being hidden would leave the keys with a window nobody sees.
    HWND focus = ::GetFocus();
    const bool focusLeaves = current != nullptr && current->m_hWnd != nullptr && focus != nullptr &&
                             (focus == current->m_hWnd || ::IsChild(current->m_hWnd, focus));
    if (current != nullptr && current->m_hWnd != nullptr) current->ShowWindow(SW_HIDE);
    next->ShowWindow(SW_SHOW);
    m_active = nPage;
    // The tab row is repainted so the raised tab follows m_active.
    if (HWND tabs = ::GetDlgItem(m_hWnd, kTabsId)) ::InvalidateRect(tabs, nullptr, TRUE);
    if (focusLeaves) {
        HWND first = ::GetNextDlgTabItem(next->m_hWnd, nullptr, FALSE);
        ::SetFocus(first != nullptr ? first : m_hWnd);
    }
    return TRUE;
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* pPage) {
    return SetActivePage(GetPageIndex(pPage));
}

// The page area is the largest window among the created pages, and the width is at least enough
// for four buttons, three gaps and two margins.
void CPropertySheet::layout() {
    int width = 0;
    int height = 0;
    for (CPropertyPage* page : m_pages) {
        if (page->m_hWnd == nullptr) continue;
        CRect rect;
        page->GetWindowRect(&rect);
        width = std::max(width, rect.Width());
        height = std::max(height, rect.Height());
    }
    const int buttonsTop = SD_SHEET_MARGIN + SD_SHEET_TAB_HEIGHT + height + SD_SHEET_MARGIN;
    const int clientWidth = std::max(width + 2 * SD_SHEET_MARGIN,
                                     4 * SD_SHEET_BUTTON_WIDTH + 3 * SD_SHEET_BUTTON_GAP +
                                         2 * SD_SHEET_MARGIN);
    const int clientHeight = buttonsTop + SD_SHEET_BUTTON_HEIGHT + SD_SHEET_MARGIN;
    SetWindowPos(nullptr, 0, 0, clientWidth, clientHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (HWND tabs = ::GetDlgItem(m_hWnd, kTabsId))
        ::SetWindowPos(tabs, nullptr, SD_SHEET_MARGIN, SD_SHEET_MARGIN,
                       clientWidth - 2 * SD_SHEET_MARGIN, SD_SHEET_TAB_HEIGHT,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    // Buttons are placed right to left in the order Help, Apply, Cancel, OK, so they read OK,
    // Cancel, Apply, Help. A button hidden by flags still exists and takes its slot.
    int x = clientWidth - SD_SHEET_MARGIN;
    for (int id : {IDHELP, ID_APPLY_NOW, IDCANCEL, IDOK}) {
        HWND button = ::GetDlgItem(m_hWnd, id);
        if (button == nullptr) continue;
        x -= SD_SHEET_BUTTON_WIDTH;
        ::SetWindowPos(button, nullptr, x, buttonsTop, SD_SHEET_BUTTON_WIDTH,
                       SD_SHEET_BUTTON_HEIGHT, SWP_NOZORDER | SWP_NOACTIVATE);
        x -= SD_SHEET_BUTTON_GAP;
    }
}

// Fails if the sheet is already open or has no pages. WS_VISIBLE is removed so the caller shows
// the window after OnInitDialog.
BOOL CPropertySheet::build(CWnd* pParentWnd, DWORD style, DWORD exStyle) {
    if (m_hWnd != nullptr || m_pages.empty()) return FALSE;
    m_template = sheetTemplate(style & ~WS_VISIBLE, exStyle, m_strCaption);
    // creatingDialog names this sheet while the window is made so that AfxSheetProc can attach it.
    // It is put back only if nothing else replaced it.
    CWnd* const saved = sdwnd::state().creatingDialog;
    sdwnd::state().creatingDialog = this;
    HWND hWnd = ::CreateDialogIndirectParamA(
        AfxGetInstanceHandle(), reinterpret_cast<LPCDLGTEMPLATE>(m_template.data()),
        (pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr), AfxSheetProc, reinterpret_cast<LPARAM>(this));
    if (sdwnd::state().creatingDialog == this) sdwnd::state().creatingDialog = saved;
    // If the window was made but was not attached to this object, it is destroyed and creation
    // fails.
    if (hWnd == nullptr || m_hWnd != hWnd) {
        if (hWnd != nullptr) ::DestroyWindow(hWnd);
        return FALSE;
    }
    return TRUE;
}

BOOL CPropertySheet::OnInitDialog() {
    struct Button {
        int id;
        LPCSTR text;
        bool show;
        DWORD style;
    };
    // All four buttons are always created, with OK as the default. Apply is hidden under
    // PSH_NOAPPLYNOW, and Help is shown only with PSH_HASHELP.
    const Button buttons[] = {
        {IDOK, "OK", true, BS_DEFPUSHBUTTON},
        {IDCANCEL, "Cancel", true, BS_PUSHBUTTON},
        {ID_APPLY_NOW, "&Apply", !(m_psh.dwFlags & PSH_NOAPPLYNOW), BS_PUSHBUTTON},
        {IDHELP, "Help", (m_psh.dwFlags & PSH_HASHELP) != 0, BS_PUSHBUTTON},
    };
    for (const Button& b : buttons) {
        DWORD style = WS_CHILD | WS_TABSTOP | b.style | (b.show ? WS_VISIBLE : 0);
        if (b.id == ID_APPLY_NOW) style |= WS_DISABLED; // until a page is modified
        ::CreateWindowExA(0, WC_BUTTONA, b.text, style, 0, 0, SD_SHEET_BUTTON_WIDTH,
                          SD_SHEET_BUTTON_HEIGHT, m_hWnd,
                          reinterpret_cast<HMENU>(static_cast<UINT_PTR>(b.id)), nullptr, nullptr);
    }
    // Every tab needs its text before its page is made.
    for (CPropertyPage* page : m_pages) {
        // Pages with no caption take the one in their dialog template, which is read without
        // making the page.
        if (!page->m_strCaption.IsEmpty()) continue;
        if (page->m_lpDialogTemplate == nullptr && page->m_childTemplate.empty())
            page->m_childTemplate = childTemplate(page->m_lpszTemplateName);
        char caption[256];
        if (!page->m_childTemplate.empty())
            ::SdGetDialogTemplateCaption(page->m_childTemplate.data(), page->m_childTemplate.size(),
                                         caption, sizeof caption);
        else
            ::SdGetDialogTemplateCaption(page->m_lpDialogTemplate, SIZE_MAX / 2, caption,
                                         sizeof caption);
        page->m_strCaption = caption;
    }
    // The tab row starts with zero width; layout stretches it across the sheet.
    registerTabs();
    ::CreateWindowExA(0, kTabsClass, "", WS_CHILD | WS_VISIBLE, SD_SHEET_MARGIN, SD_SHEET_MARGIN,
                      0, SD_SHEET_TAB_HEIGHT, m_hWnd,
                      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kTabsId)), nullptr, nullptr);
    // With no page shown, SetActivePage neither skips the start page as already shown nor asks any
    // page to give way. An out-of-range start page falls back to page 0.
    m_active = -1;
    int start = int(m_nStartPage) < GetPageCount() ? int(m_nStartPage) : 0;
    if (!SetActivePage(start)) return FALSE;
    layout();
    return TRUE;
}

// Returns -1 if the sheet cannot be built. The owner is the top-level window of the parent or the
// main window, and it is disabled only if it was enabled, and enabled again afterwards.
INT_PTR CPropertySheet::DoModal() {
    CWnd* parent = m_pParentWnd != nullptr ? m_pParentWnd : AfxGetMainWnd();
    HWND owner = parent != nullptr && parent->m_hWnd != nullptr
                     ? ::GetAncestor(parent->m_hWnd, GA_ROOT)
                     : nullptr;
    const bool ownerWasEnabled = owner != nullptr && ::IsWindowEnabled(owner);
    m_bModal = TRUE;
    m_bModalEnded = FALSE;
    m_nModalResult = IDCANCEL;
    if (!build(parent, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0)) {
        m_bModal = FALSE;
        return -1;
    }
    if (ownerWasEnabled) ::EnableWindow(owner, FALSE);
    // The sheet is not shown if OnInitDialog already ended it.
    if (!m_bModalEnded) ShowWindow(SW_SHOWNORMAL);
    const int result = sdmodal::run(
        m_hWnd, 0, GetRuntimeClass()->m_lpszClassName, [this] { return m_bModalEnded != FALSE; },
        [this](int r) { EndDialog(r); }, [this] { return m_nModalResult; });
    if (ownerWasEnabled) ::EnableWindow(owner, TRUE);
    // After the loop the window is destroyed and every page goes back to a first activation, so
    // the next DoModal starts as fresh as the first.
    if (m_hWnd != nullptr) DestroyWindow();
    for (CPropertyPage* page : m_pages) page->m_bFirstSetActive = TRUE;
    m_active = -1;
    m_bModal = FALSE;
    return result;
}

BOOL CPropertySheet::Create(CWnd* pParentWnd, DWORD dwStyle, DWORD dwExStyle) {
    // DWORD(-1) selects the default popup style, visible.
    if (dwStyle == DWORD(-1)) dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME |
                                        WS_VISIBLE;
    if (pParentWnd != nullptr) m_pParentWnd = pParentWnd;
    if (!build(m_pParentWnd, dwStyle, dwExStyle)) return FALSE;
    if (dwStyle & WS_VISIBLE) ShowWindow(SW_SHOWNORMAL);
    return TRUE;
}

// In modal mode the result is stored where the modal loop reads it.
void CPropertySheet::EndDialog(int nEndID) {
    if (m_bModal) {
        m_bModalEnded = TRUE;
        m_nModalResult = nEndID;
    }
    if (m_hWnd != nullptr) ::EndDialog(m_hWnd, nEndID);
}

// Only buttons that exist, are enabled and are visible can be pressed. The press is sent as the
// same click message the button itself would send.
BOOL CPropertySheet::PressButton(int nButton) {
    int id = 0;
    switch (nButton) {
    case PSBTN_OK:
        id = IDOK;
        break;
    case PSBTN_CANCEL:
        id = IDCANCEL;
        break;
    case PSBTN_APPLYNOW:
        id = ID_APPLY_NOW;
        break;
    case PSBTN_HELP:
        id = IDHELP;
        break;
    default:
        return FALSE;
    }
    HWND button = ::GetDlgItem(m_hWnd, id);
    if (button == nullptr || !::IsWindowEnabled(button) ||
        !(::GetWindowLongA(button, GWL_STYLE) & WS_VISIBLE))
        return FALSE;
    SendMessage(WM_COMMAND, MAKEWPARAM(WORD(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
    return TRUE;
}

// The shown page must first accept leaving. Then each created page applies in order, and the first
// one to refuse is brought to the front. Pages never shown are skipped. Only full success clears
// every modified flag and disables Apply.
BOOL CPropertySheet::applyAll() {
    CPropertyPage* current = GetPage(m_active);
    if (current != nullptr && !current->OnKillActive()) return FALSE;
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        CPropertyPage* page = m_pages[i];
        if (page->m_hWnd == nullptr) continue;
        if (!page->OnApply()) {
            if (int(i) != m_active) SetActivePage(int(i));
            return FALSE;
        }
    }
    for (CPropertyPage* page : m_pages) page->m_bModified = FALSE;
    enableApply(m_hWnd, false);
    return TRUE;
}

void CPropertySheet::OnOKButton() {
    if (applyAll()) EndDialog(IDOK);
}

void CPropertySheet::OnApplyNow() {
    if (applyAll()) {
        // The shown page goes on: its controls are loaded again as when it is shown.
        if (CPropertyPage* current = GetPage(m_active)) current->OnSetActive();
    }
}

// Only the shown page can veto the cancel; every created page is then reset.
void CPropertySheet::OnCancelButton() {
    CPropertyPage* current = GetPage(m_active);
    if (current != nullptr && !current->OnQueryCancel()) return;
    for (CPropertyPage* page : m_pages)
        if (page->m_hWnd != nullptr) page->OnReset();
    EndDialog(IDCANCEL);
}

// The Help click is passed to the shown page as its own IDHELP click.
void CPropertySheet::OnHelpButton() {
    if (CPropertyPage* current = GetPage(m_active))
        current->SendMessage(WM_COMMAND, MAKEWPARAM(IDHELP, BN_CLICKED), 0);
}

// Only clicks of the four sheet buttons are taken here; every other command goes to CWnd.
BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int code = HIWORD(DWORD(wParam));
    if (code == BN_CLICKED) {
        switch (LOWORD(DWORD(wParam))) {
        case IDOK:
            OnOKButton();
            return TRUE;
        case IDCANCEL:
            OnCancelButton();
            return TRUE;
        case ID_APPLY_NOW:
            OnApplyNow();
            return TRUE;
        case IDHELP:
            OnHelpButton();
            return TRUE;
        default:
            break;
        }
    }
    return CWnd::OnCommand(wParam, lParam);
}

// Only key and mouse messages for the sheet or its descendants are handled.
BOOL CPropertySheet::PreTranslateMessage(MSG* pMsg) {
    if (m_hWnd == nullptr || pMsg->hwnd == nullptr) return FALSE;
    const bool input = (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) ||
                       (pMsg->message >= WM_MOUSEFIRST && pMsg->message <= WM_MOUSELAST);
    if (!input || (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd))) return FALSE;
    // Ctrl+Tab and Ctrl+Page Down go to the next page, with Shift or Page Up to the one
    // before, wrapping round.
    if (pMsg->message == WM_KEYDOWN && (::GetKeyState(VK_CONTROL) & 0x8000) != 0 &&
        (pMsg->wParam == VK_TAB || pMsg->wParam == VK_NEXT || pMsg->wParam == VK_PRIOR)) {
        // Moving back adds count - 1 so the modulo stays positive. With 3 pages and page 0 shown,
        // back gives (0 + 2) % 3 = 2 and forward from 2 gives 0. The key is consumed even when
        // there is only one page.
        const int count = GetPageCount();
        const bool back = pMsg->wParam == VK_PRIOR ||
                          (pMsg->wParam == VK_TAB && (::GetKeyState(VK_SHIFT) & 0x8000) != 0);
        if (count > 1 && m_active >= 0) SetActivePage((m_active + (back ? count - 1 : 1)) % count);
        return TRUE;
    }
    // F1 opens the help of the page in front.
    if (const CPropertyPage* page = GetActivePage())
        if (sdmodal::openHelpOnF1(pMsg, page->m_nIDHelp)) return TRUE;
    // Everything else goes through IsDialogMessageA, which gives Tab, arrow keys, Enter and Escape
    // their dialog meaning.
    return ::IsDialogMessageA(m_hWnd, pMsg);
}
