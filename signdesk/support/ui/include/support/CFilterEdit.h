#pragma once
// An edit field that takes only the characters it allows, and commits on Enter by posting
// WM_COMMAND (its id, its window) to the notify window. Focus by Tab or by a click selects its
// text, so that typing replaces the value. Its editing keys (Ctrl+Z, Ctrl+A...) are its own:
// the main frame leaves them to it (IsTextFieldKey).

#include <mfc/CControls.h>
#include <mfc/CString.h>

class CFilterEdit : public CEdit {
public:
    // An "EDIT" window with the client edge.
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // Enter posts the commit command; the key then goes on as usual.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Empty: every character. Control characters (below 32, and 0x7F) always pass: the edit
    // acts on them or drops them.
    CString allowedChars;
    // Receives the commit command; null means the parent.
    CWnd* notifyWnd = nullptr;

protected:
    // A refused character beeps and is dropped.
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnSetFocus(CWnd* pOldWnd);
    void OnLButtonDown(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()
};
