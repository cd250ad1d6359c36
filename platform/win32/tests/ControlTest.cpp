// The predefined controls, driven by messages: results and the notifications the parent gets.

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "UserTestWindow.h"
#include "testing/InputDriver.h"
#include "testing/ScopedCodePage.h"
#include "win32/InputRouter.h"
#include "win32/KernelTesting.h"
#include "win32/clipboard.h"
#include "win32/controls.h"
#include "win32/kernel.h"

namespace {

struct Notice {
    UINT msg;
    int id;
    WORD code; // WM_COMMAND: the notification; WM_*SCROLL: the scroll code
    int pos;   // WM_*SCROLL: HIWORD of wParam
};

class ControlTest : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        parent = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 0, {0, 0, 400, 300});
        ASSERT_NE(parent, nullptr);
        // WM_NOTIFY's structure lives only while the message is handled.
        answer = [this](HWND, UINT msg, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
            if (msg == WM_NOTIFY) notifyCodes.push_back(reinterpret_cast<NMHDR*>(lParam)->code);
            return std::nullopt;
        };
    }

    HWND Control(const char* cls, DWORD style, int id, const char* text = "",
                 RECT r = {10, 10, 110, 30}) {
        HWND hwnd =
            CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, int(r.left), int(r.top),
                            int(r.right - r.left), int(r.bottom - r.top), parent,
                            reinterpret_cast<HMENU>(UINT_PTR(id)), nullptr, nullptr);
        EXPECT_NE(hwnd, nullptr) << cls;
        return hwnd;
    }

    // What reached the parent since the last call.
    std::vector<Notice> Notices() {
        std::vector<Notice> out;
        for (const UserEvent& e : events) {
            if (e.hwnd != parent) continue;
            if (e.msg == WM_COMMAND)
                out.push_back({e.msg, LOWORD(e.wParam), HIWORD(e.wParam), 0});
            else if (e.msg == WM_HSCROLL || e.msg == WM_VSCROLL)
                out.push_back({e.msg, GetDlgCtrlID(reinterpret_cast<HWND>(e.lParam)),
                               LOWORD(e.wParam), SHORT(HIWORD(e.wParam))});
            else if (e.msg == WM_NOTIFY)
                out.push_back({e.msg, int(e.wParam), 0, 0});
        }
        events.clear();
        return out;
    }
    std::vector<WORD> Codes() {
        std::vector<WORD> codes;
        for (const Notice& n : Notices())
            codes.push_back(n.code);
        return codes;
    }

    static std::string Text(HWND hwnd) {
        char text[256] = {};
        GetWindowTextA(hwnd, text, sizeof text);
        return text;
    }
    static void Chars(HWND hwnd, const std::string& text) {
        for (char c : text)
            SendMessageA(hwnd, WM_CHAR, WPARAM(static_cast<unsigned char>(c)), 1);
    }
    static void Click(HWND hwnd, int x = 5, int y = 5) {
        SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(WORD(x), WORD(y)));
        SendMessageA(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(WORD(x), WORD(y)));
    }

    HWND parent = nullptr;
    std::vector<UINT> notifyCodes;
};

// ---- edit ----

