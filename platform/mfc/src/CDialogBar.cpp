/*
 * Builds a control bar from a dialog template resource. It copies the template with its style
 * turned into a hidden child, creates it, binds it to the object and records its created size as
 * the default. The bar then registers with a parent frame when there is one and shows itself if
 * WS_VISIBLE was asked. CalcFixedLayout reports that default size, stretched to the maximum along
 * one axis on request.
 */
#include "mfc/CDialogBar.h"

#include <cstring>
#include <vector>

#include "ModalLoop.h"
#include "WndState.h"
#include "mfc/CFrameWnd.h"
#include "mfc/CWinApp.h"
#include "win32/dialog.h"
#include "win32/resource.h"

IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)

namespace {
// Binds the object through attachPending when the handle has none. Returning TRUE on WM_INITDIALOG
// lets the dialog manager set the default focus.
INT_PTR barDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM) {
    if (CWnd::FromHandlePermanent(hWnd) == nullptr) sdmodal::attachPending(hWnd);
    // The controls keep the focus the dialog manager gives them.
    return message == WM_INITDIALOG ? TRUE : FALSE;
}
} // namespace

CDialogBar::~CDialogBar() = default;

BOOL CDialogBar::Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID) {
    if (m_hWnd != nullptr || pParentWnd == nullptr || pParentWnd->m_hWnd == nullptr) return FALSE;
    HINSTANCE module = AfxGetResourceHandle();
    HRSRC found = ::FindResourceA(module, MAKEINTRESOURCEA(WORD(nIDTemplate)), RT_DIALOG);
    if (found == nullptr) return FALSE;
    // The resource's byte size travels with the data so the copy covers the whole template, items
    // included.
    const DWORD size = ::SizeofResource(module, found);
    const void* data = ::LockResource(::LoadResource(module, found));
    if (data == nullptr) return FALSE;
    return CreateFromTemplate(pParentWnd, data, size, nStyle, nID);
}

BOOL CDialogBar::CreateFromTemplate(CWnd* pParentWnd, const void* data, DWORD size, UINT nStyle,
                                    UINT nID) {
    if (m_hWnd != nullptr || pParentWnd == nullptr || pParentWnd->m_hWnd == nullptr) return FALSE;
    // The header must fit before its style field is rewritten.
    if (data == nullptr || size < sizeof(DLGTEMPLATE)) return FALSE;
    // A copy whose style makes the bar a hidden child; the bar shows itself below.
    std::vector<WORD> copy((size + 1) / 2);
    std::memcpy(copy.data(), data, size);
    auto* dialogTemplate = reinterpret_cast<DLGTEMPLATE*>(copy.data());
    dialogTemplate->style = (dialogTemplate->style & ~(WS_POPUP | WS_CAPTION | WS_VISIBLE)) |
                            WS_CHILD | WS_CLIPSIBLINGS;

    // Only CBRS_ALL bits become the bar style; WS_VISIBLE is read from nStyle separately below.
    m_dwStyle = nStyle & CBRS_ALL;
    CWnd* const saved = sdwnd::state().creatingDialog;
    sdwnd::state().creatingDialog = this;
    HWND hWnd = ::CreateDialogIndirectParamA(AfxGetInstanceHandle(), dialogTemplate,
                                             pParentWnd->m_hWnd, barDlgProc, 0);
    if (sdwnd::state().creatingDialog == this) sdwnd::state().creatingDialog = saved;
    // Success requires the new handle to be bound to this object; otherwise the window is
    // destroyed and any binding is undone.
    if (hWnd == nullptr || m_hWnd != hWnd) {
        if (hWnd != nullptr) ::DestroyWindow(hWnd);
        if (m_hWnd != nullptr) Detach();
        return FALSE;
    }
    SetDlgCtrlID(int(nID));
    CRect rect;
    GetWindowRect(&rect);
    // The default size is the outer size of the window as created.
    m_sizeDefault = rect.Size();
    // Only a CFrameWnd parent becomes the dock site and lists the bar; other parents leave
    // m_pDockSite as it was.
    if (auto* frame = DYNAMIC_DOWNCAST(CFrameWnd, pParentWnd)) {
        m_pDockSite = frame;
        frame->AddControlBar(this);
    }
    if (nStyle & WS_VISIBLE) ShowWindow(SW_SHOWNOACTIVATE);
    return TRUE;
}

CSize CDialogBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
    // When stretched, the stretched axis gets 32767 and the other axis keeps the default, so a
    // 400x30 bar stretched horizontally reports 32767x30.
    if (bStretch) return bHorz ? CSize(32767, m_sizeDefault.cy) : CSize(m_sizeDefault.cx, 32767);
    return m_sizeDefault;
}

