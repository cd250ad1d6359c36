// The "Edit" class: one text with a selection, a limit, undo of the last change, and the
// notifications of the original (EN_UPDATE then EN_CHANGE for every change of the text,
// EN_MAXTEXT when typing meets the limit, EN_SETFOCUS / EN_KILLFOCUS). A press puts the caret
// at the character boundary nearest to it (Shift: the selection runs from its anchor there),
// and moves with the button held select from the press to the pointer.
//
// The caret moves, and Backspace and Delete remove, whole characters: two bytes of a
// double-byte code page, or a UTF-8 sequence in a field that holds a file name
// (SdEditHoldsFileName). Such a field holds the file system's bytes: what is typed goes in as
// UTF-8, letters the ANSI code page lacks among them (WM_UNICHAR); it pastes CF_UNICODETEXT
// where there is one and copies its letters there as well as to CF_TEXT.

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "CodePageText.h"
#include "ControlSupport.h"
#include "win32/clipboard.h"
#include "win32/kernel.h"
#include "win32/nls.h"

namespace sdctl {

namespace {

constexpr size_t defaultLimit = 32767;
constexpr size_t largestLimit = 0x7FFFFFFE;

// What a change was, for joining the next one to it.
enum class Run { None, Typing, Backspace, Delete };

// The one change that undo takes back: at `at`, `inserted` took the place of `removed`.
// Undoing it swaps the two, so that a second undo puts the change back. Characters typed one
// after the other, and Backspaces or Deletes pressed one after the other, join the change
// they continue; anything else (a paste, a cut, a selection replaced by a message, a caret
// moved away first) starts a new one. A change that cannot be undone empties the buffer, as
// WM_SETTEXT does.
struct UndoBuffer {
    size_t at = 0;
    std::string removed;
    std::string inserted;
    Run run = Run::None;
};

struct EditState {
    std::string text;
    size_t anchor = 0; // the selection runs from anchor to caret
    size_t caret = 0;
    size_t limit = defaultLimit;
    bool modified = false;
    bool canUndo = false;
    UndoBuffer undo;
    char passwordChar = 0;
    HFONT font = nullptr;
    SdEditView view;        // what the painter shows of the text
    bool selecting = false; // the left button went down in the field and is held
    bool fileName = false;  // holds a file name: the file system's bytes, UTF-8
    std::string lead;       // the first byte of a double-byte character, its second awaited
};

bool isAscii(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return (c & 0x80) == 0; });
}

// How the field's bytes are read: a file name as UTF-8 (bytes of another system's name as
// the ANSI code page), any other text in the ANSI code page.
UINT codePageOf(const EditState& s) {
    if (!s.fileName) return CP_ACP;
    return isAscii(s.text) || SdTextCodePage(s.text.data(), s.text.size()) == CP_UTF8 ? CP_UTF8
                                                                                    : CP_ACP;
}

size_t nextChar(const EditState& s, size_t at) {
    if (at >= s.text.size()) return s.text.size();
    return std::min(s.text.size(), at + SdCharLength(codePageOf(s), s.text.data(), s.text.size(), at));
}

// The start of the character before `at`: found from the start of its line, as the bytes
// of a double-byte character cannot be told apart from behind.
size_t prevChar(const EditState& s, size_t at) {
    if (at == 0) return 0;
    const size_t lineEnd = at >= 2 ? s.text.rfind("\r\n", at - 2) : std::string::npos;
    size_t i = lineEnd == std::string::npos ? 0 : lineEnd + 2;
    if (i >= at) return at - 1;
    size_t before = i;
    while (i < at) {
        before = i;
        i = nextChar(s, i);
    }
    return before;
}

// The longest start of `text` that fits `room` bytes without splitting a character.
size_t wholeChars(const EditState& s, const std::string& text, size_t room) {
    const UINT cp = codePageOf(s);
    size_t i = 0;
    while (i < text.size()) {
        const size_t n = SdCharLength(cp, text.data(), text.size(), i);
        if (i + n > room) break;
        i += n;
    }
    return i;
}

size_t selMin(const EditState& s) {
    return std::min(s.anchor, s.caret);
}
size_t selMax(const EditState& s) {
    return std::max(s.anchor, s.caret);
}