TEST_F(ControlTest, EditTypingKeepsStyleAndLimit) {
    struct Case {
        const char* name;
        DWORD style;
        int limit; // 0: default
        const char* initial;
        const char* typed;
        const char* text;
        int beeps;
        int maxText;
    };
    const Case cases[] = {
        {"plain", 0, 0, "ab", "c", "abc", 0, 0},
        {"number refuses letters", ES_NUMBER, 0, "", "1a2", "12", 1, 0},
        {"limit cuts", 0, 3, "", "abcd", "abc", 0, 1},
        {"uppercase", ES_UPPERCASE, 0, "", "ab", "AB", 0, 0},
        {"backspace", 0, 0, "abc", "\b", "ab", 0, 0},
        {"backspace at start of empty", 0, 0, "", "\b", "", 0, 0},
        {"read-only", ES_READONLY, 0, "q", "x", "q", 1, 0},
        {"single line ignores Enter", 0, 0, "a", "\r", "a", 0, 0},
        {"multi-line wants return", ES_MULTILINE | ES_WANTRETURN, 0, "a", "\rb", "a\r\nb", 0, 0},
        // Control characters of no action are no text: Tab, Esc, Ctrl+B, 0x1F, DEL.
        {"control characters", 0, 0, "a", "\t\033\002\037\177b", "ab", 0, 0},
        {"multi-line control characters", ES_MULTILINE | ES_WANTRETURN, 0, "a", "\t\177b\033", "ab",
         0, 0},
        {"number field drops DEL without a beep", ES_NUMBER, 0, "2", "5\177", "25", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND edit = Control("Edit", c.style, 100, c.initial);
        if (c.limit) SendMessageA(edit, EM_LIMITTEXT, WPARAM(c.limit), 0);
        SendMessageA(edit, EM_SETSEL, WPARAM(-1), 0);
        SendMessageA(edit, WM_KEYDOWN, VK_END, 0);
        SdResetBeeps();
        events.clear();
        Chars(edit, c.typed);
        EXPECT_EQ(Text(edit), c.text);
        EXPECT_EQ(SdBeepCount(), c.beeps);
        int maxText = 0;
        for (WORD code : Codes())
            maxText += code == EN_MAXTEXT;
        EXPECT_EQ(maxText, c.maxText);
        DestroyWindow(edit);
    }
}

// Under a double-byte code page the caret, Backspace, Delete and the limit take whole
// characters: a trail byte is never left alone.
TEST_F(ControlTest, EditKeepsDoubleByteCharactersWhole) {
    ScopedCodePage japanese(932);
    // "a", katakana KA, NO (whose trail byte is '\\'), "b".
    const std::string text = "a\x83\x4A\x83\x6D" "b";
    HWND edit = Control("Edit", 0, 100, text.c_str());
    auto caret = [edit] {
        DWORD start = 0, end = 0;
        SendMessageA(edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
        return end;
    };
    SendMessageA(edit, WM_KEYDOWN, VK_END, 0);
    SendMessageA(edit, WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_EQ(caret(), 5u);
    SendMessageA(edit, WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_EQ(caret(), 3u);
    SendMessageA(edit, WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_EQ(caret(), 1u);
    SendMessageA(edit, WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(caret(), 3u);
    Chars(edit, "\b");
    EXPECT_EQ(Text(edit), "a\x83\x6D" "b");
    SendMessageA(edit, WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(Text(edit), "ab");
    // A character typed as its two bytes goes in whole, once.
    events.clear();
    Chars(edit, "\x83\x74");
    EXPECT_EQ(Text(edit), "a\x83\x74" "b");
    EXPECT_EQ(Codes(), (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));
    // The limit does not cut a character in two.
    SendMessageA(edit, EM_LIMITTEXT, 5, 0);
    Chars(edit, "\x83\x46");
    EXPECT_EQ(Text(edit), "a\x83\x74" "b");
    DestroyWindow(edit);
}

// A field that holds a file name keeps the file system's bytes: typed letters go in as UTF-8,
// those the ANSI code page lacks through WM_UNICHAR, and the caret takes whole letters.
TEST_F(ControlTest, AFileNameFieldTakesLettersOfAnyScriptAsUtf8) {
    HWND edit = Control("Edit", ES_AUTOHSCROLL, 100, "");
    HWND plain = Control("Edit", ES_AUTOHSCROLL, 101, "");
    ASSERT_TRUE(SdEditHoldsFileName(edit, TRUE));
    EXPECT_EQ(SendMessageA(edit, WM_UNICHAR, UNICODE_NOCHAR, 0), TRUE);
    EXPECT_EQ(SendMessageA(plain, WM_UNICHAR, UNICODE_NOCHAR, 0), FALSE);
    Chars(edit, "Caf\xE9 ");  // typed in 1252
    for (char32_t c : {U'\u30AB', U'\u30D5', U'\u30A7'})
        SendMessageA(edit, WM_UNICHAR, WPARAM(c), 1);
    Chars(edit, ".wtp");
    EXPECT_EQ(Text(edit), "Caf\xC3\xA9 \xE3\x82\xAB\xE3\x83\x95\xE3\x82\xA7.wtp");
    EXPECT_EQ(SdEditCodePage(edit), UINT(CP_UTF8));
    EXPECT_EQ(SdEditCodePage(plain), UINT(CP_ACP));
    // Left over ".wtp" and the last letter, Backspace removes the middle letter whole.
    SendMessageA(edit, WM_KEYDOWN, VK_END, 0);
    for (int i = 0; i < 5; ++i) SendMessageA(edit, WM_KEYDOWN, VK_LEFT, 0);
    Chars(edit, "\b");
    EXPECT_EQ(Text(edit), "Caf\xC3\xA9 \xE3\x82\xAB\xE3\x82\xA7.wtp");
    // A plain field keeps the ANSI code page's bytes and takes no WM_UNICHAR.
    Chars(plain, "Caf\xE9");
    SendMessageA(plain, WM_UNICHAR, WPARAM(U'\u30AB'), 1);
    EXPECT_EQ(Text(plain), "Caf\xE9");
    // Under a double-byte code page a typed character's two bytes go in as its UTF-8.
    {
        ScopedCodePage japanese(932);
        SetWindowTextA(edit, "");
        Chars(edit, "\x83\x4A.wtp");
        EXPECT_EQ(Text(edit), "\xE3\x82\xAB.wtp");
    }
    DestroyWindow(edit);
    DestroyWindow(plain);
}

// A key whose letter the ANSI code page lacks reaches a file-name field whole; any other
// window gets '?' as before.
TEST_F(ControlTest, ALetterTheCodePageLacksReachesAFileNameFieldWhole) {
    HWND edit = Control("Edit", ES_AUTOHSCROLL, 100, "");
    SdEditHoldsFileName(edit, TRUE);
    HWND plain = Control("Edit", ES_AUTOHSCROLL, 101, "");
    for (HWND target : {edit, plain}) {
        SetFocus(target);
        SdRouteDisplayKeyCharacter(WM_KEYDOWN, 'A', 1, U'\u30A2');
        SdRouteDisplayKeyCharacter(WM_KEYUP, 'A', LPARAM(0xC0000001u), 0);
        SdRouteDisplayKeyCharacter(WM_KEYDOWN, 'E', 1, U'\u00E9');
        SdRouteDisplayKeyCharacter(WM_KEYUP, 'E', LPARAM(0xC0000001u), 0);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    EXPECT_EQ(Text(edit), "\xE3\x82\xA2\xC3\xA9");
    EXPECT_EQ(Text(plain), "?\xE9");
    DestroyWindow(edit);
    DestroyWindow(plain);
}

// A file-name field pastes the clipboard's Unicode text, so that a name in letters the code
// page lacks comes whole, and copies its letters there too; a plain field keeps to CF_TEXT.
TEST_F(ControlTest, AFileNameFieldPastesAndCopiesNamesInAnyLetters) {
    ScopedCodePage polish(1250);
    const auto put = [&](const std::string& ansi, const std::u16string* wide) {
        ASSERT_TRUE(OpenClipboard(parent));
        EmptyClipboard();
        const auto global = [](const void* bytes, std::size_t size) {
            HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, size);
            std::memcpy(GlobalLock(mem), bytes, size);
            GlobalUnlock(mem);
            return mem;
        };
        SetClipboardData(CF_TEXT, global(ansi.c_str(), ansi.size() + 1));
        if (wide)
            SetClipboardData(CF_UNICODETEXT,
                             global(wide->c_str(), (wide->size() + 1) * sizeof(char16_t)));
        CloseClipboard();
    };
    HWND name = Control("Edit", ES_AUTOHSCROLL, 100, "");
    SdEditHoldsFileName(name, TRUE);
    HWND other = Control("Edit", ES_AUTOHSCROLL, 101, "");
    SdEditHoldsFileName(other, TRUE);
    HWND plain = Control("Edit", ES_AUTOHSCROLL, 102, "");
    const std::string bakery = "\xD0\x9F\xD0\xB5\xD0\xBA\xD0\xB0\xD1\x80\xD0\xBD\xD1\x8F";
    const std::u16string wide = u"\u041F\u0435\u043A\u0430\u0440\u043D\u044F \u017C\tx.wtp\r\nnext";
    put("??????? \xBF\tx.wtp\r\nnext", &wide);
    for (HWND edit : {name, plain}) SendMessageA(edit, WM_PASTE, 0, 0);
    // One line, its tab a space, as any paste; the plain field's letters are the code page's.
    EXPECT_EQ(Text(name), bakery + " \xC5\xBC x.wtp");
    EXPECT_EQ(Text(plain), "??????? \xBF x.wtp");
    // Without a Unicode text the code page's is taken, in UTF-8.
    put("Zak\xB3" "ad.wtp", nullptr);
    SetWindowTextA(other, "");
    SendMessageA(other, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(other), "Zak\xC5\x82" "ad.wtp");
    // Copied from a file-name field, the letters go to the next file-name field whole.
    SendMessageA(name, EM_SETSEL, 0, 7 * 2);
    SendMessageA(name, WM_COPY, 0, 0);
    SetWindowTextA(other, "");
    SendMessageA(other, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(other), bakery);
    SetWindowTextA(plain, "");
    SendMessageA(plain, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(plain), "???????");
    for (HWND edit : {name, other, plain}) DestroyWindow(edit);
}

TEST_F(ControlTest, EditNotifiesEveryChangeAndFocus) {
    HWND edit = Control("Edit", ES_AUTOHSCROLL, 100);
    Notices();
    SetWindowTextA(edit, "12.5");
    EXPECT_EQ(Codes(), (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));
    Chars(edit, "x");
    EXPECT_EQ(Codes(), (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));
    EXPECT_EQ(SendMessageA(edit, EM_GETMODIFY, 0, 0), TRUE);
    SetFocus(edit);
    SetFocus(parent);
    EXPECT_EQ(Codes(), (std::vector<WORD>{EN_SETFOCUS, EN_KILLFOCUS}));
    // A text set by a message leaves the modified flag clear.
    SetWindowTextA(edit, "1");
    EXPECT_EQ(SendMessageA(edit, EM_GETMODIFY, 0, 0), FALSE);
}

TEST_F(ControlTest, EditSelectionReplaceAndUndo) {
    HWND edit = Control("Edit", 0, 100, "hello world");
    SendMessageA(edit, EM_SETSEL, 6, -1);
    DWORD from = 0, to = 0;
    EXPECT_EQ(SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                           reinterpret_cast<LPARAM>(&to)),
              LRESULT(MAKELONG(6, 11)));
    EXPECT_EQ(from, 6u);
    EXPECT_EQ(to, 11u);
    SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("there"));
    EXPECT_EQ(Text(edit), "hello there");
    EXPECT_TRUE(SendMessageA(edit, EM_CANUNDO, 0, 0));
    SendMessageA(edit, EM_UNDO, 0, 0);
    EXPECT_EQ(Text(edit), "hello world");
    // Reversed and out-of-range selections are put in order and clamped.
    SendMessageA(edit, EM_SETSEL, 50, 2);
    EXPECT_EQ(SendMessageA(edit, EM_GETSEL, 0, 0), LRESULT(MAKELONG(2, 11)));
    SendMessageA(edit, WM_CLEAR, 0, 0);
    EXPECT_EQ(Text(edit), "he");
    // EM_REPLACESEL keeps the limit too.
    SendMessageA(edit, EM_LIMITTEXT, 4, 0);
    SendMessageA(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("llo"));
    EXPECT_EQ(Text(edit), "hell");
    EXPECT_EQ(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0), 4);
}

// One level of undo, which a second undo puts back: a run of typed characters, of Backspaces or
// of Deletes is one change; WM_SETTEXT, a change made without undo and EM_EMPTYUNDOBUFFER leave
// nothing to undo. Ctrl+Z and Alt+Backspace undo as the messages do.
TEST_F(ControlTest, EditUndoTakesBackTheLastChangeAndAUndoAgainRedoesIt) {
    struct Case {
        const char* name;
        const char* initial;
        int selFrom, selTo; // before the changes
        std::function<void(HWND)> change;
        const char* changed; // the text after the changes
        const char* undone;  // after an undo: the same when there is nothing to undo
        DWORD undoneSel;     // what comes back is selected
    };
    auto typed = [](const char* text) { return [text](HWND e) { Chars(e, text); }; };
    auto deletes = [](HWND e) {
        SendMessageA(e, WM_KEYDOWN, VK_DELETE, 0);
        SendMessageA(e, WM_KEYDOWN, VK_DELETE, 0);
    };
    const Case cases[] = {
        {"typing over a selection", "12.5", 0, -1, typed("30"), "30", "12.5", MAKELONG(0, 4)},
        {"typing after the caret moved", "", 0, 0,
         [](HWND e) {
             Chars(e, "ab");
             SendMessageA(e, EM_SETSEL, 0, 0);
             Chars(e, "c");
         },
         "cab", "ab", MAKELONG(0, 0)},
        {"Backspaces", "abcd", 4, 4, typed("\b\b"), "ab", "abcd", MAKELONG(2, 4)},
        {"Deletes", "abcd", 1, 1, deletes, "ad", "abcd", MAKELONG(1, 3)},
        {"a Backspace after typing", "x", 1, 1, typed("ab\b"), "xa", "xab", MAKELONG(2, 3)},
        {"a paste after typing", "ab", 0, 1,
         [](HWND e) {
             SendMessageA(e, WM_COPY, 0, 0);
             SendMessageA(e, EM_SETSEL, 2, 2);
             Chars(e, "c");
             SendMessageA(e, WM_PASTE, 0, 0);
         },
         "abca", "abc", MAKELONG(3, 3)},
        {"nothing changed", "abc", 1, 1, [](HWND) {}, "abc", "abc", MAKELONG(1, 1)},
        {"a text set after typing", "a", 1, 1,
         [](HWND e) {
             Chars(e, "b");
             SetWindowTextA(e, "new");
         },
         "new", "new", MAKELONG(0, 0)},
        {"the buffer emptied", "a", 1, 1,
         [](HWND e) {
             Chars(e, "b");
             SendMessageA(e, EM_EMPTYUNDOBUFFER, 0, 0);
         },
         "ab", "ab", MAKELONG(2, 2)},
        {"a replacement without undo", "a", 1, 1,
         [](HWND e) {
             Chars(e, "b");
             SendMessageA(e, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("c"));
         },
         "abc", "abc", MAKELONG(3, 3)},
    };
    struct Way {
        const char* name;
        UINT msg;
        WPARAM wParam;
    };
    const Way ways[] = {{"EM_UNDO", EM_UNDO, 0},
                        {"WM_UNDO", WM_UNDO, 0},
                        {"Ctrl+Z", WM_CHAR, 0x1A},
                        {"Alt+Backspace", WM_SYSCHAR, VK_BACK}};
    for (const Case& c : cases) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(c.name) + ", " + way.name);
            HWND edit = Control("Edit", 0, 100, c.initial);
            SendMessageA(edit, EM_SETSEL, WPARAM(c.selFrom), LPARAM(c.selTo));
            c.change(edit);
            EXPECT_EQ(Text(edit), c.changed);
            const bool canUndo = std::string(c.changed) != c.undone;
            EXPECT_EQ(SendMessageA(edit, EM_CANUNDO, 0, 0), LRESULT(canUndo));
            SendMessageA(edit, way.msg, way.wParam, 0);
            EXPECT_EQ(Text(edit), c.undone);
            EXPECT_EQ(SendMessageA(edit, EM_GETSEL, 0, 0), LRESULT(c.undoneSel));
            EXPECT_EQ(SendMessageA(edit, EM_UNDO, 0, 0), LRESULT(canUndo));
            EXPECT_EQ(Text(edit), c.changed);
            DestroyWindow(edit);
        }
    }
}

TEST_F(ControlTest, EditCutAndPasteGoThroughTheClipboard) {
    HWND edit = Control("Edit", 0, 100, "abcdef");
    SendMessageA(edit, EM_SETSEL, 1, 3);
    SendMessageA(edit, WM_CUT, 0, 0);
    EXPECT_EQ(Text(edit), "adef");
    SendMessageA(edit, EM_SETSEL, 4, 4);
    SendMessageA(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(edit), "adefbc");
}

// A paste brings no control character into a single-line field: a tab becomes a space, the
// text ends at its first line break, the rest is dropped; a multi-line field keeps its line
// breaks and tabs. A drop-down box's field is an edit field as well.
TEST_F(ControlTest, EditPasteTakesNoControlCharacters) {
    struct Case {
        const char* name;
        DWORD style;
        const char* clipboard;
        const char* text; // after pasting over "25"
    };
    const Case cases[] = {
        {"tab", 0, "tab\there", "tab here"},
        {"DEL", 0, "\177elkey", "elkey"},
        {"escape and Ctrl+A", 0, "a\033b\001c", "abc"},
        {"line break", 0, "one\r\ntwo", "one"},
        {"only controls", 0, "\177\033", "25"},
        {"number field", ES_NUMBER, "12\177", "12"},
        {"multi-line", ES_MULTILINE, "a\tb\r\nc\177d\033", "a\tb\r\ncd"},
    };
    for (const Case& c : cases) {
        for (bool combo : {false, true}) {
            if (combo && c.style != 0) continue;
            SCOPED_TRACE(std::string(c.name) + (combo ? " in a drop-down box" : ""));
            ASSERT_TRUE(OpenClipboard(parent));
            EmptyClipboard();
            const std::size_t size = std::strlen(c.clipboard) + 1;
            HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, size);
            std::memcpy(GlobalLock(mem), c.clipboard, size);
            GlobalUnlock(mem);
            SetClipboardData(CF_TEXT, mem);
            CloseClipboard();
            HWND box =
                combo ? Control("ComboBox", CBS_DROPDOWN, 101, "", {10, 40, 110, 140}) : nullptr;
            HWND edit = combo ? GetWindow(box, GW_CHILD) : Control("Edit", c.style, 100);
            ASSERT_NE(edit, nullptr);
            SetWindowTextA(edit, "25");
            SendMessageA(edit, EM_SETSEL, 0, -1);
            SdResetBeeps();
            SendMessageA(edit, WM_PASTE, 0, 0);
            EXPECT_EQ(Text(edit), c.text);
            EXPECT_EQ(SdBeepCount(), 0);
            DestroyWindow(combo ? box : edit);
        }
    }
}

