/*
 * Implements a top-level frame window that owns a menu, an accelerator table, a client pane and a
 * list of control bars, and routes commands to the active view, then to itself, then to the
 * application. Create and LoadFrame hand the create context to OnCreate through m_pCreating, so
 * that the first view is built while the window is being made. Bars live in m_listControlBars as
 * bar and row pairs; DockControlBar and FloatControlBar edit that list, and RecalcLayout carves
 * the client rectangle from it row by row and gives what remains to the pane. SaveBarState and
 * LoadBarState keep bar places in the application's profile. OnSetPreviewMode swaps the menu, bars
 * and accelerators out for print preview and restores them from the shared CPrintPreviewState.
 */
#include "mfc/CFrameWnd.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "mfc/CCmdUI.h"
#include "mfc/CDocTemplate.h"
#include "mfc/CDocument.h"
#include "mfc/CMenu.h"
#include "mfc/CMiniFrameWnd.h"
#include "mfc/CStatusBar.h"
#include "mfc/CToolBar.h"
#include "mfc/CView.h"
#include "mfc/CWinApp.h"
#include "PreviewView.h"
#include "win32/help.h"
#include "win32/icon.h"
#include "win32/menu.h"
#include "win32/nls.h"
#include "win32/resource.h"

// Registers runtime-class data so the frame can be made by CreateObject and recognised by
// DYNAMIC_DOWNCAST. The map below sends the bar toggles and their menu checks to OnBarCheck and
// OnUpdateControlBarMenu, and the three lock indicators to OnUpdateKeyIndicator.
IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_WM_SIZE()
ON_WM_INITMENUPOPUP()
ON_WM_SETFOCUS()
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
ON_COMMAND_EX(ID_VIEW_STATUS_BAR, OnBarCheck)
ON_COMMAND_EX(ID_VIEW_TOOLBAR, OnBarCheck)
ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, OnUpdateControlBarMenu)
ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, OnUpdateControlBarMenu)
ON_UPDATE_COMMAND_UI(ID_INDICATOR_CAPS, OnUpdateKeyIndicator)
ON_UPDATE_COMMAND_UI(ID_INDICATOR_NUM, OnUpdateKeyIndicator)
ON_UPDATE_COMMAND_UI(ID_INDICATOR_SCRL, OnUpdateKeyIndicator)
END_MESSAGE_MAP()

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

// Maps a dock-bar window id to its side's alignment flag. Any other id gives 0, and DockControlBar
// then falls back to the bar's own side.
DWORD AfxDockSideOf(UINT nDockBarID) {
    switch (nDockBarID) {
    case AFX_IDW_DOCKBAR_TOP:
        return CBRS_ALIGN_TOP;
    case AFX_IDW_DOCKBAR_BOTTOM:
        return CBRS_ALIGN_BOTTOM;
    case AFX_IDW_DOCKBAR_LEFT:
        return CBRS_ALIGN_LEFT;
    case AFX_IDW_DOCKBAR_RIGHT:
        return CBRS_ALIGN_RIGHT;
    default:
        return 0;
    }
}

namespace {

// The one side a bar style aligns to: top, bottom, left, right in that order of precedence.
DWORD sideOf(DWORD style) {
    for (DWORD side : {CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT})
        if (style & side) return side;
    // A style with no alignment bit gives 0. RecalcLayout skips such a bar, and the other callers
    // fall back to a default side.
    return 0;
}

} // namespace

// Clears each registered bar's dock-site pointer so that a bar still alive does not point at the
// deleted frame. The accelerator table belongs to the frame and goes here; the default menu was
// already destroyed in OnDestroy.
CFrameWnd::~CFrameWnd() {
    for (BarPlace& place : m_listControlBars)
        place.bar->m_pDockSite = nullptr;
    if (m_hAccelTable != nullptr) ::DestroyAcceleratorTable(m_hAccelTable);
    // The preview's state belongs to the preview window, gone before its frame.
}

// The object deletes itself once its window is gone, so a frame must be allocated with new and
// must not be used after its window is destroyed.
void CFrameWnd::PostNcDestroy() {
    delete this;
}

// When the caller names no class, this supplies a registered class with double-click messages and
// the arrow cursor. It never refuses creation.
BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
    if (cs.lpszClass == nullptr)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW));
    return TRUE;
}

// Loads the named menu and sets the title only if none is set yet. A CW_USEDEFAULT rectangle
// becomes the system's default position with an 800 by 600 size.
BOOL CFrameWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCSTR lpszMenuName, DWORD dwExStyle,
                       CCreateContext* pContext) {
    HMENU menu = nullptr;
    if (lpszMenuName != nullptr) menu = ::LoadMenuA(AfxGetResourceHandle(), lpszMenuName);
    m_hMenuDefault = menu;
    if (lpszWindowName != nullptr && m_strTitle.IsEmpty()) m_strTitle = lpszWindowName;
    // The default place is the system's (a window manager places the window), 800 x 600.
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT, w = 800, h = 600;
    // Only the left edge is tested. rectDefault has CW_USEDEFAULT there, and any other rectangle
    // gives its own origin and extent.
    if (rect.left != CW_USEDEFAULT) {
        x = rect.left;
        y = rect.top;
        // The edges are subtracted in 64 bits, so the difference itself cannot overflow int
        // arithmetic.
        w = int(std::int64_t(rect.right) - rect.left);
        h = int(std::int64_t(rect.bottom) - rect.top);
    }
    // FWS_ADDTOTITLE titles read "document - application".
    if (dwStyle & FWS_ADDTOTITLE) dwStyle |= FWS_PREFIXTITLE;
    // OnCreate reads m_pCreating during CreateEx. It is cleared only on success, because on
    // failure the object no longer exists.
    m_pCreating = pContext;
    if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, x, y, w, h,
                  pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr, menu)) {
        // PostNcDestroy deleted the object.
        if (menu != nullptr) ::DestroyMenu(menu);
        return FALSE;
    }
    m_pCreating = nullptr;
    return TRUE;
}

