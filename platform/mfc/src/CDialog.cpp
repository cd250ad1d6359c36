/*
 * Turns a dialog template into a live window bound to a CDialog object, either modeless through
 * Create and CreateIndirect or modal through DoModal. During the Win32 creation call the object
 * sits in sdwnd::state().creatingDialog. AfxDlgProc finds the object for the new handle and runs
 * PreInitDialog and OnInitDialog on WM_INITDIALOG. A focus chosen there is carried across creation
 * in m_hWndInitFocus. DoModal disables the root owner, shows the dialog and runs sdmodal::run
 * until EndDialog sets m_bModalEnded, then re-enables the owner and destroys the window.
 * UpdateData drives DoDataExchange, and a CUserException from it makes the caller stop.
 */
#include "mfc/CDialog.h"

#include <cstring>
#include <string>

#include "ModalLoop.h"
#include "WndState.h"
#include "mfc/CException.h"
#include "mfc/CWinApp.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

INT_PTR AfxDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM) {
    CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
    // A handle with no permanent object yet gets its object from sdmodal::attachPending.
    if (wnd == nullptr) wnd = sdmodal::attachPending(hWnd);
    auto* dialog = dynamic_cast<CDialog*>(wnd);
    if (dialog == nullptr) return FALSE;
    if (message == WM_INITDIALOG) {
        // The rectangle as created, before OnInitDialog can move or resize the window, is what
        // placeAfterInit receives.
        RECT made{};
        ::GetWindowRect(hWnd, &made);
        BOOL focusFirst = TRUE;
        try {
            dialog->PreInitDialog();
            focusFirst = dialog->OnInitDialog();
        } catch (...) {
            // A dialog that could not be set up is reported and, when modal, ends as Cancel.
            sdwnd::handOverException(SdCurrentException(), MSG{hWnd, message, 0, 0, 0, {0, 0}});
            // For a modal dialog this sets m_bModalEnded, so DoModal skips showing the window.
            if (dialog->m_bModal) dialog->EndDialog(IDCANCEL);
            return FALSE;
        }
        sdmodal::placeAfterInit(hWnd, made);
        // FALSE: the dialog chose the focus itself; it is kept after creation.
        dialog->m_hWndInitFocus = focusFirst ? nullptr : ::GetFocus();
        return focusFirst;
    }
    return FALSE;
}

// The WORD cast keeps the low 16 bits, so 65637 (0x10065) names template 101; the same ID also
// becomes the help ID, which the string constructor leaves unset.
CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCEA(WORD(nIDTemplate))), m_nIDHelp(nIDTemplate),
      m_pParentWnd(pParentWnd) {}

CDialog::CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd)
    : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() = default;

// An in-memory template from InitModalIndirect wins and reports ID 0. Otherwise the named resource
// is looked up in AfxGetResourceHandle: an integer name gives its value, "#123" gives 123, and any
// other string gives 0.
LPCDLGTEMPLATE CDialog::FindTemplate(int* templateId) const {
    *templateId = 0;
    if (m_lpDialogTemplate != nullptr) return m_lpDialogTemplate;
    if (m_lpszTemplateName == nullptr) return nullptr;
    HINSTANCE module = AfxGetResourceHandle();
    HRSRC found = ::FindResourceA(module, m_lpszTemplateName, RT_DIALOG);
    if (found == nullptr) return nullptr;
    if (IS_INTRESOURCE(m_lpszTemplateName))
        *templateId = int(reinterpret_cast<UINT_PTR>(m_lpszTemplateName));
    else if (m_lpszTemplateName[0] == '#')
        *templateId = std::atoi(m_lpszTemplateName + 1);
    return static_cast<LPCDLGTEMPLATE>(::LockResource(::LoadResource(module, found)));
}