// A click through the input router, never taken for the second of a double click.
void ClickAt(HWND hwnd, int x, int y) {
    SdAdvanceFakeClock(1000);
    sdtest::Click(hwnd, x, y);
}

DWORD SelectionEnd(HWND edit, DWORD* start = nullptr) {
    DWORD from = 0, to = 0;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    if (start) *start = from;
    return to;
}

// The caret that a click leaves at each x of a field's first line, left to right; each click
// leaves no selection.
std::vector<int> CaretsAcross(HWND edit) {
    RECT client{};
    GetClientRect(edit, &client);
    std::vector<int> carets;
    for (int x = 0; x < client.right; ++x) {
        ClickAt(edit, x, 6);
        DWORD from = 0;
        carets.push_back(int(SelectionEnd(edit, &from)));
        EXPECT_EQ(int(from), carets.back()) << "at x " << x;
    }
    return carets;
}

TEST_F(ControlTest, EditClickPutsTheCaretOnTheBoundaryUnderItAndClearsTheSelection) {
    SdInstallFakeClock(1000, SYSTEMTIME{});
    struct Case {
        const char* name;
        DWORD style;
        const char* text;
    };
    const Case cases[] = {
        {"plain", ES_AUTOHSCROLL, "Cutter"},
        {"read-only", ES_READONLY, "Fixed"},
        {"password", ES_PASSWORD, "secret"},
        {"right-aligned", ES_RIGHT, "12.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND edit = Control("Edit", c.style, 100, c.text, {10, 10, 110, 30});
        const int length = GetWindowTextLengthA(edit);
        // Selected whole and without the focus, as a dialog leaves a field it opened with.
        SendMessageA(edit, EM_SETSEL, 0, -1);
        SetFocus(parent);
        Notices();
        ClickAt(edit, 2, 6);
        EXPECT_EQ(GetFocus(), edit);
        EXPECT_EQ(Codes(), (std::vector<WORD>{EN_SETFOCUS})); // and no change of the text
        EXPECT_EQ(SendMessageA(edit, EM_GETSEL, 0, 0), LRESULT(MAKELONG(0, 0)));
        // Left to right the caret never goes back and stops at every boundary of the text,
        // the first before the text and the last past its end.
        const std::vector<int> carets = CaretsAcross(edit);
        EXPECT_TRUE(std::is_sorted(carets.begin(), carets.end()));
        for (int i = 0; i <= length; ++i)
            EXPECT_NE(std::find(carets.begin(), carets.end(), i), carets.end()) << "boundary " << i;
        EXPECT_EQ(carets.front(), 0);
        EXPECT_EQ(carets.back(), length);
        // The short text lies in the left half of the field, or in the right half.
        EXPECT_EQ(carets[50], (c.style & ES_RIGHT) ? 0 : length);
        DestroyWindow(edit);
    }
}

TEST_F(ControlTest, EditClickShiftClickAndDragEditWhereThePointerIs) {
    SdInstallFakeClock(1000, SYSTEMTIME{});
    HWND edit = Control("Edit", ES_AUTOHSCROLL, 100, "Cuter", {10, 10, 110, 30});
    // The middle of the x's that land on a boundary.
    const std::vector<int> carets = CaretsAcross(edit);
    auto xOf = [&](int boundary) {
        const auto first = std::find(carets.begin(), carets.end(), boundary);
        const auto past = std::upper_bound(carets.begin(), carets.end(), boundary);
        return int((first - carets.begin()) + (past - carets.begin()) - 1) / 2;
    };
    SendMessageA(edit, EM_SETSEL, 0, -1);
    SetFocus(parent);
    ClickAt(edit, xOf(3), 6); // between "Cut" and "er"
    EXPECT_EQ(SendMessageA(edit, EM_GETSEL, 0, 0), LRESULT(MAKELONG(3, 3)));
    sdtest::TypeText("t");
    EXPECT_EQ(Text(edit), "Cutter");
    // Shift+click: from the anchor (where typing left the caret) to the click, and again from
    // the same anchor.
    sdtest::KeyDown(VK_SHIFT);
    ClickAt(edit, xOf(1), 6);
    EXPECT_EQ(SendMessageA(edit, EM_GETSEL, 0, 0), LRESULT(MAKELONG(1, 4)));
    EXPECT_EQ(SelectionEnd(edit), 4u);
    ClickAt(edit, xOf(0), 6);
    sdtest::KeyUp(VK_SHIFT);
    EXPECT_EQ(SendMessageA(edit, EM_GETSEL, 0, 0), LRESULT(MAKELONG(0, 4)));
    // A drag selects from the press to the pointer, either way, and goes on outside the field
    // (the field keeps the mouse while the button is down).
    SdAdvanceFakeClock(1000);
    sdtest::Drag(edit, POINT{xOf(3), 6}, POINT{xOf(1), 6});
    EXPECT_EQ(SendMessageA(edit, EM_GETSEL, 0, 0), LRESULT(MAKELONG(1, 3)));
    sdtest::TypeText("o");
    EXPECT_EQ(Text(edit), "Coter");
    SdAdvanceFakeClock(1000);
    sdtest::Drag(edit, POINT{xOf(1), 6}, POINT{300, 60});
    EXPECT_EQ(SendMessageA(edit, EM_GETSEL, 0, 0), LRESULT(MAKELONG(1, 5)));
    EXPECT_EQ(GetCapture(), nullptr);
    SdAdvanceFakeClock(1000);
    sdtest::Drag(edit, POINT{xOf(1), 6}, POINT{-40, 6});
    EXPECT_EQ(SendMessageA(edit, EM_GETSEL, 0, 0), LRESULT(MAKELONG(0, 1)));
}

// ---- buttons ----

TEST_F(ControlTest, ButtonClicksByKind) {
    struct Case {
        const char* name;
        DWORD style;
        int clicks;
        LRESULT check;
    };
    const Case cases[] = {
        {"push", BS_PUSHBUTTON, 1, 0},
        {"check box stays", BS_CHECKBOX, 1, BST_UNCHECKED},
        {"auto check box", BS_AUTOCHECKBOX, 1, BST_CHECKED},
        {"auto check box twice", BS_AUTOCHECKBOX, 2, BST_UNCHECKED},
        {"auto three states", BS_AUTO3STATE, 2, BST_INDETERMINATE},
        {"auto three states round", BS_AUTO3STATE, 3, BST_UNCHECKED},
        {"owner-drawn", BS_OWNERDRAW, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND button = Control("Button", c.style, 7);
        Notices();
        for (int i = 0; i < c.clicks; ++i)
            Click(button);
        EXPECT_EQ(SendMessageA(button, BM_GETCHECK, 0, 0), c.check);
        EXPECT_EQ(Codes(), std::vector<WORD>(size_t(c.clicks), BN_CLICKED));
        DestroyWindow(button);
    }
}

TEST_F(ControlTest, ButtonClickNeedsReleaseInsideAndAnEnabledButton) {
    HWND button = Control("Button", BS_AUTOCHECKBOX, 7);
    Notices();
    SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(GetCapture(), button);
    EXPECT_TRUE(SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED);
    SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(500, 5)); // dragged off
    EXPECT_EQ(Codes(), std::vector<WORD>{});
    EXPECT_EQ(SendMessageA(button, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EnableWindow(button, FALSE);
    SendMessageA(button, BM_CLICK, 0, 0);
    EXPECT_EQ(Codes(), std::vector<WORD>{});
    EnableWindow(button, TRUE);
    // Space bar: press and release.
    SendMessageA(button, WM_KEYDOWN, VK_SPACE, 0);
    SendMessageA(button, WM_KEYUP, VK_SPACE, 0);
    EXPECT_EQ(Codes(), std::vector<WORD>{BN_CLICKED});
    EXPECT_EQ(SendMessageA(button, BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST_F(ControlTest, AutoRadioButtonsUncheckTheirGroupOnly) {
    // Children are made bottom first here, so the group reads a, b, c | d in z-order.
    HWND d = Control("Button", BS_AUTORADIOBUTTON | WS_GROUP, 4);
    HWND c = Control("Button", BS_AUTORADIOBUTTON, 3);
    HWND b = Control("Button", BS_AUTORADIOBUTTON, 2);
    HWND a = Control("Button", BS_AUTORADIOBUTTON | WS_GROUP, 1);
    SendMessageA(a, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(d, BM_SETCHECK, BST_CHECKED, 0);
    Click(b);
    EXPECT_EQ(SendMessageA(a, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageA(c, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageA(d, BM_GETCHECK, 0, 0), BST_CHECKED);
    // The checked radio button is its group's tab stop.
    EXPECT_TRUE(GetWindowLongA(b, GWL_STYLE) & WS_TABSTOP);
    EXPECT_FALSE(GetWindowLongA(a, GWL_STYLE) & WS_TABSTOP);
}

TEST_F(ControlTest, OwnerDrawnButtonAsksItsParentToDraw) {
    HWND button = Control("Button", BS_OWNERDRAW, 9);
    DRAWITEMSTRUCT seen{};
    int draws = 0;
    answer = [&](HWND, UINT msg, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (msg != WM_DRAWITEM) return std::nullopt;
        seen = *reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        ++draws;
        return TRUE;
    };
    EnableWindow(button, FALSE);
    InvalidateRect(button, nullptr, TRUE);
    UpdateWindow(button);
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(seen.CtlType, ODT_BUTTON);
    EXPECT_EQ(seen.CtlID, 9u);
    EXPECT_EQ(seen.hwndItem, button);
    EXPECT_EQ(seen.itemState & ODS_DISABLED, ODS_DISABLED);
    EXPECT_EQ(seen.rcItem.right, 100);
    EXPECT_EQ(SendMessageA(button, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
}

// ---- combo box and list box ----

TEST_F(ControlTest, ComboBoxSortsFindsByPrefixAndKeepsData) {
    HWND combo = Control("ComboBox", CBS_DROPDOWNLIST | CBS_SORT, 20);
    for (const char* text : {"Millimetres", "inches", "Centimetres", "Metres"})
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    std::vector<std::string> order;
    for (int i = 0; i < 4; ++i) {
        char text[32] = {};
        SendMessageA(combo, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
        order.push_back(text);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Centimetres", "inches", "Metres", "Millimetres"}));
    auto find = [&](int start, const char* text, UINT msg = CB_FINDSTRING) {
        return SendMessageA(combo, msg, WPARAM(start), reinterpret_cast<LPARAM>(text));
    };
    EXPECT_EQ(find(-1, "m"), 2);
    EXPECT_EQ(find(2, "M"), 3); // after the start
    EXPECT_EQ(find(3, "m"), 2); // wraps
    EXPECT_EQ(find(-1, "IN"), 1);
    EXPECT_EQ(find(-1, "x"), CB_ERR);
    EXPECT_EQ(find(-1, "metres", CB_FINDSTRINGEXACT), 2);
    EXPECT_EQ(find(-1, "metre", CB_FINDSTRINGEXACT), CB_ERR);
    EXPECT_EQ(SendMessageA(combo, CB_SETITEMDATA, 1, 254), TRUE);
    EXPECT_EQ(SendMessageA(combo, CB_GETITEMDATA, 1, 0), 254);
    EXPECT_EQ(SendMessageA(combo, CB_GETITEMDATA, 9, 0), CB_ERR);
    EXPECT_EQ(SendMessageA(combo, CB_GETLBTEXTLEN, 9, 0), CB_ERR);
    // Selection by message does not notify; a failed CB_SELECTSTRING keeps the selection.
    Notices();
    EXPECT_EQ(SendMessageA(combo, CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("cent")),
              0);
    EXPECT_EQ(SendMessageA(combo, CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("yard")),
              CB_ERR);
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(Text(combo), "Centimetres");
    EXPECT_EQ(SendMessageA(combo, CB_SETCURSEL, 7, 0), CB_ERR);
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(Codes(), std::vector<WORD>{});
}

TEST_F(ControlTest, DropDownBoxesAreOneFieldHighAndTheirScrollBarIsTheLists) {
    // A template gives the open list's height and WS_VSCROLL for that list.
    for (DWORD kind : {DWORD(CBS_DROPDOWNLIST), DWORD(CBS_DROPDOWN)}) {
        HWND combo = Control("ComboBox", kind | WS_VSCROLL, 22, "", RECT{10, 10, 110, 140});
        RECT r{};
        GetWindowRect(combo, &r);
        EXPECT_EQ(r.bottom - r.top, 22) << kind;
        EXPECT_EQ(GetWindowLongA(combo, GWL_STYLE) & WS_VSCROLL, 0) << kind;
        GetClientRect(combo, &r);
        EXPECT_EQ(r.right, 100) << kind; // no room taken by a scroll bar
        // Later sizes keep the field's height too.
        MoveWindow(combo, 10, 10, 120, 200, TRUE);
        GetWindowRect(combo, &r);
        EXPECT_EQ(r.bottom - r.top, 22) << kind;
        EXPECT_EQ(r.right - r.left, 120) << kind;
        DestroyWindow(combo);
    }
    HWND simple = Control("ComboBox", CBS_SIMPLE, 23, "", RECT{10, 10, 110, 140});
    RECT r{};
    GetWindowRect(simple, &r);
    EXPECT_EQ(r.bottom - r.top, 130);
}

TEST_F(ControlTest, ComboBoxUserSelectionNotifies) {
    HWND combo = Control("ComboBox", CBS_DROPDOWNLIST, 20);
    for (const char* text : {"one", "two", "three"})
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    Notices();
    SendMessageA(combo, WM_KEYDOWN, VK_DOWN, 0); // closed: the first item
    EXPECT_EQ(Codes(), (std::vector<WORD>{CBN_SELENDOK, CBN_SELCHANGE}));
    SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
    SendMessageA(combo, SD_CBM_PICKITEM, 2, 0);
    EXPECT_EQ(Codes(), (std::vector<WORD>{CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 2);
    SendMessageA(combo, WM_CHAR, 't', 0); // the next item starting with t, after the current
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1);
}

TEST_F(ControlTest, DropDownComboFieldEditsWithoutChangingTheList) {
    HWND combo = Control("ComboBox", CBS_DROPDOWN, 21);
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("alpha"));
    HWND field = GetDlgItem(combo, SD_COMBO_EDIT_ID);
    ASSERT_NE(field, nullptr);
    Notices();
    SendMessageA(combo, CB_SETCURSEL, 0, 0); // the field follows the list silently
    EXPECT_EQ(Text(combo), "alpha");
    EXPECT_EQ(Codes(), std::vector<WORD>{});
    Chars(field, "x");
    EXPECT_EQ(Codes(), (std::vector<WORD>{CBN_EDITUPDATE, CBN_EDITCHANGE}));
    SetFocus(combo);
    EXPECT_EQ(GetFocus(), field);
    SetFocus(parent);
    EXPECT_EQ(Codes(), (std::vector<WORD>{CBN_SETFOCUS, CBN_KILLFOCUS}));
}

TEST_F(ControlTest, ADropDownsFieldLeavesItsButtonToOpenTheList) {
    HWND combo = Control("ComboBox", CBS_DROPDOWN, 24, "", RECT{10, 10, 110, 140});
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("alpha"));
    HWND field = GetDlgItem(combo, SD_COMBO_EDIT_ID);
    ASSERT_NE(field, nullptr);
    RECT box{}, edit{};
    GetWindowRect(combo, &box);
    GetWindowRect(field, &edit);
    // Inside the sunken edge, ending where the button begins.
    EXPECT_GT(edit.left, box.left);
    EXPECT_EQ(edit.right, box.right - 3 - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_LE(edit.bottom, box.bottom);
    // The button's points are the box's own, where a click opens the list; the text's are the
    // field's.
    const int buttonX = 100 - GetSystemMetrics(SM_CXVSCROLL) / 2;
    EXPECT_EQ(ChildWindowFromPoint(combo, POINT{buttonX, 10}), combo);
    EXPECT_EQ(ChildWindowFromPoint(combo, POINT{20, 10}), field);
    Click(combo, buttonX, 10);
    EXPECT_NE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0), 0);
    SendMessageA(combo, CB_SHOWDROPDOWN, FALSE, 0);
    DestroyWindow(combo);
}

TEST_F(ControlTest, ListBoxNotifiesOnlyWithNotifyStyleAndUserInput) {
    HWND list = Control("ListBox", LBS_NOTIFY | LBS_SORT, 30, "", {10, 10, 110, 110});
    for (const char* text : {"b", "c", "a"})
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    char first[8] = {};
    SendMessageA(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(first));
    EXPECT_STREQ(first, "a");
    Notices();
    EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(Codes(), std::vector<WORD>{});
    Click(list, 5, 16 * 2 + 3); // the third row
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(Codes(), (std::vector<WORD>{LBN_SETFOCUS, LBN_SELCHANGE}));
    EXPECT_EQ(SendMessageA(list, LB_DELETESTRING, 2, 0), 2);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessageA(list, LB_GETTEXT, 5, reinterpret_cast<LPARAM>(first)), LB_ERR);
}

TEST_F(ControlTest, MultipleSelectionListBox) {
    HWND list = Control("ListBox", LBS_MULTIPLESEL, 31, "", {10, 10, 110, 110});
    for (const char* text : {"a", "b", "c"})
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendMessageA(list, LB_SETSEL, TRUE, 0);
    SendMessageA(list, LB_SETSEL, TRUE, 2);
    int selected[4] = {};
    EXPECT_EQ(SendMessageA(list, LB_GETSELCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageA(list, LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(selected)), 2);
    EXPECT_EQ(selected[1], 2);
    EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, 0, 0), LB_ERR);
}

// ---- scroll bar, up-down, trackbar ----

TEST_F(ControlTest, ScrollBarClampsAndTellsItsParent) {
    HWND bar = Control("ScrollBar", SBS_VERT, 40);
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 95, 0};
    EXPECT_EQ(SetScrollInfo(bar, SB_CTL, &info, TRUE), 91); // last position is 100 - 10 + 1
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, -5, TRUE), 91);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0);
    EXPECT_EQ(GetScrollPos(parent, SB_VERT), 0); // the parent's own bar is untouched
    EXPECT_EQ(GetScrollPos(parent, 7), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    Notices();
    SendMessageA(bar, WM_KEYDOWN, VK_DOWN, 0);
    std::vector<Notice> seen = Notices();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].msg, WM_VSCROLL);
    EXPECT_EQ(seen[0].code, SB_LINEDOWN);
    EXPECT_EQ(seen[1].code, SB_ENDSCROLL);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0); // the parent moves it
}

TEST_F(ControlTest, ScrollBarThumbDragsTrackAndEndAtTheRelease) {
    // 134 long: arrows of 16, a track of 102, a thumb of 10 (a page of 10 in 100) at 16..25.
    HWND bar = Control("ScrollBar", SBS_VERT, 41, "", {10, 10, 26, 144});
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
    SetScrollInfo(bar, SB_CTL, &info, TRUE);
    std::vector<int> tracked; // SIF_TRACKPOS as the parent reads it at each SB_THUMBTRACK
    answer = [&](HWND h, UINT msg, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (h == parent && msg == WM_VSCROLL && LOWORD(wParam) == SB_THUMBTRACK) {
            SCROLLINFO now{sizeof now, SIF_TRACKPOS, 0, 0, 0, 0, 0};
            GetScrollInfo(bar, SB_CTL, &now);
            tracked.push_back(now.nTrackPos);
        }
        return std::nullopt;
    };
    Notices();
    sdtest::MouseEvent(bar, WM_LBUTTONDOWN, 8, 20); // 4 pixels into the thumb
    sdtest::MouseEvent(bar, WM_MOUSEMOVE, 8, 66);   // thumb at 62: 46 of 92 pixels, 45 of 90
    sdtest::MouseEvent(bar, WM_MOUSEMOVE, 12, 66);  // the same position: nothing sent
    sdtest::MouseEvent(bar, WM_MOUSEMOVE, 8, 400);  // past the end: the last position
    sdtest::MouseEvent(bar, WM_MOUSEMOVE, 8, -50);  // past the start
    sdtest::MouseEvent(bar, WM_MOUSEMOVE, 8, 66);
    EXPECT_EQ(tracked, (std::vector<int>{0, 45, 90, 0, 45}));
    sdtest::MouseEvent(bar, WM_LBUTTONUP, 8, 66);
    std::vector<Notice> seen = Notices();
    ASSERT_EQ(seen.size(), 7u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(seen[i].code, SB_THUMBTRACK);
        EXPECT_EQ(seen[i].pos, tracked[i]);
    }
    EXPECT_EQ(seen[5].code, SB_THUMBPOSITION);
    EXPECT_EQ(seen[5].pos, 45);
    EXPECT_EQ(seen[6].code, SB_ENDSCROLL);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0); // the parent moves it
    // Outside a drag the track position is the position.
    SetScrollPos(bar, SB_CTL, 45, TRUE);
    SCROLLINFO after{sizeof after, SIF_TRACKPOS, 0, 0, 0, 0, 0};
    GetScrollInfo(bar, SB_CTL, &after);
    EXPECT_EQ(after.nTrackPos, 45);
    // A drag whose capture is taken away ends without a position.
    sdtest::MouseEvent(bar, WM_LBUTTONDOWN, 8, 70);
    ReleaseCapture();
    sdtest::MouseEvent(bar, WM_MOUSEMOVE, 8, 90);
    sdtest::MouseEvent(bar, WM_LBUTTONUP, 8, 90);
    seen = Notices();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].code, SB_THUMBTRACK);
    answer = nullptr; // it refers to this test's locals
}