// One resource id names the title string, the accelerators, the menu and the icon. Each one is
// taken only when that resource exists, and the id also becomes the frame's help context base.
BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd,
                          CCreateContext* pContext) {
    m_nIDHelp = nIDResource;
    CString title;
    if (title.LoadString(nIDResource)) {
        // The string can hold several fields split by line breaks, and only the first is the
        // title: "Editor\nDoc" gives "Editor".
        const int end = title.Find('\n');
        m_strTitle = end >= 0 ? title.Left(end) : title;
    }
    HINSTANCE module = AfxGetResourceHandle();
    LPCSTR name = MAKEINTRESOURCEA(WORD(nIDResource));
    // The accelerators are loaded before Create but stored only after it succeeds. A failed
    // creation destroys them here, and after a successful one the destructor does.
    HACCEL accelerators =
        ::FindResourceA(module, name, RT_ACCELERATOR) ? ::LoadAcceleratorsA(module, name) : nullptr;
    const LPCSTR menuName = ::FindResourceA(module, name, RT_MENU) ? name : nullptr;
    if (!Create(nullptr, m_strTitle, dwDefaultStyle, rectDefault, pParentWnd, menuName, 0,
                pContext)) {
        if (accelerators != nullptr) ::DestroyAcceleratorTable(accelerators);
        return FALSE;
    }
    m_hAccelTable = accelerators;
    // The resource's icon, when there is one, in the caption and for the window manager.
    if (::FindResourceA(module, name, RT_GROUP_ICON) != nullptr)
        if (HICON icon = ::LoadIconA(module, name)) {
            SendMessage(WM_SETICON, ICON_BIG, LPARAM(icon));
            SendMessage(WM_SETICON, ICON_SMALL, LPARAM(icon));
        }
    // With the window up, the title is rebuilt so that a document name is added when the style
    // asks for it.
    OnUpdateFrameTitle(TRUE);
    return TRUE;
}

// Returning -1 makes the window creation fail, and the frame is then deleted through
// PostNcDestroy.
int CFrameWnd::OnCreate(CREATESTRUCT* lpcs) {
    if (!OnCreateClient(lpcs, m_pCreating)) return -1;
    return 0;
}

// With no context or no view class, the frame simply has no view yet, and creation still succeeds.
BOOL CFrameWnd::OnCreateClient(CREATESTRUCT*, CCreateContext* pContext) {
    if (pContext != nullptr && pContext->m_pNewViewClass != nullptr)
        return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID) {
    CObject* object = pContext->m_pNewViewClass->CreateObject();
    // An object of the given class that is not a window is deleted, and nullptr tells
    // OnCreateClient to fail the creation.
    auto* view = DYNAMIC_DOWNCAST(CWnd, object);
    if (view == nullptr) {
        delete object;
        return nullptr;
    }
    // A view that fails deletes itself (PostNcDestroy).
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, nID,
                      pContext))
        return nullptr;
    // The view starts with an empty rectangle. When nID is AFX_IDW_PANE_FIRST, RecalcLayout later
    // finds it by that id and gives it the space the bars leave.
    return view;
}

void CFrameWnd::OnDestroy() {
    // A preview still up ends first: the menu, the bars and the shortcuts come back.
    EndPreview();
    // The default menu is detached from the window before it is destroyed, so the window is not
    // left holding a destroyed handle. Any other menu attached at this point stays on the window.
    if (m_hMenuDefault != nullptr && ::GetMenu(m_hWnd) == m_hMenuDefault)
        ::SetMenu(m_hWnd, nullptr);
    if (m_hMenuDefault != nullptr) {
        ::DestroyMenu(m_hMenuDefault);
        m_hMenuDefault = nullptr;
    }
    // Default passes WM_DESTROY on to the window's default processing.
    Default();
}

void CFrameWnd::OnClose() {
    // Closing the window during print preview ends the preview first, so that the document
    // is asked and the bars are kept as they were before it.
    EndPreview();
    CDocument* doc = GetActiveDocument();
    // A document that refuses to close leaves the frame open, and nothing else happens.
    if (doc != nullptr && !doc->CanCloseFrame(this)) return;
    CWinApp* app = AfxGetApp();
    // The handle is kept apart because CloseAllDocuments can destroy and delete this frame, after
    // which its members must not be read.
    const HWND self = m_hWnd;
    if (app != nullptr && app->m_pMainWnd == this) {
        // The main window ends the application: every document goes, and the loop ends. The
        // active document was asked above; asking all of them again would ask it twice.
        if (doc == nullptr && app->m_pDocManager != nullptr &&
            !app->m_pDocManager->SaveAllModified())
            return;
        app->m_pMainWnd = nullptr;
        ::PostQuitMessage(0);
        // Closing the documents destroys their frames, this one among them.
        if (app->m_pDocManager != nullptr) app->m_pDocManager->CloseAllDocuments(FALSE);
    }
    // IsWindow tests the saved handle, so a frame already destroyed by closing the documents is
    // not destroyed a second time.
    if (::IsWindow(self)) ::DestroyWindow(self);
}

void CFrameWnd::OnSize(UINT nType, int, int) {
    // A minimised frame is not laid out. The bars and the pane keep their sizes until the frame is
    // restored.
    if (nType != SIZE_MINIMIZED) RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd*) {
    // Focus given to the frame passes straight on to the active view, if that view has a window.
    if (m_pViewActive != nullptr && m_pViewActive->m_hWnd != nullptr) m_pViewActive->SetFocus();
}

// ---- views and documents ----

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify) {
    CView* old = m_pViewActive;
    // Setting the view that is already active does nothing, so activation calls are not repeated.
    // Otherwise the old view hears of its deactivation first and the new one of its activation
    // second, and each is told both views.
    if (old == pViewNew) return;
    m_pViewActive = pViewNew;
    // The old view is told only while it still has a window.
    if (bNotify && old != nullptr && old->m_hWnd != nullptr)
        old->OnActivateView(FALSE, pViewNew, old);
    if (bNotify && pViewNew != nullptr) pViewNew->OnActivateView(TRUE, pViewNew, old);
}

CDocument* CFrameWnd::GetActiveDocument() {
    // During print preview the document is still the one of the view the preview stands for.
    CView* view = m_pPreviewState != nullptr && m_pPreviewState->pViewActiveOld != nullptr
                      ? m_pPreviewState->pViewActiveOld
                      : m_pViewActive;
    return view != nullptr ? view->GetDocument() : nullptr;
}