BOOL CDialog::Create(LPCSTR lpszTemplateName, CWnd* pParentWnd) {
    m_lpszTemplateName = lpszTemplateName;
    // Only fills a help ID that is still 0, so the one set by the integer constructor survives.
    if (IS_INTRESOURCE(lpszTemplateName) && m_nIDHelp == 0)
        m_nIDHelp = UINT(reinterpret_cast<UINT_PTR>(lpszTemplateName));
    int templateId = 0;
    LPCDLGTEMPLATE dialogTemplate = FindTemplate(&templateId);
    if (dialogTemplate == nullptr) return FALSE;
    return CreateIndirect(dialogTemplate, pParentWnd);
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
    return Create(MAKEINTRESOURCEA(WORD(nIDTemplate)), pParentWnd);
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd) {
    // Refuses when the object already owns a window or has no template.
    if (m_hWnd != nullptr || lpDialogTemplate == nullptr) return FALSE;
    if (pParentWnd != nullptr) m_pParentWnd = pParentWnd;
    CWnd* const saved = sdwnd::state().creatingDialog;
    sdwnd::state().creatingDialog = this;
    HWND hWnd = ::CreateDialogIndirectParamA(AfxGetInstanceHandle(), lpDialogTemplate,
                                             (m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : nullptr), AfxDlgProc,
                                             reinterpret_cast<LPARAM>(this));
    // The earlier value is restored only when the slot still holds this object; a value that
    // something else put there is left in place.
    if (sdwnd::state().creatingDialog == this) sdwnd::state().creatingDialog = saved;
    if (hWnd == nullptr) {
        // Creation failed after the object was bound to a handle, so the object drops that handle.
        if (m_hWnd != nullptr) Detach();
        return FALSE;
    }
    // With lParam TRUE, WM_NEXTDLGCTL takes wParam as a control handle; this re-applies the focus
    // OnInitDialog chose if creation moved it away.
    if (m_hWndInitFocus != nullptr && ::IsChild(hWnd, m_hWndInitFocus) &&
        ::GetFocus() != m_hWndInitFocus)
        ::SendMessageA(hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_hWndInitFocus), TRUE);
    m_hWndInitFocus = nullptr;
    // TRUE only when the created handle is the one bound to this object.
    return m_hWnd == hWnd;
}

// Stores the template for a later DoModal, which FindTemplate then prefers; TRUE exactly when a
// template was given.
BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd) {
    m_lpDialogTemplate = lpDialogTemplate;
    if (pParentWnd != nullptr) m_pParentWnd = pParentWnd;
    return lpDialogTemplate != nullptr;
}

// Gives the explicit parent's handle, else the main window's, else nullptr for an unowned dialog.
HWND CDialog::PreModal() {
    if (m_pParentWnd != nullptr) return (m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : nullptr);
    CWnd* main = AfxGetMainWnd();
    return main != nullptr ? main->m_hWnd : nullptr;
}

// Returns -1 when no template is found, when a window already exists, or when creation fails;
// otherwise it returns the result from the modal loop.
INT_PTR CDialog::DoModal() {
    int templateId = 0;
    LPCDLGTEMPLATE dialogTemplate = FindTemplate(&templateId);
    if (dialogTemplate == nullptr || m_hWnd != nullptr) return -1;
    HWND parent = PreModal();
    // The root ancestor is disabled only if it was enabled, and only then re-enabled, so an owner
    // that was already disabled stays that way.
    HWND owner = parent != nullptr ? ::GetAncestor(parent, GA_ROOT) : nullptr;
    const bool ownerWasEnabled = owner != nullptr && ::IsWindowEnabled(owner);

    m_bModal = TRUE;
    m_bModalEnded = FALSE;
    m_nModalResult = -1;
    CWnd* const savedParent = m_pParentWnd;
    // Creation sees the resolved parent as a handle-backed object; the caller's m_pParentWnd is
    // put back right after.
    m_pParentWnd = CWnd::FromHandle(parent);
    const BOOL created = CreateIndirect(dialogTemplate, m_pParentWnd);
    m_pParentWnd = savedParent;
    if (!created) {
        m_bModal = FALSE;
        return -1;
    }
    if (ownerWasEnabled) ::EnableWindow(owner, FALSE);
    // OnInitDialog may already have ended the dialog, and then it is never shown.
    if (!m_bModalEnded) {
        // Showing the dialog keeps the focus where its initialisation put it.
        HWND focus = ::GetFocus();
        ShowWindow(SW_SHOWNORMAL);
        if (focus != nullptr && ::IsChild(m_hWnd, focus) && ::GetFocus() != focus)
            ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(focus), TRUE);
    }
    // sdmodal::run receives the template ID, the runtime class name and three callbacks: one tests
    // m_bModalEnded, one ends the dialog and one reads the result.
    const int result = RunModalLoop(templateId);
    if (ownerWasEnabled) ::EnableWindow(owner, TRUE);
    if (m_hWnd != nullptr) DestroyWindow();
    m_bModal = FALSE;
    return result;
}