TEST_F(ControlTest, UpDownStepsItsBuddyAndCanBeRefused) {
    HWND buddy = Control("Edit", 0, 50, "", {10, 10, 110, 30});
    HWND spin = Control(UPDOWN_CLASSA, UDS_SETBUDDYINT | UDS_ALIGNRIGHT, 51, "", {0, 0, 16, 20});
    EXPECT_EQ(SendMessageA(spin, UDM_GETRANGE, 0, 0), LRESULT(MAKELONG(0, 100))); // 100 down to 0
    SendMessageA(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
    RECT r{};
    GetWindowRect(buddy, &r);
    EXPECT_EQ(r.right - r.left, 84); // gave up the spin's width
    SendMessageA(spin, UDM_SETRANGE32, 0, 2000);
    SendMessageA(spin, UDM_SETPOS32, 0, 999);
    EXPECT_EQ(Text(buddy), "999");
    Notices();
    Click(spin, 8, 2); // upper half: up
    EXPECT_EQ(Text(buddy), "1,000");
    std::vector<Notice> seen;
    for (const Notice& n : Notices())
        if (n.msg != WM_COMMAND) seen.push_back(n); // the buddy's own EN_CHANGE left out
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].msg, UINT(WM_NOTIFY));
    EXPECT_EQ(notifyCodes, std::vector<UINT>{UDN_DELTAPOS});
    EXPECT_EQ(seen[1].msg, UINT(WM_VSCROLL));
    EXPECT_EQ(seen[1].code, SB_THUMBPOSITION);
    EXPECT_EQ(seen[1].pos, 1000);
    EXPECT_EQ(seen[2].code, SB_ENDSCROLL);
    // Grouping of wide and negative positions, down to the lowest int.
    SendMessageA(spin, UDM_SETRANGE32, WPARAM(INT_MIN), INT_MAX);
    SendMessageA(spin, UDM_SETPOS32, 0, -1234567);
    EXPECT_EQ(Text(buddy), "-1,234,567");
    SendMessageA(spin, UDM_SETPOS32, 0, INT_MIN);
    EXPECT_EQ(Text(buddy), "-2,147,483,648");
    SendMessageA(spin, UDM_SETPOS32, 0, 123);
    EXPECT_EQ(Text(buddy), "123");
    SendMessageA(spin, UDM_SETRANGE32, 0, 2000);
    // The buddy's text is read back; a text that is no number in range reports an error.
    SetWindowTextA(buddy, "1,500");
    EXPECT_EQ(SendMessageA(spin, UDM_GETPOS, 0, 0), LRESULT(MAKELONG(1500, 0)));
    SetWindowTextA(buddy, "1x");
    EXPECT_NE(HIWORD(SendMessageA(spin, UDM_GETPOS, 0, 0)), 0);
    // A parent answering UDN_DELTAPOS with nonzero refuses the step.
    SetWindowTextA(buddy, "7");
    answer = [](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_NOTIFY) return 1;
        return std::nullopt;
    };
    Click(spin, 8, 18);
    EXPECT_EQ(Text(buddy), "7");
}