void changed(HWND hwnd) {
    notifyCommand(hwnd, EN_UPDATE);
    notifyCommand(hwnd, EN_CHANGE);
}

void emptyUndo(EditState& s) {
    s.canUndo = false;
    s.undo = UndoBuffer{};
}

// Notes the change about to be made: `inserted` replaces `removed` at `at`.
void recordUndo(EditState& s, size_t at, std::string removed, const std::string& inserted,
                Run run) {
    UndoBuffer& u = s.undo;
    bool joins = false;
    if (s.canUndo && run != Run::None && run == u.run) {
        switch (run) {
        case Run::Typing:
            joins = removed.empty() && at == u.at + u.inserted.size();
            break;
        case Run::Backspace:
            joins = inserted.empty() && at + removed.size() == u.at;
            break;
        case Run::Delete:
            joins = inserted.empty() && at == u.at;
            break;
        case Run::None:
            break;
        }
    }
    if (!joins) {
        u = UndoBuffer{at, std::move(removed), inserted, run};
        s.canUndo = true;
    } else if (run == Run::Typing) {
        u.inserted += inserted;
    } else if (run == Run::Backspace) {
        u.removed.insert(0, removed);
        u.at = at;
    } else {
        u.removed += removed;
    }
}

// Replaces the selection. Typing and EM_REPLACESEL keep the limit (what does not fit is
// cut, with EN_MAXTEXT); typing also keeps ES_NUMBER, ES_UPPERCASE and ES_LOWERCASE.
bool replaceSelection(HWND hwnd, EditState& s, std::string insert, bool typed, bool undoable,
                      Run run = Run::None) {
    DWORD style = styleOf(hwnd);
    if (typed && (style & ES_READONLY)) {
        MessageBeep(MB_OK);
        return false;
    }
    if (typed && (style & ES_NUMBER) &&
        !std::all_of(insert.begin(), insert.end(),
                     [](char c) { return c >= '0' && c <= '9'; })) {
        MessageBeep(MB_OK);
        return false;
    }
    if (style & (ES_UPPERCASE | ES_LOWERCASE))
        for (char& c : insert)
            c = char((style & ES_UPPERCASE) ? std::toupper(static_cast<unsigned char>(c))
                                            : std::tolower(static_cast<unsigned char>(c)));
    if (!(style & ES_MULTILINE)) {
        // A single line ends at the first line break.
        size_t end = insert.find_first_of("\r\n");
        if (end != std::string::npos) insert.resize(end);
    }
    size_t from = selMin(s);
    size_t to = selMax(s);
    size_t kept = s.text.size() - (to - from);
    if (kept + insert.size() > s.limit) {
        size_t room = s.limit > kept ? s.limit - kept : 0;
        insert.resize(wholeChars(s, insert, room));
        notifyCommand(hwnd, EN_MAXTEXT);
        if (insert.empty() && from == to) return false;
    }
    if (undoable)
        recordUndo(s, from, s.text.substr(from, to - from), insert, run);
    else
        emptyUndo(s);
    s.text.replace(from, to - from, insert);
    s.caret = s.anchor = from + insert.size();
    s.modified = true;
    changed(hwnd);
    return true;
}

void deleteSpan(HWND hwnd, EditState& s, bool forward) {
    if (styleOf(hwnd) & ES_READONLY) {
        MessageBeep(MB_OK);
        return;
    }
    Run run = Run::None;
    if (s.anchor == s.caret) {
        run = forward ? Run::Delete : Run::Backspace;
        if (forward) {
            if (s.caret >= s.text.size()) return;
            s.anchor = s.text.compare(s.caret, 2, "\r\n") == 0 ? s.caret + 2 : nextChar(s, s.caret);
        } else {
            if (s.caret == 0) return;
            s.anchor = s.caret >= 2 && s.text.compare(s.caret - 2, 2, "\r\n") == 0
                           ? s.caret - 2
                           : prevChar(s, s.caret);
        }
    }
    replaceSelection(hwnd, s, "", false, true, run);
}

void setSelection(EditState& s, LONG_PTR start, LONG_PTR end) {
    size_t length = s.text.size();
    if (start == -1) { // removes the selection, keeps the caret
        s.anchor = s.caret;
        return;
    }
    auto clampTo = [length](LONG_PTR v) { return v < 0 ? length : std::min<size_t>(size_t(v), length); };
    s.anchor = clampTo(start);
    s.caret = clampTo(end);
}

