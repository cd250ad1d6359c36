#include "texttool/CLetteringEdit.h"

#include <mfc/CFrameWnd.h>
#include <mfc/CWinThread.h>
#include <text/CodePageLetters.h>
#include <win32/clipboard.h>
#include <win32/kernel.h>
#include <win32/user.h>

BEGIN_MESSAGE_MAP(CLetteringEdit, CEdit)
ON_MESSAGE(WM_UNICHAR, OnUniChar)
ON_MESSAGE(WM_PASTE, OnPaste)
END_MESSAGE_MAP()

LRESULT CLetteringEdit::OnUniChar(WPARAM wParam, LPARAM) {
    if (wParam == UNICODE_NOCHAR) return TRUE;
    // Only letters the code page lacks come this way: the text stays as it is.
    const char32_t letter = char32_t(wParam);
    if (leftOut.find(letter) == std::u32string::npos) leftOut += letter;
    TellLeftOut();
    return FALSE;
}

LRESULT CLetteringEdit::OnPaste(WPARAM, LPARAM) {
    // Another program's text as it was (its CF_TEXT holds '?' for letters the code page
    // lacks); the program's own copy is CF_TEXT only, which the edit pastes itself.
    if (!::IsClipboardFormatAvailable(CF_UNICODETEXT) || !::OpenClipboard(m_hWnd)) return Default();
    std::string text;
    leftOut.clear();
    if (HANDLE mem = ::GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* p = static_cast<const char16_t*>(::GlobalLock(mem))) {
            text = AnsiLettersOf(std::u16string(p, ::GlobalSize(mem) / sizeof(char16_t)), leftOut);
            ::GlobalUnlock(mem);
        }
    }
    ::CloseClipboard();
    // As the edit pastes: a single line up to its first line break with its tabs as spaces;
    // no other control character.
    const bool multiLine = (GetStyle() & ES_MULTILINE) != 0;
    std::string pasted;
    for (char c : text) {
        if (!multiLine && (c == '\r' || c == '\n')) break;
        if (c == '\t')
            pasted += multiLine ? '\t' : ' ';
        else if ((static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) || c == '\r' || c == '\n')
            pasted += c;
    }
    if (!pasted.empty()) ReplaceSel(pasted.c_str(), TRUE);
    TellLeftOut();
    return 0;
}

void CLetteringEdit::TellLeftOut() {
    if (leftOut.empty()) return;
    if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
        frame->SetMessageText(LeftOutLettersNote(leftOut));
}