TEST_F(ControlTest, UpDownEndsOrWrapsAtTheRange) {
    struct Case {
        DWORD style;
        int start;
        bool up;
        int expected;
    };
    const Case cases[] = {
        {0, 10, true, 10},        {0, 0, false, 0}, {UDS_WRAP, 10, true, 0},
        {UDS_WRAP, 0, false, 10}, {0, 5, false, 4},
    };
    for (const Case& c : cases) {
        HWND spin = Control(UPDOWN_CLASSA, c.style, 52, "", {0, 0, 16, 20});
        SendMessageA(spin, UDM_SETRANGE, 0, MAKELPARAM(10, 0));
        SendMessageA(spin, UDM_SETPOS, 0, MAKELPARAM(WORD(c.start), 0));
        Click(spin, 8, c.up ? 2 : 18);
        EXPECT_EQ(LOWORD(SendMessageA(spin, UDM_GETPOS, 0, 0)), c.expected)
            << c.style << " " << c.start;
        DestroyWindow(spin);
    }
}

TEST_F(ControlTest, UpDownAutoBuddyIsTheWindowMadeBefore) {
    HWND edit = Control("Edit", 0, 60);
    HWND spin = Control(UPDOWN_CLASSA, UDS_AUTOBUDDY | UDS_SETBUDDYINT, 61, "", {0, 0, 16, 20});
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(spin, UDM_GETBUDDY, 0, 0)), edit);
}