void copySelection(const EditState& s, HWND hwnd) {
    if (s.anchor == s.caret || s.passwordChar) return;
    const std::string selected = s.text.substr(selMin(s), selMax(s) - selMin(s));
    // The clipboard's text is in the ANSI code page.
    const std::string part = sdnls::convertText(codePageOf(s), CP_ACP, selected);
    if (!OpenClipboard(hwnd)) return;
    EmptyClipboard();
    const auto put = [](UINT format, const void* bytes, size_t size) {
        if (HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, size)) {
            if (void* p = GlobalLock(mem)) {
                std::memcpy(p, bytes, size);
                GlobalUnlock(mem);
                if (!SetClipboardData(format, mem)) GlobalFree(mem);
            } else {
                GlobalFree(mem);
            }
        }
    };
    put(CF_TEXT, part.c_str(), part.size() + 1);
    // A file name keeps its letters in the Unicode text, also those the code page lacks.
    if (codePageOf(s) == CP_UTF8) {
        const int n =
            MultiByteToWideChar(CP_UTF8, 0, selected.data(), int(selected.size()), nullptr, 0);
        std::u16string wide(size_t(std::max(0, n)), u'\0');
        if (n > 0)
            MultiByteToWideChar(CP_UTF8, 0, selected.data(), int(selected.size()), wide.data(), n);
        put(CF_UNICODETEXT, wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
    }
    CloseClipboard();
}

// What a paste puts in: a single line up to its first line break, its tabs as spaces; a
// multi-line edit keeps line breaks and tabs. No other control character (below 0x20, or
// 0x7F) comes in: it cannot be seen, and a name holding one cannot be typed back.
std::string pastedText(const std::string& text, bool multiLine) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (!multiLine && (c == '\r' || c == '\n')) break;
        if (c == '\t')
            out += multiLine ? '\t' : ' ';
        else if ((static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) || c == '\r' || c == '\n')
            out += c;
    }
    return out;
}

void paste(HWND hwnd, EditState& s) {
    if (!OpenClipboard(hwnd)) return;
    std::string text;
    bool inLetters = false;
    // A file name's field takes the Unicode text where there is one: a name in letters the
    // code page lacks comes whole, not as '?'.
    if (codePageOf(s) == CP_UTF8)
        if (HANDLE mem = GetClipboardData(CF_UNICODETEXT)) {
            if (const auto* p = static_cast<const char16_t*>(GlobalLock(mem))) {
                const size_t units = GlobalSize(mem) / sizeof(char16_t);
                const size_t length = size_t(std::find(p, p + units, u'\0') - p);
                const int n = WideCharToMultiByte(CP_UTF8, 0, p, int(length), nullptr, 0,
                                                  nullptr, nullptr);
                text.assign(size_t(std::max(0, n)), '\0');
                if (n > 0)
                    WideCharToMultiByte(CP_UTF8, 0, p, int(length), text.data(), n, nullptr,
                                        nullptr);
                inLetters = true;
                GlobalUnlock(mem);
            }
        }
    if (!inLetters)
        if (HANDLE mem = GetClipboardData(CF_TEXT)) {
            if (auto* p = static_cast<const char*>(GlobalLock(mem))) {
                text.assign(p, strnlen(p, GlobalSize(mem)));
                GlobalUnlock(mem);
            }
        }
    CloseClipboard();
    if (!inLetters) text = sdnls::convertText(CP_ACP, codePageOf(s), text);
    text = pastedText(text, (styleOf(hwnd) & ES_MULTILINE) != 0);
    if (!text.empty()) replaceSelection(hwnd, s, text, true, true);
}

// Line starts of a multi-line text (lines end at "\r\n").
std::vector<size_t> lineStarts(const std::string& text) {
    std::vector<size_t> starts{0};
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
        starts.push_back(at + 2);
    return starts;
}

size_t lineLength(const std::string& text, size_t start) {
    size_t end = text.find("\r\n", start);
    return (end == std::string::npos ? text.size() : end) - start;
}