int CDialog::RunModalLoop(int templateId) {
    return sdmodal::run(
        m_hWnd, templateId, GetRuntimeClass()->m_lpszClassName,
        [this] { return m_bModalEnded != FALSE; }, [this](int r) { EndDialog(r); },
        [this] { return m_nModalResult; });
}

// A modal dialog records the result and the ended flag for the loop; the Win32 EndDialog runs
// whenever a handle exists.
void CDialog::EndDialog(int nResult) {
    if (m_bModal) {
        m_bModalEnded = TRUE;
        m_nModalResult = nResult;
    }
    if (m_hWnd != nullptr) ::EndDialog(m_hWnd, nResult);
}

void CDialog::PreInitDialog() {}

// Loads member values into the controls. A CUserException here returns FALSE, which AfxDlgProc
// reads as "focus already chosen" and records GetFocus.
BOOL CDialog::OnInitDialog() {
    if (!UpdateData(FALSE)) return FALSE;
    return TRUE;
}

// A failed validation keeps the dialog open.
void CDialog::OnOK() {
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::DoDataExchange(CDataExchange*) {}

// FALSE copies members to controls and TRUE copies controls to members. Only CUserException is
// caught and released through Delete; any other exception reaches the caller.
BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (CUserException* e) {
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

// wParam 0 with lParam 0 moves to the next tab stop; 1 moves back.
void CDialog::NextDlgCtrl() const {
    ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 0, 0);
}

void CDialog::PrevDlgCtrl() const {
    ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 1, 0);
}

// lParam 1 makes wParam a control handle; a null pWndCtrl passes a null handle.
void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
    ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>((pWndCtrl != nullptr ? pWndCtrl->m_hWnd : nullptr)), 1);
}

void CDialog::SetDefID(UINT nID) {
    ::SendMessageA(m_hWnd, DM_SETDEFID, nID, 0);
}

DWORD CDialog::GetDefID() const {
    return DWORD(::SendMessageA(m_hWnd, DM_GETDEFID, 0, 0));
}

// Handles only keyboard and mouse messages aimed at the dialog or one of its descendants. F1 help
// is tried first, then IsDialogMessageA handles the dialog keys.
BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
    if (m_hWnd == nullptr || pMsg->hwnd == nullptr) return FALSE;
    const bool input = (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) ||
                       (pMsg->message >= WM_MOUSEFIRST && pMsg->message <= WM_MOUSELAST);
    if (!input) return FALSE;
    if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd)) return FALSE;
    if (sdmodal::openHelpOnF1(pMsg, m_nIDHelp)) return TRUE;
    return ::IsDialogMessageA(m_hWnd, pMsg);
}

void CDialog::CheckDlgButton(int nIDButton, UINT nCheck) {
    ::CheckDlgButton(m_hWnd, nIDButton, nCheck);
}

UINT CDialog::IsDlgButtonChecked(int nIDButton) const {
    return ::IsDlgButtonChecked(m_hWnd, nIDButton);
}

void CDialog::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
    ::CheckRadioButton(m_hWnd, nIDFirstButton, nIDLastButton, nIDCheckButton);
}

// Scans IDs from first to last inclusive and returns the first checked one; it returns 0 when none
// is checked or when first exceeds last.
int CDialog::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const {
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        if (::IsDlgButtonChecked(m_hWnd, id)) return id;
    return 0;
}

void CDialog::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned) {
    ::SetDlgItemInt(m_hWnd, nID, nValue, bSigned);
}

// lpTrans, when given, receives whether the text converted.
UINT CDialog::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const {
    return ::GetDlgItemInt(m_hWnd, nID, lpTrans, bSigned);
}