TEST_F(ControlTest, TrackbarMovesByKeysAndMouseAndNotifies) {
    HWND slider = Control(TRACKBAR_CLASSA, TBS_HORZ, 70, "", {0, 0, 101, 20});
    SendMessageA(slider, TBM_SETRANGE, TRUE, MAKELPARAM(0, 50));
    SendMessageA(slider, TBM_SETPOS, TRUE, 60);
    EXPECT_EQ(SendMessageA(slider, TBM_GETPOS, 0, 0), 50); // clamped, no notification
    EXPECT_EQ(Notices().size(), 0u);
    SendMessageA(slider, TBM_SETPAGESIZE, 0, 10);
    SendMessageA(slider, WM_KEYDOWN, VK_PRIOR, 0);
    SendMessageA(slider, WM_KEYUP, VK_PRIOR, 0);
    EXPECT_EQ(SendMessageA(slider, TBM_GETPOS, 0, 0), 40);
    std::vector<Notice> seen = Notices();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].msg, UINT(WM_HSCROLL));
    EXPECT_EQ(seen[0].code, TB_PAGEUP);
    EXPECT_EQ(seen[1].code, TB_ENDTRACK);
    Click(slider, 50, 10); // the middle of 0..50
    EXPECT_EQ(SendMessageA(slider, TBM_GETPOS, 0, 0), 25);
    seen = Notices();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].code, TB_THUMBTRACK);
    EXPECT_EQ(seen[1].code, TB_THUMBPOSITION);
    EXPECT_EQ(seen[1].pos, 25);
    EXPECT_EQ(seen[2].code, TB_ENDTRACK);
}