void CFrameWnd::EndPreview() {
    if (m_pPreviewState == nullptr) return;
    // Does nothing outside a preview, or when the active view is not the preview view. Closing is
    // left to the preview view itself.
    if (auto* preview = dynamic_cast<SdPreviewView*>(m_pViewActive)) preview->Close();
}

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) {
    // With no active view yet, the pane child becomes active without any activation notices.
    if (m_pViewActive == nullptr)
        if (auto* view = DYNAMIC_DOWNCAST(CView, GetDlgItem(int(AFX_IDW_PANE_FIRST))))
            SetActiveView(view, FALSE);
    // Every view (the frame's descendants with objects) gets its first update.
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    if (bMakeVisible) ActivateFrame();
    // The title is refreshed only when a document is given.
    if (pDoc != nullptr) OnUpdateFrameTitle(TRUE);
    RecalcLayout();
}

void CFrameWnd::ActivateFrame(int nCmdShow) {
    // Shown as it stands (maximised stays maximised); a minimised frame comes back.
    if (nCmdShow == -1) nCmdShow = ::IsIconic(m_hWnd) ? SW_RESTORE : SW_SHOW;
    ShowWindow(nCmdShow);
    if (m_pViewActive != nullptr && m_pViewActive->m_hWnd != nullptr) m_pViewActive->SetFocus();
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
    if (m_hWnd == nullptr) return;
    // Worked case with m_strTitle "App" and document title "Report": with FWS_PREFIXTITLE the
    // result is "Report - App", without it "App - Report", and an empty m_strTitle gives just
    // "Report".
    CString text = m_strTitle;
    CDocument* doc = GetActiveDocument();
    if (bAddToTitle && (GetStyle() & FWS_ADDTOTITLE) && doc != nullptr &&
        !doc->GetTitle().IsEmpty()) {
        if (GetStyle() & FWS_PREFIXTITLE)
            text =
                doc->GetTitle() + (m_strTitle.IsEmpty() ? CString() : CString(" - ") + m_strTitle);
        else
            text = m_strTitle + " - " + doc->GetTitle();
    }
    CString current;
    GetWindowText(current);
    // The text is set only when it has changed, since this runs on every idle update.
    if (current != text) SetWindowText(text);
}

// ---- commands ----

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // The first handler that takes the command ends the search, so the view's handlers hide the
    // frame's and the application's for the same id.
    if (m_pViewActive != nullptr && m_pViewActive->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    CWinApp* app = AfxGetApp();
    return app != nullptr && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg) {
    // Only keyboard messages are examined; every other message returns FALSE so that normal
    // dispatch goes on.
    if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST) return FALSE;
    // Disabled, a modal dialog or sheet runs over the frame: its shortcuts do not act, and a
    // key still queued for one of its windows (typed before the dialog came) is dropped. The
    // keys of other windows (the dialog's, a modeless one's) go on as they would.
    if (!::IsWindowEnabled(m_hWnd)) return pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd);
    // A matched accelerator sends WM_COMMAND to the frame and uses up the key, so the key is
    // neither translated nor dispatched.
    if (m_hAccelTable != nullptr) return ::TranslateAcceleratorA(m_hWnd, m_hAccelTable, pMsg) != 0;
    return FALSE;
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT nID = LOWORD(DWORD(wParam));
    // lParam 0 marks a menu or accelerator command rather than one from a control. ID_CONTEXT_HELP
    // itself passes through so that it can still run.
    if (m_bHelpMode && lParam == 0 && nID != 0 && nID != ID_CONTEXT_HELP) {
        // A menu item or an accelerator chosen for its help: it does not run.
        helpChosen_ = HID_BASE_COMMAND + nID;
        // Clearing m_bHelpMode ends the loop in OnContextHelp, which then opens help for
        // helpChosen_.
        m_bHelpMode = FALSE;
        return TRUE;
    }
    return CWnd::OnCommand(wParam, lParam);
}