// The character boundary under a client point, found in the painter's own layout.
size_t charFromPoint(HWND hwnd, EditState& s, LPARAM lParam) {
    const SdLookPainters* look = SdLookPaintersInstalled();
    if (!look || !look->editCharFromPoint) return s.caret;
    s.view.caret = DWORD(s.caret);
    const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    return std::min<size_t>(look->editCharFromPoint(hwnd, s.view, at), s.text.size());
}

void moveCaret(EditState& s, size_t to) {
    s.caret = to;
    if (GetKeyState(VK_SHIFT) >= 0) s.anchor = to;
}

LRESULT onKeyDown(HWND hwnd, EditState& s, WPARAM key) {
    switch (key) {
    case VK_LEFT:
        moveCaret(s, prevChar(s, s.caret));
        break;
    case VK_RIGHT:
        moveCaret(s, nextChar(s, s.caret));
        break;
    case VK_HOME:
        moveCaret(s, 0);
        break;
    case VK_END:
        moveCaret(s, s.text.size());
        break;
    case VK_DELETE:
        if (GetKeyState(VK_SHIFT) < 0) {
            SendMessageA(hwnd, WM_CUT, 0, 0);
        } else {
            deleteSpan(hwnd, s, true);
        }
        break;
    default:
        break;
    }
    return 0;
}

LRESULT onChar(HWND hwnd, EditState& s, WPARAM code) {
    DWORD style = styleOf(hwnd);
    // The second byte of a double-byte character completes it.
    if (!s.lead.empty()) {
        std::string pair = s.lead + char(code);
        s.lead.clear();
        if (code >= 0x20 && code <= 0xFF) {
            replaceSelection(hwnd, s, sdnls::convertText(CP_ACP, codePageOf(s), pair), true, true,
                             Run::Typing);
            return 0;
        }
    }
    if (code > 0x7F && code <= 0xFF && IsDBCSLeadByte(BYTE(code))) {
        s.lead.assign(1, char(code));
        return 0;
    }
    switch (code) {
    case 0x08:
        deleteSpan(hwnd, s, false);
        return 0;
    case 0x01: // Ctrl+A
        s.anchor = 0;
        s.caret = s.text.size();
        return 0;
    case 0x03:
        SendMessageA(hwnd, WM_COPY, 0, 0);
        return 0;
    case 0x16:
        SendMessageA(hwnd, WM_PASTE, 0, 0);
        return 0;
    case 0x18:
        SendMessageA(hwnd, WM_CUT, 0, 0);
        return 0;
    case 0x1A:
        SendMessageA(hwnd, EM_UNDO, 0, 0);
        return 0;
    case '\r':
        if ((style & ES_MULTILINE) && (style & ES_WANTRETURN))
            replaceSelection(hwnd, s, "\r\n", true, true, Run::Typing);
        return 0;
    default:
        // Other control characters are no text: Tab, Esc, Ctrl+letters of no action, 0x7F.
        if (code >= 0x20 && code <= 0xFF && code != 0x7F)
            replaceSelection(hwnd, s, sdnls::convertText(CP_ACP, codePageOf(s), std::string(1, char(code))),
                             true, true, Run::Typing);
        return 0;
    }
}

} // namespace

static LRESULT editMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

LRESULT CALLBACK editProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return handleAndInvalidate(hwnd, msg, wParam, lParam, editMessage,
                               {{WM_LBUTTONDOWN},
                                {WM_MOUSEMOVE, Redraw::IfDragging},
                                {WM_KEYDOWN},
                                {WM_CHAR},
                                {WM_UNICHAR},
                                {WM_SYSCHAR},
                                {WM_CUT},
                                {WM_CLEAR},
                                {WM_PASTE},
                                {WM_UNDO},
                                {EM_UNDO},
                                {EM_SETSEL},
                                {EM_REPLACESEL},
                                {EM_SETREADONLY},
                                {EM_SETPASSWORDCHAR},
                                {EM_SCROLLCARET}});
}