TEST_F(ControlTest, ATrackbarReleasedOutsideKeepsItsLastTrackedPosition) {
    HWND slider = Control(TRACKBAR_CLASSA, TBS_HORZ, 71, "", {0, 0, 101, 20});
    SendMessageA(slider, TBM_SETRANGE, TRUE, MAKELPARAM(0, 50));
    SendMessageA(slider, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 10));
    SendMessageA(slider, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(80, 10));
    EXPECT_EQ(SendMessageA(slider, TBM_GETPOS, 0, 0), 40);
    Notices();
    // Released far below and to the right: no jump to the end.
    SendMessageA(slider, WM_LBUTTONUP, 0, MAKELPARAM(300, 200));
    EXPECT_EQ(SendMessageA(slider, TBM_GETPOS, 0, 0), 40);
    const std::vector<Notice> seen = Notices();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].code, TB_THUMBPOSITION);
    EXPECT_EQ(seen[0].pos, 40);
    EXPECT_EQ(seen[1].code, TB_ENDTRACK);
    // Released inside, the thumb goes to the release point.
    SendMessageA(slider, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(80, 10));
    SendMessageA(slider, WM_LBUTTONUP, 0, MAKELPARAM(20, 10));
    EXPECT_EQ(SendMessageA(slider, TBM_GETPOS, 0, 0), 10);
}

TEST_F(ControlTest, PredefinedClassesAreRegisteredOnFirstUse) {
    WNDCLASSA wc{};
    for (const char* name : {"BUTTON", "edit", "Static", "LISTBOX", "ComboBox", "ScrollBar",
                             UPDOWN_CLASSA, TRACKBAR_CLASSA, "#32770"}) {
        EXPECT_TRUE(GetClassInfoA(nullptr, name, &wc)) << name;
    }
    EXPECT_TRUE(GetClassInfoA(nullptr, WC_DIALOG, &wc));
    EXPECT_STREQ(wc.lpszClassName, "#32770");
}

} // namespace