// Runs its own message loop, with the mouse captured and the help cursor shown, until a target is
// chosen or the mode is cancelled. It then opens help for the chosen context. A call made while
// the loop is already running is refused.
void CFrameWnd::OnContextHelp() {
    if (m_bHelpMode || m_hWnd == nullptr) return;
    m_bHelpMode = TRUE;
    helpChosen_.reset();
    // The system's help cursor, the arrow with a question mark.
    HCURSOR helpCursor = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32651));
    HCURSOR previous = ::SetCursor(helpCursor);
    ::SetCapture(m_hWnd);
    MSG msg{};
    while (m_bHelpMode) {
        const BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
        // GetMessage returns 0 for WM_QUIT and -1 on error. A quit taken from the queue here is
        // posted again with its exit code.
        if (got <= 0) {
            // The program's own loop must still see the end.
            if (got == 0) ::PostQuitMessage(int(msg.wParam));
            break;
        }
        const UINT m = msg.message;
        // Escape, a right click or losing activation cancels the mode without opening help.
        if ((m == WM_KEYDOWN && msg.wParam == VK_ESCAPE) || m == WM_RBUTTONDOWN ||
            m == WM_NCRBUTTONDOWN || (m == WM_ACTIVATE && LOWORD(msg.wParam) == WA_INACTIVE))
            break;
        if (m == WM_LBUTTONDOWN || m == WM_NCLBUTTONDOWN) {
            // The coordinates are taken as signed 16-bit halves, so a point left of or above the
            // screen origin stays negative. Client clicks arrive in client coordinates and are
            // converted; non-client clicks already come in screen coordinates.
            POINT screen{short(LOWORD(DWORD(msg.lParam))), short(HIWORD(DWORD(msg.lParam)))};
            if (m == WM_LBUTTONDOWN) ::ClientToScreen(msg.hwnd, &screen);
            HWND under = msg.hwnd;
            // Under the capture the click comes to the frame: find the window really hit.
            if (under == m_hWnd)
                if (HWND hit = ::WindowFromPoint(screen)) under = hit;
            helpChosen_ = HelpContextAt(under, CPoint(screen.x, screen.y));
            break;
        }
        // The pointer only shows the mode; other clicks do nothing meanwhile.
        if (m == WM_MOUSEMOVE || m == WM_SETCURSOR || m == WM_NCMOUSEMOVE) {
            ::SetCursor(helpCursor);
            continue;
        }
        // Mouse messages, client and non-client (0xA0 to 0xA9).
        if ((m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= 0x00A9))
            continue;
        // Keys go through the accelerators, whose commands OnCommand takes for their help.
        if (m >= WM_KEYFIRST && m <= WM_KEYLAST && PreTranslateMessage(&msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    // This cleanup runs on every way out of the loop: the mode goes off, capture is released only
    // if the frame still holds it, and the previous cursor comes back.
    m_bHelpMode = FALSE;
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    ::SetCursor(previous);
    if (helpChosen_) {
        // The context is copied and cleared before WinHelp, so a later help session starts with
        // nothing chosen.
        const DWORD_PTR context = *helpChosen_;
        helpChosen_.reset();
        if (CWinApp* app = AfxGetApp()) app->WinHelp(context, HELP_CONTEXT);
    }
}

DWORD_PTR CFrameWnd::HelpContextAt(HWND hwnd, CPoint screen) {
    // A toolbar button under the point wins first. FromHandlePermanent finds only windows with a
    // C++ object, so any other window is left to the WM_HELPHITTEST walk below.
    if (auto* bar = DYNAMIC_DOWNCAST(CToolBar, CWnd::FromHandlePermanent(hwnd))) {
        POINT client{screen.x, screen.y};
        ::ScreenToClient(hwnd, &client);
        for (int i = 0; i < bar->GetCount(); ++i) {
            const UINT id = bar->GetItemID(i);
            // A separator's item id is 0, and it has no help context.
            if (id == 0) continue; // a separator
            CRect r;
            bar->GetItemRect(i, &r);
            if (r.PtInRect(CPoint(client.x, client.y))) return HID_BASE_COMMAND + id;
        }
    }
    for (HWND w = hwnd; w != nullptr && w != m_hWnd; w = ::GetParent(w)) {
        POINT client{screen.x, screen.y};
        ::ScreenToClient(w, &client);
        // A zero reply means the window has no context to give, so the search climbs to its parent
        // and stops below the frame.
        if (const LRESULT context =
                ::SendMessageA(w, WM_HELPHITTEST, 0, MAKELPARAM(client.x, client.y)))
            return DWORD_PTR(context);
    }
    // The fallback is the frame's resource context: a frame loaded from resource id 128 gives
    // HID_BASE_RESOURCE + 128.
    return HID_BASE_RESOURCE + m_nIDHelp;
}

void CFrameWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL bSysMenu) {
    // System menus are left alone. Each ordinary item gets a CCmdUI and goes through DoUpdate with
    // this frame and m_bAutoMenuEnable.
    if (bSysMenu || pPopupMenu == nullptr) return;
    if (CWinApp* app = AfxGetApp()) app->RestoreRecentFileMenu(pPopupMenu);
    CCmdUI state;
    state.m_pMenu = pPopupMenu;
    state.m_nIndexMax = UINT(pPopupMenu->GetMenuItemCount());
    for (UINT i = 0; i < state.m_nIndexMax; ++i) {
        state.m_nIndex = i;
        state.m_nID = pPopupMenu->GetMenuItemID(int(i));
        if (state.m_nID == 0 || state.m_nID == UINT(-1)) continue; // separators and submenus
        state.m_pSubMenu = nullptr;
        state.DoUpdate(this, m_bAutoMenuEnable);
        // A handler that puts items in or takes them out (the recent files) leaves m_nIndex on
        // the last item it dealt with.
        i = state.m_nIndex;
        // The count is read again on each pass because a handler may have added or removed items.
        // For example, a recent-file list growing from one entry to four makes the loop run three
        // items further.
        state.m_nIndexMax = UINT(pPopupMenu->GetMenuItemCount());
    }
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM) {
    // Each idle update refreshes the title, so a renamed document shows without an explicit call.
    OnUpdateFrameTitle(TRUE);
    return 0;
}

LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam) {
    // Without a status bar the message is dropped.
    auto* bar = DYNAMIC_DOWNCAST(CStatusBar, GetControlBar(AFX_IDW_STATUS_BAR));
    if (bar == nullptr) return 0;
    CString text;
    // A non-zero lParam is the text itself, otherwise wParam is a string resource id; when both
    // are 0, pane 0 is cleared.
    if (lParam != 0)
        text = reinterpret_cast<LPCSTR>(lParam);
    else if (wParam != 0)
        text = GetCommandString(UINT(wParam));
    // A command's string is its prompt, then its tip after a line break.
    const int tip = text.Find('\n');
    // "Opens a file\nOpen" shows "Opens a file" in the pane.
    if (tip >= 0) text = text.Left(tip);
    bar->SetPaneText(0, text);
    return 0;
}

CString CFrameWnd::GetCommandString(UINT nID) const {
    CString text;
    text.LoadString(nID);
    return text;
}

void CFrameWnd::SetMessageText(LPCSTR lpszText) {
    // Sent, not posted, so the text pointer only has to stay valid for the length of the call.
    SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(lpszText));
}

void CFrameWnd::SetMessageText(UINT nID) {
    // The id is turned into text through GetCommandString, so an override there changes what the
    // pane shows.
    SendMessage(WM_SETMESSAGESTRING, nID, 0);
}

// The command id doubles as the bar's control id. ID_VIEW_TOOLBAR toggles the bar whose control id
// equals it, and FALSE for an unknown bar lets routing go on.
BOOL CFrameWnd::OnBarCheck(UINT nID) {
    CControlBar* bar = GetControlBar(nID);
    if (bar == nullptr) return FALSE;
    ShowControlBar(bar, !bar->IsVisible(), FALSE);
    return TRUE;
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI) {
    CControlBar* bar = GetControlBar(pCmdUI->m_nID);
    if (bar == nullptr) {
        // With no such bar, the update passes on to the next handler instead of leaving the item
        // unchecked.
        pCmdUI->m_bContinueRouting = TRUE;
        return;
    }
    pCmdUI->SetCheck(bar->IsVisible() ? 1 : 0);
}

