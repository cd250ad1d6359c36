#include "support/CFilterEdit.h"

BEGIN_MESSAGE_MAP(CFilterEdit, CEdit)
ON_WM_CHAR()
ON_WM_SETFOCUS()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

BOOL CFilterEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateEx(WS_EX_CLIENTEDGE, "EDIT", nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CFilterEdit::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->hwnd == m_hWnd && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
        CWnd* target = notifyWnd ? notifyWnd : GetParent();
        if (target)
            target->PostMessage(WM_COMMAND, WPARAM(GetDlgCtrlID() & 0xFFFF),
                                reinterpret_cast<LPARAM>(m_hWnd));
    }
    return CEdit::PreTranslateMessage(pMsg);
}

void CFilterEdit::OnChar(UINT nChar, UINT, UINT) {
    // Control characters (0x7F too) go on to the edit, which acts on them or drops them.
    if (nChar >= 32 && nChar != 0x7F && !allowedChars.IsEmpty() &&
        (nChar > 0xFF || allowedChars.Find(char(nChar)) < 0)) {
        ::MessageBeep(0);
        return;
    }
    Default();
}

void CFilterEdit::OnSetFocus(CWnd*) {
    Default();
    SetSel(0, -1);
}

void CFilterEdit::OnLButtonDown(UINT, CPoint) {
    // The click that brings the focus selects the text; a click in a focused field places the
    // caret.
    const bool focused = ::GetFocus() == m_hWnd;
    Default();
    if (!focused) SetSel(0, -1);
}