static LRESULT editMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        EditState* s = attachState<EditState>(hwnd);
        auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        if (cs) s->text = textArgument(reinterpret_cast<LPARAM>(cs->lpszName));
        if (cs && (cs->style & ES_PASSWORD)) s->passwordChar = '*';
        if (!(cs && (cs->style & ES_MULTILINE))) {
            size_t end = s->text.find_first_of("\r\n");
            if (end != std::string::npos) s->text.resize(end);
        }
        return TRUE;
    }
    EditState* s = stateOf<EditState>(hwnd);
    if (!s) return DefWindowProcA(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_PAINT: {
        SdLookState look;
        s->view.caret = DWORD(s->caret);
        look.edit = &s->view;
        SdPaintControl(hwnd, look);
        return 0;
    }
    case WM_NCDESTROY:
        detachState<EditState>(hwnd);
        return 0;
    case WM_SETTEXT: {
        s->text = textArgument(lParam);
        if (!(styleOf(hwnd) & ES_MULTILINE)) {
            size_t end = s->text.find_first_of("\r\n");
            if (end != std::string::npos) s->text.resize(end);
        }
        s->anchor = s->caret = 0;
        s->modified = false;
        emptyUndo(*s);
        notifyCommand(hwnd, EN_UPDATE);
        if (!(styleOf(hwnd) & ES_MULTILINE)) notifyCommand(hwnd, EN_CHANGE);
        return TRUE;
    }
    case WM_GETTEXT:
        return copyOut(s->text, wParam, lParam);
    case WM_GETTEXTLENGTH:
        return LRESULT(s->text.size());
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_HASSETSEL | DLGC_WANTCHARS | DLGC_WANTARROWS;
        auto* m = reinterpret_cast<const MSG*>(lParam);
        DWORD style = styleOf(hwnd);
        if ((style & ES_MULTILINE) && (style & ES_WANTRETURN) && m && m->message == WM_KEYDOWN &&
            m->wParam == WPARAM(VK_RETURN))
            code |= DLGC_WANTMESSAGE;
        return code;
    }
    case WM_SETFOCUS:
        notifyCommand(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        notifyCommand(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
        if (GetFocus() != hwnd) SetFocus(hwnd);
        if (GetFocus() != hwnd) return 0; // the focus was taken elsewhere meanwhile
        s->caret = charFromPoint(hwnd, *s, lParam);
        if (!(wParam & MK_SHIFT)) s->anchor = s->caret;
        s->selecting = true;
        SetCapture(hwnd);
        return 0;
    case WM_MOUSEMOVE:
        if (s->selecting) s->caret = charFromPoint(hwnd, *s, lParam);
        return 0;
    case WM_LBUTTONUP:
        if (s->selecting && GetCapture() == hwnd) ReleaseCapture();
        s->selecting = false;
        return 0;
    case WM_CAPTURECHANGED:
        s->selecting = false;
        return 0;
    case WM_KEYDOWN:
        return onKeyDown(hwnd, *s, wParam);
    case WM_CHAR:
        return onChar(hwnd, *s, wParam);
    case WM_UNICHAR: {
        // Letters of any script, for a field that holds a file name.
        if (!s->fileName) return FALSE;
        if (wParam == UNICODE_NOCHAR) return TRUE;
        const char32_t c = char32_t(wParam);
        if (c < 0x20 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || c == 0x7F) return FALSE;
        const std::string utf8 = sdnls::utf8Of(c);
        // A name of another system's bytes is kept as it is; the letter goes in as UTF-8.
        replaceSelection(hwnd, *s, utf8, true, true, Run::Typing);
        return FALSE;
    }
    case kEditFileNameMessage:
        s->fileName = wParam != 0;
        return TRUE;
    case kEditCodePageMessage:
        return LRESULT(codePageOf(*s));
    case WM_SYSCHAR:
        // Alt+Backspace undoes, as Ctrl+Z does; other Alt keys are the menus'.
        if (wParam == WPARAM(VK_BACK)) {
            SendMessageA(hwnd, EM_UNDO, 0, 0);
            return 0;
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_COPY:
        copySelection(*s, hwnd);
        return 0;
    case WM_CUT:
        copySelection(*s, hwnd);
        if (s->anchor != s->caret && !s->passwordChar) deleteSpan(hwnd, *s, true);
        return 0;
    case WM_CLEAR:
        if (s->anchor != s->caret) deleteSpan(hwnd, *s, true);
        return 0;
    case WM_PASTE:
        paste(hwnd, *s);
        return 0;
    case WM_UNDO:
    case EM_UNDO: {
        if (!s->canUndo) return FALSE;
        UndoBuffer& u = s->undo;
        s->text.replace(u.at, u.inserted.size(), u.removed);
        std::swap(u.removed, u.inserted);
        u.run = Run::None; // typing after an undo is a change of its own
        // What came back is selected; with nothing back, the caret stands where the change was.
        s->anchor = u.at;
        s->caret = u.at + u.inserted.size();
        s->modified = true;
        changed(hwnd);
        return TRUE;
    }
    case EM_CANUNDO:
        return s->canUndo;
    case EM_EMPTYUNDOBUFFER:
        emptyUndo(*s);
        return 0;
    case EM_GETSEL: {
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = DWORD(selMin(*s));
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = DWORD(selMax(*s));
        return LRESULT(MAKELONG(WORD(std::min<size_t>(selMin(*s), 0xFFFF)),
                                WORD(std::min<size_t>(selMax(*s), 0xFFFF))));
    }
    case EM_SETSEL:
        setSelection(*s, LONG_PTR(int(wParam)), LONG_PTR(int(lParam)));
        return 0;
    case EM_REPLACESEL:
        replaceSelection(hwnd, *s, textArgument(lParam), false, wParam != 0);
        return 0;
    case EM_LIMITTEXT:
        s->limit = wParam == 0 ? largestLimit : std::min<size_t>(wParam, largestLimit);
        return 0;
    case EM_GETLIMITTEXT:
        return LRESULT(s->limit);
    case EM_GETMODIFY:
        return s->modified;
    case EM_SETMODIFY:
        s->modified = wParam != 0;
        return 0;
    case EM_SETREADONLY: {
        DWORD style = styleOf(hwnd);
        SetWindowLongA(hwnd, GWL_STYLE, LONG(wParam ? style | ES_READONLY : style & ~ES_READONLY));
        return TRUE;
    }
    case EM_SETPASSWORDCHAR:
        s->passwordChar = char(wParam);
        return 0;
    case EM_GETPASSWORDCHAR:
        return static_cast<unsigned char>(s->passwordChar);
    case EM_SCROLLCARET:
        return TRUE;
    case EM_GETLINECOUNT:
        return LRESULT(lineStarts(s->text).size());
    case EM_LINEINDEX: {
        std::vector<size_t> starts = lineStarts(s->text);
        if (LONG_PTR(int(wParam)) == -1) {
            size_t line = size_t(std::upper_bound(starts.begin(), starts.end(), s->caret) - starts.begin()) - 1;
            return LRESULT(starts[line]);
        }
        return wParam < starts.size() ? LRESULT(starts[wParam]) : -1;
    }
    case EM_LINEFROMCHAR: {
        std::vector<size_t> starts = lineStarts(s->text);
        size_t at = LONG_PTR(int(wParam)) == -1 ? s->caret : size_t(wParam);
        return LRESULT(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin()) - 1;
    }
    case EM_LINELENGTH: {
        std::vector<size_t> starts = lineStarts(s->text);
        size_t at = LONG_PTR(int(wParam)) == -1 ? s->caret : std::min<size_t>(wParam, s->text.size());
        size_t line = size_t(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin()) - 1;
        return LRESULT(lineLength(s->text, starts[line]));
    }
    case EM_GETLINE: {
        // The buffer's first WORD holds its size; the line is copied without a NUL.
        std::vector<size_t> starts = lineStarts(s->text);
        auto* buffer = reinterpret_cast<char*>(lParam);
        if (!buffer || wParam >= starts.size()) return 0;
        WORD size = 0;
        std::memcpy(&size, buffer, sizeof size);
        size_t n = std::min<size_t>(lineLength(s->text, starts[wParam]), size);
        std::memcpy(buffer, s->text.data() + starts[wParam], n);
        return LRESULT(n);
    }
    case EM_GETRECT: {
        if (auto* r = reinterpret_cast<RECT*>(lParam)) GetClientRect(hwnd, r);
        return 0;
    }
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

} // namespace sdctl

BOOL SdEditHoldsFileName(HWND edit, BOOL holds) {
    return SendMessageA(edit, sdctl::kEditFileNameMessage, holds ? 1 : 0, 0) == TRUE;
}

UINT SdEditCodePage(HWND edit) {
    const LRESULT cp = SendMessageA(edit, sdctl::kEditCodePageMessage, 0, 0);
    return cp == LRESULT(CP_UTF8) ? CP_UTF8 : CP_ACP;
}