void CFrameWnd::OnUpdateKeyIndicator(CCmdUI* pCmdUI) {
    int key = 0;
    switch (pCmdUI->m_nID) {
    case ID_INDICATOR_CAPS:
        key = VK_CAPITAL;
        break;
    case ID_INDICATOR_NUM:
        key = VK_NUMLOCK;
        break;
    case ID_INDICATOR_SCRL:
        key = VK_SCROLL;
        break;
    default:
        pCmdUI->m_bContinueRouting = TRUE;
        return;
    }
    // The low bit of GetKeyState is the toggle state, so each indicator is enabled while its lock
    // is on.
    pCmdUI->Enable((::GetKeyState(key) & 1) != 0);
}

// ---- bars ----

void CFrameWnd::AddControlBar(CControlBar* pBar) {
    // Duplicates are ignored. A new bar starts at row 0, which RecalcLayout treats as a row of its
    // own.
    for (const BarPlace& place : m_listControlBars)
        if (place.bar == pBar) return;
    m_listControlBars.push_back(BarPlace{pBar, 0});
}

void CFrameWnd::RemoveControlBar(CControlBar* pBar) {
    // Removes every entry for the bar; the bar's window and float frame are not touched.
    std::erase_if(m_listControlBars, [pBar](const BarPlace& p) { return p.bar == pBar; });
}

CControlBar* CFrameWnd::GetControlBarAt(int nIndex) const {
    // An out-of-range index, including a negative one, gives nullptr.
    return nIndex >= 0 && nIndex < GetControlBarCount() ? m_listControlBars[std::size_t(nIndex)].bar
                                                        : nullptr;
}

CControlBar* CFrameWnd::GetControlBar(UINT nID) {
    // Matches by control id and skips bars whose window is gone; the first match in list order
    // wins.
    for (const BarPlace& place : m_listControlBars)
        if (place.bar->m_hWnd != nullptr && UINT(place.bar->GetDlgCtrlID()) == nID)
            return place.bar;
    return nullptr;
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL) {
    if (pBar == nullptr || pBar->m_hWnd == nullptr) return;
    // The third argument is ignored, and the layout is redone at once.
    pBar->ShowWindow(bShow ? SW_SHOWNOACTIVATE : SW_HIDE);
    RecalcLayout();
}

void CFrameWnd::KeepFloatingPlace(CControlBar* pBar, CPoint at, bool visible) {
    if (pBar == nullptr || pBar->m_hWnd == nullptr) return;
    const int id = pBar->GetDlgCtrlID();
    // Any earlier record for the same id is replaced, so each id keeps at most one remembered
    // floating place. SaveBarState writes it once the bar is no longer found among the live bars.
    std::erase_if(m_goneFloatingBars, [id](const GoneFloatingBar& g) { return g.id == id; });
    m_goneFloatingBars.push_back(GoneFloatingBar{id, sideOf(pBar->m_dwStyle), visible, at});
}

void CFrameWnd::FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle) {
    if (pBar == nullptr || pBar->m_hWnd == nullptr) return;
    AddControlBar(pBar);
    // Without an alignment in dwStyle the bar floats as a top bar, and with several bits top wins
    // over bottom, left and right. For example, LEFT together with TOP gives TOP.
    const DWORD side = (dwStyle & CBRS_ALIGN_ANY) != 0 ? sideOf(dwStyle) : CBRS_ALIGN_TOP;
    pBar->m_dwStyle = (pBar->m_dwStyle & ~CBRS_ALIGN_ANY) | side | CBRS_FLOATING;
    CMiniFrameWnd* mini = pBar->m_pFloatFrame;
    // A bar that already floats reuses its mini frame and is only moved and resized.
    if (mini == nullptr) {
        mini = new CMiniFrameWnd;
        CString title;
        pBar->GetWindowText(title);
        if (!mini->CreateFloating(this, title, CRect(point, CSize(10, 10)))) {
            delete mini;
            // On a failed mini frame, the bar keeps its new side but loses the floating flag, so
            // RecalcLayout lays it out as docked.
            pBar->m_dwStyle &= ~CBRS_FLOATING;
            return;
        }
        pBar->m_pFloatFrame = mini;
        ::SetParent(pBar->m_hWnd, mini->m_hWnd);
    }
    for (BarPlace& place : m_listControlBars)
        if (place.bar == pBar) place.row = 0;
    const CSize size = pBar->CalcFixedLayout(FALSE, (side & CBRS_ORIENT_HORZ) != 0);
    mini->FitBar(pBar, point, size);
    pBar->ShowWindow(SW_SHOWNOACTIVATE);
    mini->ShowWindow(SW_SHOWNOACTIVATE);
    // The layout is redone because the space the bar held when docked is now free.
    RecalcLayout();
}

void CFrameWnd::DockControlBar(CControlBar* pBar, UINT nDockBarID, LPCRECT lpRect) {
    if (pBar == nullptr) return;
    // A floating bar is first taken back from its mini frame. The bar is reparented to the frame,
    // and the mini frame's pointer to the bar is cleared before the mini frame is destroyed.
    if (CMiniFrameWnd* mini = pBar->m_pFloatFrame) {
        pBar->m_pFloatFrame = nullptr;
        pBar->m_dwStyle &= ~CBRS_FLOATING;
        if (pBar->m_hWnd != nullptr) {
            ::SetParent(pBar->m_hWnd, m_hWnd);
            pBar->ShowWindow(SW_SHOWNOACTIVATE);
        }
        mini->m_pBar = nullptr;
        mini->DestroyWindow(); // deletes itself
    }
    AddControlBar(pBar);
    DWORD side = AfxDockSideOf(nDockBarID);
    // The side comes from the dock id, else from the bar's current side, else it is top.
    // AFX_IDW_DOCKBAR_LEFT gives CBRS_ALIGN_LEFT whatever the bar had before.
    if (side == 0) side = sideOf(pBar->m_dwStyle);
    if (side == 0) side = CBRS_ALIGN_TOP;
    pBar->m_dwStyle = (pBar->m_dwStyle & ~CBRS_ALIGN_ANY) | side;
    auto self = std::find_if(m_listControlBars.begin(), m_listControlBars.end(),
                             [pBar](const BarPlace& p) { return p.bar == pBar; });
    // Without a rectangle, or when no visible bar on that side overlaps it across the row, the bar
    // gets a fresh number from m_nextRow. Appended to the list, it is then laid out after the rows
    // already listed.
    int row = 0;
    if (lpRect != nullptr) {
        // The row of another bar on that side that the rectangle meets across the row.
        const bool horizontal = (side & CBRS_ORIENT_HORZ) != 0;
        for (BarPlace& other : m_listControlBars) {
            if (other.bar == pBar || sideOf(other.bar->m_dwStyle) != side ||
                !other.bar->IsVisible())
                continue;
            CRect r;
            other.bar->GetWindowRect(&r);
            const bool meets = horizontal ? lpRect->top < r.bottom && lpRect->bottom > r.top
                                          : lpRect->left < r.right && lpRect->right > r.left;
            if (!meets) continue;
            // A bar that had no row yet is given a number here, so the two bars now share that
            // row.
            if (other.row == 0) other.row = m_nextRow++;
            row = other.row;
            break;
        }
    }
    if (row == 0) row = m_nextRow++;
    BarPlace place{pBar, row};
    // self was found before the loop above, which only changes rows in place, so the iterator is
    // still valid when the old entry is erased.
    m_listControlBars.erase(self);
    if (lpRect != nullptr) {
        // Within the row, bars stand in the order of their leading edges.
        const bool horizontal = (side & CBRS_ORIENT_HORZ) != 0;
        const LONG lead = horizontal ? lpRect->left : lpRect->top;
        auto at = m_listControlBars.end();
        for (auto it = m_listControlBars.begin(); it != m_listControlBars.end(); ++it) {
            if (it->row != row) continue;
            CRect r;
            it->bar->GetWindowRect(&r);
            // at ends just after the row's last bar that starts before lead, or just before the
            // first bar that starts after it. With row bars at x 0 and 200 and lead 100, the new
            // bar goes between them; a row with no bars leaves it at the end.
            at = it + 1;
            if ((horizontal ? r.left : r.top) > lead) {
                at = it;
                break;
            }
        }
        m_listControlBars.insert(at, place);
    } else {
        m_listControlBars.push_back(place);
    }
    RecalcLayout();
}

void CFrameWnd::RecalcLayout(BOOL) {
    // Walks the bar list in order and lays out each row once against the shrinking rectangle rest;
    // whatever remains goes to the pane. m_inLayout makes a nested call return at once.
    if (m_hWnd == nullptr || m_inLayout) return;
    m_inLayout = true;
    CRect rest;
    GetClientRect(&rest);
    std::vector<bool> placed(m_listControlBars.size(), false);
    for (std::size_t i = 0; i < m_listControlBars.size(); ++i) {
        if (placed[i]) continue;
        // The bars of this row (a bar without a row is a row of its own).
        std::vector<std::size_t> row{i};
        // A row's members are gathered from its first bar onwards, so they need not be adjacent in
        // the list. placed keeps any bar from being laid out twice.
        if (m_listControlBars[i].row != 0)
            for (std::size_t j = i + 1; j < m_listControlBars.size(); ++j)
                if (m_listControlBars[j].row == m_listControlBars[i].row) row.push_back(j);
        for (std::size_t j : row)
            placed[j] = true;
        const DWORD side = sideOf(m_listControlBars[i].bar->m_dwStyle);
        const bool horizontal = (side & CBRS_ORIENT_HORZ) != 0;
        // The row's side and orientation come from its first bar. If that bar floats or has no
        // side, the whole row is skipped, and members on another side are skipped below.
        if (side == 0 || m_listControlBars[i].bar->IsFloating()) continue;
        int thickness = 0;
        std::vector<std::pair<CControlBar*, CSize>> sizes;
        for (std::size_t j : row) {
            CControlBar* bar = m_listControlBars[j].bar;
            if (!bar->IsVisible() || sideOf(bar->m_dwStyle) != side) continue;
            const CSize size = bar->CalcFixedLayout(TRUE, horizontal ? TRUE : FALSE);
            // The row's thickness is the largest cross size among its visible bars.
            thickness = std::max<int>(thickness, horizontal ? size.cy : size.cx);
            sizes.emplace_back(bar, size);
        }
        if (sizes.empty()) continue;
        const int length = horizontal ? rest.Width() : rest.Height();
        // The thickness is clamped to what rest still has, so late rows in a small window shrink
        // instead of spilling past the pane.
        const int thick = std::min(thickness, horizontal ? rest.Height() : rest.Width());
        int at = 0;
        for (std::size_t k = 0; k < sizes.size(); ++k) {
            // A row of several bars gives each its own length, the last the rest.
            CSize wanted = sizes.size() == 1
                               ? sizes[k].second
                               : sizes[k].first->CalcFixedLayout(FALSE, horizontal ? TRUE : FALSE);
            int span = horizontal ? wanted.cx : wanted.cy;
            // A top row 500 wide with bars wanting 200 and 400: the first gets 200 at x 0, and the
            // last gets the remaining 300 from x 200.
            if (k + 1 == sizes.size() || span > length - at) span = length - at;
            // Never negative, even once rest has run out of room.
            span = std::max(0, span);
            CRect r;
            if (side == CBRS_ALIGN_TOP)
                r = CRect(rest.left + at, rest.top, rest.left + at + span, rest.top + thick);
            else if (side == CBRS_ALIGN_BOTTOM)
                r = CRect(rest.left + at, rest.bottom - thick, rest.left + at + span, rest.bottom);
            else if (side == CBRS_ALIGN_LEFT)
                r = CRect(rest.left, rest.top + at, rest.left + thick, rest.top + at + span);
            else
                r = CRect(rest.right - thick, rest.top + at, rest.right, rest.top + at + span);
            sizes[k].first->MoveWindow(&r, TRUE);
            at += span;
        }
        // The row's thickness is then cut from rest on its side: a 28-pixel top row moves rest.top
        // from 0 to 28.
        if (side == CBRS_ALIGN_TOP)
            rest.top += thick;
        else if (side == CBRS_ALIGN_BOTTOM)
            rest.bottom -= thick;
        else if (side == CBRS_ALIGN_LEFT)
            rest.left += thick;
        else
            rest.right -= thick;
    }
    if (CWnd* pane = GetDlgItem(int(AFX_IDW_PANE_FIRST))) pane->MoveWindow(&rest, TRUE);
    m_inLayout = false;
}

namespace {

// A number the profile holds exactly as written: optional sign and digits, nothing else.
std::optional<int> storedInt(CWinApp& app, LPCSTR section, LPCSTR key) {
    const CString text = app.GetProfileString(section, key, "");
    const char* p = text;
    const char* digits = (*p == '-' || *p == '+') ? p + 1 : p;
    // A missing key reads back as the default and fails this test. At most nine digits keeps atoi
    // in int range: "999999999" is taken, while "1234567890", "12a" and "-" alone are refused.
    if (*digits == '\0' || std::strspn(digits, "0123456789") != std::strlen(digits) ||
        std::strlen(digits) > 9)
        return std::nullopt;
    return std::atoi(p);
}

} // namespace

// Per bar, in section "<name>-Bar<n>": BarID, Visible, DockSide (the side it docks on, or
// the orientation it floats in), Floating, and for a floating bar FloatX and FloatY (its
// small frame's top-left on the screen). "<name>-Summary" holds the count.
void CFrameWnd::SaveBarState(LPCSTR lpszProfileName) const {
    CWinApp* app = AfxGetApp();
    if (app == nullptr || lpszProfileName == nullptr) return;
    int count = 0;
    // Remembered floating places come first, but only for ids not found among the live bars; an id
    // still present is written from its live bar instead.
    for (const GoneFloatingBar& gone : m_goneFloatingBars) {
        if (const_cast<CFrameWnd*>(this)->GetControlBar(UINT(gone.id)) != nullptr) continue;
        char section[256];
        // count numbers the sections 0, 1, 2 and on across both loops, and ends as the total
        // written to the summary.
        std::snprintf(section, sizeof section, "%s-Bar%d", lpszProfileName, count++);
        app->WriteProfileInt(section, "BarID", gone.id);
        app->WriteProfileInt(section, "Visible", gone.visible ? 1 : 0);
        app->WriteProfileInt(section, "DockSide", int(gone.side));
        app->WriteProfileInt(section, "Floating", 1);
        app->WriteProfileString(section, "FloatX", std::to_string(gone.at.x).c_str());
        app->WriteProfileString(section, "FloatY", std::to_string(gone.at.y).c_str());
    }
    for (const BarPlace& place : m_listControlBars) {
        if (place.bar->m_hWnd == nullptr) continue;
        // The preview's own bar is not the user's; the bars it hid are kept as they were.
        if (UINT(place.bar->GetDlgCtrlID()) == AFX_IDW_PREVIEW_BAR && m_pPreviewState != nullptr)
            continue;
        // A bar hidden by the preview is saved as visible, which was its state before the preview.
        const bool hiddenByPreview =
            m_pPreviewState != nullptr &&
            std::find(m_pPreviewState->hiddenBars.begin(), m_pPreviewState->hiddenBars.end(),
                      place.bar) != m_pPreviewState->hiddenBars.end();
        char section[256];
        std::snprintf(section, sizeof section, "%s-Bar%d", lpszProfileName, count++);
        app->WriteProfileInt(section, "BarID", place.bar->GetDlgCtrlID());
        app->WriteProfileInt(section, "Visible", place.bar->IsVisible() || hiddenByPreview ? 1 : 0);
        app->WriteProfileInt(section, "DockSide", int(sideOf(place.bar->m_dwStyle)));
        const bool floating =
            place.bar->IsFloating() && place.bar->m_pFloatFrame->m_hWnd != nullptr;
        app->WriteProfileInt(section, "Floating", floating ? 1 : 0);
        CRect frame;
        if (floating) place.bar->m_pFloatFrame->GetWindowRect(&frame);
        // The temporary string lives to the end of the call, so c_str stays valid. A null value
        // for a docked bar removes any FloatX or FloatY left from when it floated.
        app->WriteProfileString(section, "FloatX",
                                floating ? std::to_string(frame.left).c_str() : nullptr);
        app->WriteProfileString(section, "FloatY",
                                floating ? std::to_string(frame.top).c_str() : nullptr);
    }
    char summary[256];
    std::snprintf(summary, sizeof summary, "%s-Summary", lpszProfileName);
    app->WriteProfileInt(summary, "Bars", count);
}

// What cannot be read keeps the bar as the program placed it: an unknown id, side or flag is
// passed over, only a stored 0 hides a bar, and a floating bar comes back whole on the screen.
void CFrameWnd::LoadBarState(LPCSTR lpszProfileName) {
    CWinApp* app = AfxGetApp();
    if (app == nullptr || lpszProfileName == nullptr) return;
    char summary[256];
    std::snprintf(summary, sizeof summary, "%s-Summary", lpszProfileName);
    // A missing or malformed count reads as 0, and nothing is restored.
    const int count = storedInt(*app, summary, "Bars").value_or(0);
    // A count beyond the bars there are cannot name more of them.
    const int limit = std::min(count, 256);
    for (int i = 0; i < limit; ++i) {
        char section[256];
        std::snprintf(section, sizeof section, "%s-Bar%d", lpszProfileName, i);
        const int id = storedInt(*app, section, "BarID").value_or(0);
        // A section whose id is 0 or less, or names no bar the frame has, is skipped.
        CControlBar* bar = id > 0 ? GetControlBar(UINT(id)) : nullptr;
        if (bar == nullptr) continue;
        const int stored = storedInt(*app, section, "DockSide").value_or(0);
        // Only the four single-side flags are accepted. Any other number, such as two sides
        // combined, counts as no side.
        const DWORD side = (stored == int(CBRS_ALIGN_TOP) || stored == int(CBRS_ALIGN_BOTTOM) ||
                            stored == int(CBRS_ALIGN_LEFT) || stored == int(CBRS_ALIGN_RIGHT))
                               ? DWORD(stored)
                               : 0;
        const std::optional<int> x = storedInt(*app, section, "FloatX");
        const std::optional<int> y = storedInt(*app, section, "FloatY");
        // A bar floats only when Floating is exactly 1, both coordinates are readable and its dock
        // style allows at least one side.
        const bool floating = storedInt(*app, section, "Floating").value_or(0) == 1 && x && y &&
                              (bar->m_dwDockStyle & CBRS_ALIGN_ANY) != 0;
        if (floating) {
            // The stored side, or else the bar's current one, sets the floating orientation.
            const DWORD orientation = side != 0 ? side : sideOf(bar->m_dwStyle);
            FloatControlBar(bar, CPoint(*x, *y), orientation);
            if (CMiniFrameWnd* mini = bar->m_pFloatFrame) {
                // Whole on the screen, the top-left first when it is larger.
                CRect r;
                mini->GetWindowRect(&r);
                const int screenX = ::GetSystemMetrics(SM_CXSCREEN);
                const int screenY = ::GetSystemMetrics(SM_CYSCREEN);
                // On a 1920-wide screen, a 200-wide frame at x 1850 moves to 1720 and one at -50
                // moves to 0. A frame wider than the screen goes to 0.
                const CPoint onScreen(std::max(0, std::min(int(r.left), screenX - r.Width())),
                                      std::max(0, std::min(int(r.top), screenY - r.Height())));
                if (onScreen != r.TopLeft()) FloatControlBar(bar, onScreen, orientation);
            }
        } else if (bar->IsFloating() ||
                   (side != 0 && (bar->m_dwDockStyle & side) && side != sideOf(bar->m_dwStyle))) {
            const DWORD to =
                side != 0 && (bar->m_dwDockStyle & side) ? side : sideOf(bar->m_dwStyle);
            DockControlBar(bar, to == CBRS_ALIGN_TOP      ? AFX_IDW_DOCKBAR_TOP
                                : to == CBRS_ALIGN_BOTTOM ? AFX_IDW_DOCKBAR_BOTTOM
                                : to == CBRS_ALIGN_LEFT   ? AFX_IDW_DOCKBAR_LEFT
                                                          : AFX_IDW_DOCKBAR_RIGHT);
        }
        const bool visible = storedInt(*app, section, "Visible").value_or(1) != 0;
        bar->ShowWindow(visible ? SW_SHOWNOACTIVATE : SW_HIDE);
        // The mini frame is shown or hidden along with its bar, so a hidden floating bar leaves no
        // empty frame behind.
        if (CMiniFrameWnd* mini = bar->m_pFloatFrame)
            mini->ShowWindow(visible ? SW_SHOWNOACTIVATE : SW_HIDE);
    }
    // One layout pass after all bars are placed covers every move above.
    RecalcLayout();
}

// ---- print preview ----

void CFrameWnd::OnSetPreviewMode(BOOL bPreview, CPrintPreviewState* pState) {
    // Does nothing without a state. The same CPrintPreviewState must reach both calls, because it
    // carries everything that is restored.
    if (pState == nullptr) return;
    if (bPreview) {
        // The bars are hidden while the preview stands in for the pane; the menu goes.
        pState->hiddenBars.clear();
        for (const BarPlace& place : m_listControlBars)
            if (place.bar->IsVisible()) {
                pState->hiddenBars.push_back(place.bar);
                place.bar->ShowWindow(SW_HIDE);
            }
        // The menu handle is kept in the state, not destroyed, and is put back on leaving.
        pState->hMenu = ::GetMenu(m_hWnd);
        ::SetMenu(m_hWnd, nullptr);
        // pViewActiveOld lets GetActiveDocument keep returning the real document while the preview
        // view is active.
        pState->pViewActiveOld = m_pViewActive;
        // The preview's keys: Escape closes it, Page Down and Page Up turn the page, Alt and
        // the underlined letter press a button of its bar. The document's shortcuts rest.
        static const ACCEL previewKeys[] = {
            {FVIRTKEY, VK_ESCAPE, WORD(AFX_ID_PREVIEW_CLOSE)},
            {FVIRTKEY, VK_NEXT, WORD(AFX_ID_PREVIEW_NEXT)},
            {FVIRTKEY, VK_PRIOR, WORD(AFX_ID_PREVIEW_PREV)},
            {FVIRTKEY | FALT, 'P', WORD(AFX_ID_PREVIEW_PRINT)},
            {FVIRTKEY | FALT, 'N', WORD(AFX_ID_PREVIEW_NEXT)},
            {FVIRTKEY | FALT, 'V', WORD(AFX_ID_PREVIEW_PREV)},
            {FVIRTKEY | FALT, 'C', WORD(AFX_ID_PREVIEW_CLOSE)},
        };
        // The document's table is kept in the state and the preview table takes its place in
        // m_hAccelTable, so PreTranslateMessage uses it without any other change.
        pState->hAccelTable = m_hAccelTable;
        pState->hPreviewAccel =
            ::CreateAcceleratorTableA(previewKeys, int(sizeof previewKeys / sizeof previewKeys[0]));
        m_hAccelTable = pState->hPreviewAccel;
        // A non-null m_pPreviewState is what EndPreview, GetActiveDocument and SaveBarState test
        // to know that a preview is on.
        m_pPreviewState = pState;
    } else {
        // Only bars still registered are shown again, so a bar removed during the preview is left
        // alone.
        for (CControlBar* bar : pState->hiddenBars)
            if (std::any_of(m_listControlBars.begin(), m_listControlBars.end(),
                            [bar](const BarPlace& p) { return p.bar == bar; }))
                bar->ShowWindow(SW_SHOWNOACTIVATE);
        pState->hiddenBars.clear();
        ::SetMenu(m_hWnd, pState->hMenu);
        // The document's table comes back only if the preview's table is still current.
        if (m_hAccelTable == pState->hPreviewAccel) m_hAccelTable = pState->hAccelTable;
        if (pState->hPreviewAccel != nullptr) ::DestroyAcceleratorTable(pState->hPreviewAccel);
        // The preview table is made for each preview and destroyed here. The saved handles are
        // cleared so they are not used again.
        pState->hPreviewAccel = pState->hAccelTable = nullptr;
        m_pPreviewState = nullptr;
    }
    // The bars that were shown again need their space back from the pane.
    RecalcLayout();
}
