// The dialog manager: templates in memory and in resources, the keyboard interface, item
// functions and modal dialogs driven by scripts.

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "UserTestWindow.h"
#include "testing/DialogDriver.h"
#include "testing/InputDriver.h"
#include "win32/InputRouter.h"
#include "win32/dialog.h"
#include "win32/kernel.h"
#include "win32/menu.h"
#include "win32/module.h"

namespace {

// Writes a DLGTEMPLATE and its items as laid out in memory.
class TemplateWriter {
public:
    // The header always carries DS_SETFONT, because the point size and face name written at the
    // end are only read when that style is present. The item count starts at 0 and its offset is
    // kept so that item() can patch it. Zero words for the menu and class mean no menu and the
    // default dialog class. Each text is written as 16-bit characters.
    TemplateWriter(DWORD style, short x, short y, short cx, short cy, const char* caption) {
        dword(style | DS_SETFONT);
        dword(0);
        countAt_ = bytes_.size();
        word(0);
        word(WORD(x));
        word(WORD(y));
        word(WORD(cx));
        word(WORD(cy));
        word(0); // no menu
        word(0); // dialog class
        text(caption);
        word(8);
        text("Sans");
    }
    // Each item starts on a 4-byte boundary counted from the template's start, and every item is
    // forced to be a visible child. The 0xFFFF word followed by an atom names a predefined class
    // by ordinal. The final zero word says there is no creation data. The count in the header is
    // rewritten after every item, and the writer is returned so that calls can be chained.
    TemplateWriter& item(WORD atom, const char* text, WORD id, DWORD style, short x, short y,
                         short cx, short cy) {
        while (bytes_.size() % 4)
            bytes_.push_back(0);
        dword(style | WS_CHILD | WS_VISIBLE);
        dword(0);
        for (short v : {x, y, cx, cy})
            word(WORD(v));
        word(id);
        word(0xFFFF);
        word(atom);
        this->text(text);
        word(0);
        ++count_;
        // Copies the count's two bytes in host order, while word() always writes the low byte
        // first; the two only agree on a little-endian host.
        std::memcpy(&bytes_[countAt_], &count_, 2);
        return *this;
    }
    // The pointer stays valid only while this writer lives and has no further items appended,
    // since appending can reallocate the vector.
    const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(bytes_.data()); }

private:
    void word(WORD v) {
        bytes_.push_back(BYTE(v));
        bytes_.push_back(BYTE(v >> 8));
    }
    void dword(DWORD v) {
        word(WORD(v));
        word(WORD(v >> 16));
    }
    // Each char is zero-extended to one 16-bit unit, which maps single-byte text directly, and a
    // zero unit ends the string.
    void text(const char* s) {
        for (; *s; ++s)
            word(static_cast<unsigned char>(*s));
        word(0);
    }
    std::vector<BYTE> bytes_;
    size_t countAt_ = 0;
    WORD count_ = 0;
};

// Ordinals of the predefined Button, Edit and Static classes, as used after 0xFFFF in an item's
// class field.
constexpr WORD kButton = 0x80, kEdit = 0x81, kStatic = 0x82;
constexpr int IDC_NAME = 100, IDC_COUNT = 101, IDC_RED = 110, IDC_GREEN = 111, IDC_BLUE = 112,
              IDC_LABEL = 120;

// The name edit is the first tab stop. Red, Green and Blue form one radio group, opened by
// WS_GROUP on Red and closed by WS_GROUP on OK.
TemplateWriter sampleTemplate() {
    TemplateWriter t(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 10, 20, 200, 100, "Sample");
    t.item(kStatic, "Name:", IDC_LABEL, SS_LEFT, 4, 4, 40, 8)
        .item(kEdit, "", IDC_NAME, WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL, 50, 4, 80, 12)
        .item(kEdit, "3", IDC_COUNT, WS_TABSTOP | ES_NUMBER, 50, 20, 80, 12)
        .item(kButton, "Red", IDC_RED, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 4, 40, 40, 10)
        .item(kButton, "Green", IDC_GREEN, BS_AUTORADIOBUTTON, 4, 52, 40, 10)
        .item(kButton, "Blue", IDC_BLUE, BS_AUTORADIOBUTTON, 4, 64, 40, 10)
        .item(kButton, "OK", IDOK, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 140, 60, 50, 14)
        .item(kButton, "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 140, 80, 50, 14);
    return t;
}

// Setting endOnCommand to false keeps a dialog open when OK or Cancel is pressed, so keyboard
// tests can press them repeatedly.
struct DialogRun {
    std::vector<std::pair<UINT, WPARAM>> seen; // WM_INITDIALOG and WM_COMMAND
    bool endOnCommand = true;
};
// The dialog procedures have no per-instance state, so they reach the fixture's record through
// this pointer. It is set in SetUp and cleared in TearDown.
DialogRun* run = nullptr;

// Returning TRUE from WM_INITDIALOG lets the dialog manager give the focus to the control passed
// in wParam, which is recorded.
INT_PTR CALLBACK sampleProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_INITDIALOG) {
        if (run) run->seen.push_back({msg, wParam});
        return TRUE;
    }
    if (msg == WM_COMMAND) {
        if (run) run->seen.push_back({msg, wParam});
        WORD id = LOWORD(wParam);
        // With no record attached, OK and Cancel always end the dialog.
        if ((id == IDOK || id == IDCANCEL) && (!run || run->endOnCommand)) EndDialog(dialog, id);
        return TRUE;
    }
    return FALSE;
}

class DialogTest : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        run = &state;
        owner = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 0, {100, 50, 700, 450});
    }
    void TearDown() override {
        UserTest::TearDown();
        run = nullptr;
    }
    // Sends a WM_KEYDOWN with repeat count 1 to the focused window through IsDialogMessageA,
    // bypassing the queue. Each key must be claimed by the dialog.
    void Key(HWND dialog, int vk) {
        MSG msg{GetFocus(), WM_KEYDOWN, WPARAM(vk), 1, 0, {}};
        EXPECT_TRUE(IsDialogMessageA(dialog, &msg));
    }
    // Returns the IDs of the button clicks recorded since the last call and then clears the
    // record, so a call whose result is ignored acts as a reset.
    std::vector<WORD> Commands() {
        std::vector<WORD> ids;
        for (auto& [msg, wParam] : state.seen)
            if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) ids.push_back(LOWORD(wParam));
        state.seen.clear();
        return ids;
    }

    DialogRun state;
    HWND owner = nullptr;
};

// A TRUE lParam makes WM_NEXTDLGCTL take wParam as the control's handle. The FALSE return then
// tells the dialog manager not to move the focus again.
INT_PTR CALLBACK focusCancelProc(HWND dialog, UINT msg, WPARAM, LPARAM) {
    if (msg != WM_INITDIALOG) return FALSE;
    SendMessageA(dialog, WM_NEXTDLGCTL, WPARAM(GetDlgItem(dialog, IDCANCEL)), TRUE);
    return FALSE; // the focus is placed
}

TEST_F(DialogTest, AnInitialisationReturningFalseKeepsTheFocusItPlaced) {
    TemplateWriter t = sampleTemplate();
    HWND dialog = CreateDialogIndirectParamA(nullptr, t.get(), owner, focusCancelProc, 0);
    ASSERT_NE(dialog, nullptr);
    // The template has no WS_VISIBLE; the focus is checked once the dialog is shown.
    ShowWindow(dialog, SW_SHOWNORMAL);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDCANCEL));
}

TEST_F(DialogTest, ModelessDialogFromMemoryTemplate) {
    TemplateWriter t = sampleTemplate();
    HWND dialog = CreateDialogIndirectParamA(nullptr, t.get(), owner, sampleProc, 0);
    ASSERT_NE(dialog, nullptr);
    char name[16] = {};
    GetClassNameA(dialog, name, sizeof name);
    // "#32770" is the class name of the standard dialog class.
    EXPECT_STREQ(name, "#32770");
    // Placed from the owner's client area, sized in dialog units (6 x 13 base units).
    RECT r{};
    GetWindowRect(dialog, &r);
    // x is 10 units × 6 / 4 = 15 pixels. Width is 200 × 6 / 4 = 300, and height is 100 × 13 / 8 =
    // 162.5, which rounds to 163.
    EXPECT_EQ(r.left, 100 + 15);
    EXPECT_EQ(r.top, 50 + 33); // 20 * 13 / 8 = 32.5, rounded
    EXPECT_EQ(r.right - r.left, 300);
    EXPECT_EQ(r.bottom - r.top, 163);
    // Controls in template order.
    std::vector<int> ids;
    // GW_CHILD followed by GW_HWNDNEXT walks the children in z-order, which matches template
    // order.
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        ids.push_back(GetDlgCtrlID(c));
    EXPECT_EQ(ids, (std::vector<int>{IDC_LABEL, IDC_NAME, IDC_COUNT, IDC_RED, IDC_GREEN, IDC_BLUE,
                                     IDOK, IDCANCEL}));
    // WM_INITDIALOG got the first tab stop, which has the focus; the default button is known.
    ASSERT_FALSE(state.seen.empty());
    EXPECT_EQ(state.seen[0].first, UINT(WM_INITDIALOG));
    EXPECT_EQ(reinterpret_cast<HWND>(state.seen[0].second), GetDlgItem(dialog, IDC_NAME));
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_NAME));
    // A default push button exists, so the high word carries DC_HASDEFID and the low word carries
    // its ID.
    EXPECT_EQ(SendMessageA(dialog, DM_GETDEFID, 0, 0), LRESULT(MAKELONG(IDOK, DC_HASDEFID)));
    RECT units{4, 8, 10, 16};
    // Horizontal values scale by 6/4 and vertical values by 13/8: 4→6, 8→13, 10→15, 16→26.
    EXPECT_TRUE(MapDialogRect(dialog, &units));
    EXPECT_EQ(units.left, 6);
    EXPECT_EQ(units.top, 13);
    EXPECT_EQ(units.right, 15);
    EXPECT_EQ(units.bottom, 26);
    EXPECT_FALSE(IsWindowVisible(dialog)); // no WS_VISIBLE in the template
    DestroyWindow(dialog);
}

TEST_F(DialogTest, KeyboardInterface) {
    TemplateWriter t = sampleTemplate();
    HWND dialog = CreateDialogIndirectParamA(nullptr, t.get(), owner, sampleProc, 0);
    ASSERT_NE(dialog, nullptr);
    // Keeps the dialog open when Return and Escape below produce OK or Cancel.
    state.endOnCommand = false;
    auto item = [&](int id) { return GetDlgItem(dialog, id); };
    EnableWindow(item(IDC_COUNT), FALSE);
    // The edit after the name is disabled and so is skipped; the next tab stop is the first radio
    // button.
    Key(dialog, VK_TAB); // skips the disabled edit
    EXPECT_EQ(GetFocus(), item(IDC_RED));
    Key(dialog, VK_DOWN); // within the group: focus and check
    EXPECT_EQ(GetFocus(), item(IDC_GREEN));
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_GREEN), BST_CHECKED);
    // Down from Green reaches Blue, and Down from Blue wraps to Red. Red becomes checked, so Blue
    // is cleared.
    Key(dialog, VK_DOWN);
    Key(dialog, VK_DOWN); // wraps to the group's start
    EXPECT_EQ(GetFocus(), item(IDC_RED));
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_BLUE), BST_UNCHECKED);
    // Discards the clicks that the arrow keys produced by checking radio buttons.
    Commands();
    // The shift state is read while the key is handled, so it is set only around this one Tab.
    SdSetKeyDown(VK_SHIFT, true);
    Key(dialog, VK_TAB);
    SdSetKeyDown(VK_SHIFT, false);
    EXPECT_EQ(GetFocus(), item(IDC_NAME));
    // Selecting all of an edit reached by Tab.
    SetDlgItemTextA(dialog, IDC_NAME, "abc");
    for (int i = 0; i < 4; ++i)
        Key(dialog, VK_TAB); // red (checked), OK, Cancel, name
    EXPECT_EQ(GetFocus(), item(IDC_NAME));
    EXPECT_EQ(SendMessageA(item(IDC_NAME), EM_GETSEL, 0, 0), LRESULT(MAKELONG(0, 3)));
    // These three keys together must yield OK, Cancel and Cancel in that order.
    Key(dialog, VK_RETURN); // in an edit: the default button
    Key(dialog, VK_ESCAPE);
    SetFocus(item(IDCANCEL));
    Key(dialog, VK_RETURN); // on a push button: that button
    EXPECT_EQ(Commands(), (std::vector<WORD>{IDOK, IDCANCEL, IDCANCEL}));
    // DM_SETDEFID moves the default look as well.
    SendMessageA(dialog, DM_SETDEFID, IDCANCEL, 0);
    // The button type bits change on both buttons, not just the ID stored in the dialog.
    EXPECT_EQ(GetWindowLongA(item(IDCANCEL), GWL_STYLE) & BS_TYPEMASK, LONG(BS_DEFPUSHBUTTON));
    EXPECT_EQ(GetWindowLongA(item(IDOK), GWL_STYLE) & BS_TYPEMASK, LONG(BS_PUSHBUTTON));
    SetFocus(item(IDC_NAME));
    Key(dialog, VK_RETURN);
    EXPECT_EQ(Commands(), std::vector<WORD>{IDCANCEL});
    // A disabled default button beeps instead.
    EnableWindow(item(IDCANCEL), FALSE);
    SdResetBeeps();
    Key(dialog, VK_RETURN);
    EXPECT_EQ(Commands(), std::vector<WORD>{});
    EXPECT_EQ(SdBeepCount(), 1);
    // Messages of other windows are not the dialog's.
    MSG other{owner, WM_KEYDOWN, VK_TAB, 0, 0, {}};
    EXPECT_FALSE(IsDialogMessageA(dialog, &other));
}

// Keys read from the display in one go, all queued before the first is handled, go where the
// input before them left the focus: a letter after Tab or Shift+Tab lands in the field the Tab
// reached, letters after a click in the clicked field.
TEST_F(DialogTest, KeysTypedAheadGoWhereTheInputBeforeThemMovedTheFocus) {
    constexpr int IDC_PORT = 102, IDC_STEP = 103, IDC_PAGE = 104;
    const int fields[] = {IDC_NAME, IDC_PORT, IDC_STEP, IDC_PAGE};
    // Created visible, so display input can reach its controls.
    TemplateWriter t(WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_MODALFRAME, 10, 20, 200, 100, "Setup");
    for (int i = 0; i < 4; ++i)
        t.item(kEdit, "", WORD(fields[i]), WS_TABSTOP | ES_AUTOHSCROLL, 50, short(4 + 16 * i), 80,
               12);
    t.item(kButton, "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 140, 80, 50, 14);
    HWND dialog = CreateDialogIndirectParamA(nullptr, t.get(), owner, sampleProc, 0);
    ASSERT_NE(dialog, nullptr);
    state.endOnCommand = false;
    // Sends a key-down carrying the character, then a key-up with bits 30 and 31 set and a repeat
    // count of 1, as a released key has.
    const auto key = [](int vk, int character) {
        SdRouteDisplayKey(WM_KEYDOWN, vk, 1, character);
        SdRouteDisplayKey(WM_KEYUP, vk, LPARAM(0xC0000001u), -1);
    };
    // Shift is pressed before Tab and released after it; the check at the end of each case shows
    // it is not left down.
    const auto shiftTab = [] {
        SdRouteDisplayKey(WM_KEYDOWN, VK_SHIFT, 1, -1);
        SdRouteDisplayKey(WM_KEYDOWN, VK_TAB, 1, '\t');
        SdRouteDisplayKey(WM_KEYUP, VK_TAB, LPARAM(0xC0000001u), -1);
        SdRouteDisplayKey(WM_KEYUP, VK_SHIFT, LPARAM(0xC0000001u), -1);
    };
    // Presses and releases at the control's centre in screen coordinates, with times 10 apart.
    const auto click = [&](int id) {
        RECT r{};
        GetWindowRect(GetDlgItem(dialog, id), &r);
        const POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        SdRouteDisplayMouse(WM_LBUTTONDOWN, at, 1000);
        SdRouteDisplayMouse(WM_LBUTTONUP, at, 1010);
    };
    const struct Case {
        const char* what;
        int start; // the control that has the focus before
        std::function<void()> type;
        std::vector<std::string> expected; // Name, Port, Step size, Page size
    } cases[] = {
        {"Tab and a letter, forward",
         IDC_NAME,
         [&] {
             for (int i = 0; i < 4; ++i) {
                 if (i) key(VK_TAB, '\t');
                 key('X', 'x');
             }
         },
         {"x", "x", "x", "x"}},
        {"Shift+Tab and a letter, from the button back",
         IDOK,
         [&] {
             for (int i = 0; i < 4; ++i) {
                 shiftTab();
                 key('X', 'x');
             }
         },
         {"x", "x", "x", "x"}},
        {"a click on a field, then letters",
         IDC_NAME,
         [&] {
             click(IDC_STEP);
             key('A', 'a');
             key('B', 'b');
         },
         {"", "", "ab", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int id : fields)
            SetDlgItemTextA(dialog, id, "");
        SetFocus(GetDlgItem(dialog, c.start));
        // Cleared for every case, so an earlier click cannot combine with this one.
        SdResetDoubleClick();
        c.type(); // one read: everything queued before anything is handled
        MSG msg;
        // Tab is handled by IsDialogMessageA. All other keys are translated into characters and
        // dispatched to the focused field.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            if (!IsDialogMessageA(dialog, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        std::vector<std::string> texts;
        for (int id : fields) {
            char text[16] = {};
            GetDlgItemTextA(dialog, id, text, sizeof text);
            texts.emplace_back(text);
        }
        EXPECT_EQ(texts, c.expected);
        // The high bit of GetKeyState is clear, so no case leaves Shift held down.
        EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    }
}

// In a drop-down combo box the focus lies in the box's field, a child of the box: Tab, Shift+Tab
// and the group functions go on from the box, not from the dialog's first control.
TEST_F(DialogTest, KeysInADropDownFieldGoOnFromItsBox) {
    // Ordinal of the predefined ComboBox class.
    constexpr WORD kComboBox = 0x85;
    constexpr int IDC_PORT = 102, IDC_STEP = 103;
    TemplateWriter t(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 10, 20, 200, 100, "Cutter");
    t.item(kEdit, "Cutter", IDC_NAME, WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL, 50, 4, 80, 12)
        .item(kComboBox, "", IDC_PORT, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 50, 20, 80, 60)
        .item(kEdit, "", IDC_STEP, WS_TABSTOP | ES_AUTOHSCROLL, 50, 36, 80, 12)
        .item(kButton, "OK", IDOK, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 140, 60, 50, 14);
    HWND dialog = CreateDialogIndirectParamA(nullptr, t.get(), owner, sampleProc, 0);
    ASSERT_NE(dialog, nullptr);
    HWND name = GetDlgItem(dialog, IDC_NAME), port = GetDlgItem(dialog, IDC_PORT),
         step = GetDlgItem(dialog, IDC_STEP);
    // The drop-down's typing field is a child of the box, found by ID under the box rather than
    // under the dialog.
    HWND field = GetDlgItem(port, SD_COMBO_EDIT_ID);
    ASSERT_NE(field, nullptr);
    SetWindowTextA(port, "COM2:");
    SetWindowTextA(step, "0.025");

    // From the field, both tab and group navigation step as they would from the box. The group
    // runs from Name, which has WS_GROUP, up to OK, which starts a new group, so its neighbours
    // are Step and Name.
    EXPECT_EQ(GetNextDlgTabItem(dialog, field, FALSE), step);
    EXPECT_EQ(GetNextDlgTabItem(dialog, field, TRUE), name);
    EXPECT_EQ(GetNextDlgGroupItem(dialog, field, FALSE), step);
    EXPECT_EQ(GetNextDlgGroupItem(dialog, field, TRUE), name);

    const struct {
        bool shift;
        HWND to;
        int selectedUpTo;
    } steps[] = {{false, step, 5}, {true, name, 6}};
    for (const auto& s : steps) {
        // Focusing the box places the focus in its field.
        SetFocus(port);
        ASSERT_EQ(GetFocus(), field);
        SdSetKeyDown(VK_SHIFT, s.shift);
        Key(dialog, VK_TAB);
        SdSetKeyDown(VK_SHIFT, false);
        EXPECT_EQ(GetFocus(), s.to) << "shift " << s.shift;
        EXPECT_EQ(SendMessageA(s.to, EM_GETSEL, 0, 0), LRESULT(MAKELONG(0, s.selectedUpTo)));
    }
    // Into the box and out of it again, the box's text selected on the way.
    SetFocus(name);
    Key(dialog, VK_TAB);
    EXPECT_EQ(GetFocus(), field);
    // The box's text "COM2:" is fully selected: 5 characters.
    EXPECT_EQ(SendMessageA(field, EM_GETSEL, 0, 0), LRESULT(MAKELONG(0, 5)));
    Key(dialog, VK_TAB);
    EXPECT_EQ(GetFocus(), step);
    DestroyWindow(dialog);
}

// A mnemonic: Alt with the letter anywhere, the letter alone where the focus types nothing.
TEST_F(DialogTest, MnemonicsPressTheirButtonOrFocusAfterTheirLabel) {
    TemplateWriter t(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 10, 20, 200, 100, "Save");
    t.item(kStatic, "&Name:", IDC_LABEL, SS_LEFT, 4, 4, 40, 8)
        .item(kEdit, "", IDC_NAME, WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL, 50, 4, 80, 12)
        .item(kButton, "&Yes", IDYES, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 4, 60, 50, 14)
        .item(kButton, "N&o", IDNO, BS_PUSHBUTTON | WS_TABSTOP, 60, 60, 50, 14)
        .item(kButton, "Fish && chips", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 120, 60, 50, 14);
    HWND dialog = CreateDialogIndirectParamA(nullptr, t.get(), owner, sampleProc, 0);
    ASSERT_NE(dialog, nullptr);
    state.endOnCommand = false;
    // Delivers a WM_CHAR or WM_SYSCHAR to the focused control through the dialog. The return value
    // is not checked.
    auto character = [&](UINT message, char c) {
        MSG msg{GetFocus(), message, WPARAM(c), 1, 0, {}};
        return IsDialogMessageA(dialog, &msg);
    };
    SetFocus(GetDlgItem(dialog, IDYES));
    Commands();
    // 'o' matches "N&o". The focus moves to that button and it is clicked.
    character(WM_CHAR, 'o'); // on a button: the letter alone
    EXPECT_EQ(Commands(), std::vector<WORD>{IDNO});
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDNO));
    character(WM_SYSCHAR, 'y');
    EXPECT_EQ(Commands(), std::vector<WORD>{IDYES});
    // A label's mnemonic focuses the field after it; there the letters are typed.
    character(WM_SYSCHAR, 'N');
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_NAME));
    // Inside an edit a plain letter is typed, not matched as a mnemonic.
    character(WM_CHAR, 'o');
    EXPECT_EQ(Commands(), std::vector<WORD>{});
    // "&&" marks no mnemonic.
    character(WM_SYSCHAR, 'c');
    EXPECT_EQ(Commands(), std::vector<WORD>{});
    DestroyWindow(dialog);
}

TEST_F(DialogTest, ItemFunctions) {
    TemplateWriter t = sampleTemplate();
    HWND dialog = CreateDialogIndirectParamA(nullptr, t.get(), owner, sampleProc, 0);
    ASSERT_NE(dialog, nullptr);
    struct Case {
        const char* text;
        BOOL isSigned;
        BOOL translated;
        UINT value;
    };
    // Rules traced: surrounding spaces are allowed, and a minus sign only counts when signed.
    // 4294967295 is the largest unsigned value, while one more overflows. 2147483648 exceeds the
    // signed maximum. An inner space, a trailing letter or empty text fail, and failure returns 0.
    const Case cases[] = {
        {"12", FALSE, TRUE, 12},
        {"  -5 ", TRUE, TRUE, UINT(-5)},
        {"-5", FALSE, FALSE, 0},
        {"1x", TRUE, FALSE, 0},
        {"", TRUE, FALSE, 0},
        {"4294967295", FALSE, TRUE, 4294967295u},
        {"4294967296", FALSE, FALSE, 0},
        {"2147483648", TRUE, FALSE, 0},
        {"1 2", TRUE, FALSE, 0},
    };
    for (const Case& c : cases) {
        SetDlgItemTextA(dialog, IDC_NAME, c.text);
        // Starts at -1 so the check proves the call wrote the flag in every case.
        BOOL translated = -1;
        EXPECT_EQ(GetDlgItemInt(dialog, IDC_NAME, &translated, c.isSigned), c.value) << c.text;
        EXPECT_EQ(translated, c.translated) << c.text;
    }
    // Read as signed, the value shows as "-42".
    SetDlgItemInt(dialog, IDC_NAME, UINT(-42), TRUE);
    EXPECT_EQ(sdtest::TextOf(dialog, IDC_NAME), "-42");
    // Checks the last ID and clears every other button in the range.
    EXPECT_TRUE(CheckRadioButton(dialog, IDC_RED, IDC_BLUE, IDC_BLUE));
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_RED), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_BLUE), BST_CHECKED);
    // The count edit still holds its template text "3".
    EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_COUNT, WM_GETTEXTLENGTH, 0, 0), 1);
    EXPECT_FALSE(SetDlgItemTextA(dialog, 999, "x"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CONTROL_ID_NOT_FOUND));
    // Going backwards from the group's first button wraps to its last.
    EXPECT_EQ(GetNextDlgGroupItem(dialog, GetDlgItem(dialog, IDC_RED), TRUE),
              GetDlgItem(dialog, IDC_BLUE));
}

TEST_F(DialogTest, ModalDialogRunByScript) {
    TemplateWriter t = sampleTemplate();
    bool ownerDisabled = false;
    // The script runs while the modal loop is active and records whether the owner was disabled at
    // that moment.
    SetDialogScriptForClass("#32770", [&](HWND dialog) {
        ownerDisabled = !IsWindowEnabled(owner);
        // The two backspaces erase "gn" and the text is then typed again, leaving "Sign".
        // ES_NUMBER refuses the 'x' in "4x2", leaving "42".
        sdtest::Type(dialog, IDC_NAME, "Sign\b\bgn");
        sdtest::Type(dialog, IDC_COUNT, "4x2");
        sdtest::Click(dialog, IDC_GREEN);
        EXPECT_EQ(sdtest::TextOf(dialog, IDC_NAME), "Sign");
        EXPECT_EQ(sdtest::TextOf(dialog, IDC_COUNT), "42");
        EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_GREEN), BST_CHECKED);
        sdtest::Type(dialog, IDC_NAME, "\r"); // Enter presses OK
    });
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, t.get(), owner, sampleProc, 0), IDOK);
    EXPECT_TRUE(ownerDisabled);
    // The owner is enabled again once the dialog has ended.
    EXPECT_TRUE(IsWindowEnabled(owner));
    std::vector<SdDialogRecord> log = DialogLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(log[0].scripted);
    EXPECT_EQ(log[0].caption, "Sample");
    EXPECT_EQ(log[0].result, IDOK);
    // Actions are logged in order with numeric IDs: 100 is the name, 101 the count and 111 Green.
    EXPECT_EQ(log[0].actions,
              (std::vector<std::string>{"type 100 \"Sign\b\bgn\"", "type 101 \"4x2\"", "click 111",
                                        "type 100 \"\r\""}));
    EXPECT_FALSE(IsWindow(log[0].dialog)); // destroyed when it ended
}

TEST_F(DialogTest, UnscriptedOrAbandonedModalDialogIsCancelled) {
    AllowUnscriptedDialogs();
    TemplateWriter t = sampleTemplate();
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, t.get(), owner, sampleProc, 0), IDCANCEL);
    // With unscripted dialogs allowed, one that has no script ends with Cancel and is counted.
    EXPECT_EQ(SdUnscriptedDialogCount(), 1);
    // A script that leaves the dialog open does not hang the test: it is cancelled.
    SetDialogScriptForClass("#32770", [](HWND dialog) { sdtest::Type(dialog, IDC_NAME, "x"); });
    // The procedure ends nothing here, so the Cancel result below is not produced by the procedure
    // itself.
    state.endOnCommand = false;
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, t.get(), owner, sampleProc, 0), IDCANCEL);
    // The abandoned dialog is counted along with the unscripted one.
    EXPECT_EQ(SdUnscriptedDialogCount(), 2);
    EXPECT_EQ(DialogLog().back().failure, "the script left the dialog open");
    EXPECT_TRUE(IsWindowEnabled(owner));
}

// A question whose third button is the default, with the focus on it, as a message box sets
// it before the box is ever activated.
INT_PTR CALLBACK questionProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_INITDIALOG) {
        // The FALSE return keeps this focus, so the dialog manager does not move it to the first
        // tab stop.
        SetFocus(GetDlgItem(dialog, IDCANCEL));
        return FALSE;
    }
    if (msg != WM_COMMAND) return FALSE;
    const WORD id = LOWORD(wParam);
    if (id == IDYES || id == IDNO || id == IDCANCEL) EndDialog(dialog, id);
    return TRUE;
}

// A question asked at start: before the question is activated another window (a start-up
// picture the window manager gave the keyboard) is, then goes with the program inactive; when
// the question is activated its focus is back on its default button, and keys act as on any
// question: Enter the default, Escape Cancel, a letter its button.
TEST_F(DialogTest, AFocusSetBeforeTheDialogIsActiveComesBackWithItsActivation) {
    TemplateWriter t(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 10, 20, 170, 40, "Question");
    t.item(kButton, "&Yes", IDYES, BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP, 4, 20, 50, 14)
        .item(kButton, "&No", IDNO, BS_PUSHBUTTON | WS_TABSTOP, 58, 20, 50, 14)
        .item(kButton, "Cancel", IDCANCEL, BS_DEFPUSHBUTTON | WS_TABSTOP, 112, 20, 50, 14);
    const struct {
        int key, character, answer;
    } cases[] = {{VK_RETURN, '\r', IDCANCEL}, {VK_ESCAPE, 0x1B, IDCANCEL}, {'N', 'n', IDNO}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        HWND focused = nullptr;
        SetDialogScriptForClass("#32770", [&](HWND dialog) {
            // An owned pop-up takes activation and the focus and is then destroyed, leaving no
            // active window.
            HWND picture = Make(WS_POPUP | WS_VISIBLE, owner, 0, {200, 150, 400, 250}, "picture");
            SetActiveWindow(picture);
            EXPECT_EQ(GetFocus(), picture);
            DestroyWindow(picture);
            EXPECT_EQ(GetActiveWindow(), nullptr);
            // Activating the dialog must bring back the focus on Cancel that was set before the
            // first activation.
            SetActiveWindow(dialog);
            focused = GetFocus();
            EXPECT_EQ(focused, GetDlgItem(dialog, IDCANCEL));
            sdtest::PressDisplayKey(c.key, c.character);
        });
        EXPECT_EQ(DialogBoxIndirectParamA(nullptr, t.get(), owner, questionProc, 0), c.answer);
        // Shows the script actually ran for this case.
        EXPECT_NE(focused, nullptr);
    }
}

TEST_F(DialogTest, CloseBecomesCancel) {
    TemplateWriter t = sampleTemplate();
    HWND dialog = CreateDialogIndirectParamA(nullptr, t.get(), owner, sampleProc, 0);
    // Keeps the Cancel command from destroying the dialog, so its survival can be checked.
    state.endOnCommand = false;
    Commands();
    SendMessageA(dialog, WM_CLOSE, 0, 0);
    // Pumped before checking, so a command that arrives through the queue is counted too.
    PumpMessages();
    EXPECT_EQ(Commands(), std::vector<WORD>{IDCANCEL});
    EXPECT_TRUE(IsWindow(dialog));
}

} // namespace

// ---- resource dialogs and menus (test-res.rcx) ----

namespace {

#include "data/test-ids.h"

class ResourceDialogTest : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        // Loaded for every test and freed in TearDown.
        module = LoadLibraryA("test-res.dll");
        ASSERT_NE(module, nullptr);
        owner = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 0, {0, 0, 800, 600});
    }
    void TearDown() override {
        UserTest::TearDown();
        if (module) FreeLibrary(module);
    }
    HMODULE module = nullptr;
    HWND owner = nullptr;
};

struct Settings {
    int width = 0;
    std::string unit;
    bool mirror = false;
    bool slow = false;
    int speed = 0;
    // Records one entry per notification, so a control that notifies twice appears twice.
    std::vector<WORD> changes; // EN_CHANGE / CBN_SELCHANGE / WM_HSCROLL seen, by control id
};
Settings* settings = nullptr;

// On WM_INITDIALOG the spin gets the range 1–500 and position 120, which shows in its buddy edit
// as "120". The combo box receives three units and "mm" is selected, Fast is checked, and the
// trackbar runs from 1 to 10. On OK every control is read into settings before the dialog ends.
INT_PTR CALLBACK settingsProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        SendDlgItemMessageA(dialog, IDC_WIDTH_SPIN, UDM_SETRANGE32, 1, 500);
        SendDlgItemMessageA(dialog, IDC_WIDTH_SPIN, UDM_SETPOS32, 0, 120);
        for (const char* unit : {"mm", "cm", "in"})
            SendDlgItemMessageA(dialog, IDC_UNIT, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(unit));
        SendDlgItemMessageA(dialog, IDC_UNIT, CB_SELECTSTRING, WPARAM(-1),
                            reinterpret_cast<LPARAM>("mm"));
        CheckRadioButton(dialog, IDC_FAST, IDC_SLOW, IDC_FAST);
        SendDlgItemMessageA(dialog, IDC_SPEED, TBM_SETRANGE, TRUE, MAKELPARAM(1, 10));
        return TRUE;
    case WM_HSCROLL:
        // For a control's WM_HSCROLL, lParam is that control's handle, which is turned back into
        // its ID.
        settings->changes.push_back(WORD(GetDlgCtrlID(reinterpret_cast<HWND>(lParam))));
        return TRUE;
    case WM_COMMAND:
        if (HIWORD(wParam) == CBN_SELCHANGE) settings->changes.push_back(LOWORD(wParam));
        if (LOWORD(wParam) == IDOK) {
            BOOL ok = FALSE;
            // Read unsigned. The translation flag is not checked, so text that is not a number
            // gives 0.
            settings->width = int(GetDlgItemInt(dialog, IDC_WIDTH, &ok, FALSE));
            char unit[8] = {};
            GetDlgItemTextA(dialog, IDC_UNIT, unit, sizeof unit);
            settings->unit = unit;
            settings->mirror = IsDlgButtonChecked(dialog, IDC_MIRROR) == BST_CHECKED;
            settings->slow = IsDlgButtonChecked(dialog, IDC_SLOW) == BST_CHECKED;
            settings->speed = int(SendDlgItemMessageA(dialog, IDC_SPEED, TBM_GETPOS, 0, 0));
            EndDialog(dialog, IDOK);
        } else if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
        }
        return TRUE;
    }
    return FALSE;
}

TEST_F(ResourceDialogTest, CompiledDialogRunByScript) {
    Settings result;
    settings = &result;
    SetDialogScript(IDD_SETTINGS, [](HWND dialog) {
        EXPECT_EQ(sdtest::TextOf(dialog, IDC_WIDTH), "120");
        sdtest::Click(dialog, IDC_WIDTH_SPIN); // the spin's upper half? its middle is the lower
        // The click at the spin's centre lowers 120 to 119.
        EXPECT_EQ(sdtest::TextOf(dialog, IDC_WIDTH), "119");
        sdtest::Type(dialog, IDC_WIDTH, "2x50"); // ES_NUMBER refuses the x
        sdtest::Select(dialog, IDC_UNIT, "cm");
        sdtest::Click(dialog, IDC_MIRROR);
        sdtest::Click(dialog, IDC_SLOW);
        sdtest::FocusControl(dialog, IDC_SPEED);
        // End moves the trackbar to its maximum, 10.
        sdtest::PressKey(dialog, VK_END);
        sdtest::Click(dialog, IDOK);
    });
    EXPECT_EQ(DialogBoxParamA(module, MAKEINTRESOURCEA(IDD_SETTINGS), owner, settingsProc, 0),
              IDOK);
    EXPECT_EQ(result.width, 250);
    EXPECT_EQ(result.unit, "cm");
    EXPECT_TRUE(result.mirror);
    EXPECT_TRUE(result.slow);
    EXPECT_EQ(result.speed, 10);
    // One selection change from the combo box, then two scroll notifications from the trackbar.
    EXPECT_EQ(result.changes, (std::vector<WORD>{IDC_UNIT, IDC_SPEED, IDC_SPEED}));
    settings = nullptr;
}

TEST_F(ResourceDialogTest, CompiledTemplateLayout) {
    // A null procedure is accepted; the dialog is built from the template alone.
    HWND dialog = CreateDialogParamA(module, MAKEINTRESOURCEA(IDD_SETTINGS), owner, nullptr, 0);
    ASSERT_NE(dialog, nullptr);
    char text[32] = {};
    GetWindowTextA(dialog, text, sizeof text);
    EXPECT_STREQ(text, "Cut settings");
    EXPECT_EQ(DWORD(GetWindowLongA(dialog, GWL_STYLE)) & (WS_CAPTION | DS_SETFONT | DS_MODALFRAME),
              WS_CAPTION | DS_SETFONT | DS_MODALFRAME);
    struct Expect {
        int id;
        const char* cls;
        DWORD style; // bits that must be set
        DWORD absent;
    };
    // The absent column requires the spin and the Cancel button to lack WS_TABSTOP.
    const Expect expected[] = {
        {IDC_WIDTH, "Edit", WS_TABSTOP | WS_BORDER | ES_NUMBER | WS_VISIBLE | WS_CHILD, 0},
        {IDC_WIDTH_SPIN, UPDOWN_CLASSA, UDS_SETBUDDYINT, WS_TABSTOP},
        {IDC_UNIT, "ComboBox", CBS_DROPDOWNLIST | CBS_SORT | WS_TABSTOP, 0},
        {IDC_MIRROR, "Button", BS_AUTOCHECKBOX | WS_TABSTOP, 0},
        {IDC_FAST, "Button", BS_AUTORADIOBUTTON | WS_GROUP, 0},
        {IDC_SPEED, TRACKBAR_CLASSA, WS_TABSTOP | WS_GROUP, 0},
        {IDOK, "Button", BS_DEFPUSHBUTTON | WS_TABSTOP, 0},
        {IDCANCEL, "Button", BS_PUSHBUTTON, WS_TABSTOP},
    };
    for (const Expect& e : expected) {
        HWND item = GetDlgItem(dialog, e.id);
        ASSERT_NE(item, nullptr) << e.id;
        char cls[32] = {};
        GetClassNameA(item, cls, sizeof cls);
        EXPECT_STREQ(cls, e.cls) << e.id;
        DWORD style = DWORD(GetWindowLongA(item, GWL_STYLE));
        EXPECT_EQ(style & e.style, e.style) << e.id;
        EXPECT_EQ(style & e.absent, 0u) << e.id;
    }
    // The edit at (50, 4) dialog units, 40 x 12, gave the spin its room on the right.
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, IDC_WIDTH), &r);
    POINT origin{0, 0};
    ClientToScreen(dialog, &origin);
    // 50 units × 6 / 4 = 75 pixels. The width of 40 units is 60 pixels, less 15.
    EXPECT_EQ(r.left - origin.x, 75);
    EXPECT_EQ(r.top - origin.y, 7); // 4 * 13 / 8 = 6.5, rounded
    EXPECT_EQ(r.right - r.left, 60 - 15);
    EXPECT_EQ(
        reinterpret_cast<HWND>(SendDlgItemMessageA(dialog, IDC_WIDTH_SPIN, UDM_GETBUDDY, 0, 0)),
        GetDlgItem(dialog, IDC_WIDTH));
    char label[16] = {};
    HWND first = GetWindow(dialog, GW_CHILD);
    GetWindowTextA(first, label, sizeof label);
    EXPECT_STREQ(label, "Width:");
    // The first child is the label, and its control ID reads back as 0xFFFF.
    EXPECT_EQ(GetDlgCtrlID(first), 0xFFFF);
    DestroyWindow(dialog);
}

TEST_F(ResourceDialogTest, DamagedOrMissingTemplatesFailCleanly) {
    // Cleared so that the first error code checked belongs to the first failed call.
    SetLastError(0);
    EXPECT_EQ(CreateDialogParamA(module, MAKEINTRESOURCEA(IDD_BROKEN), owner, nullptr, 0), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_DATA));
    // The modal form reports the same failure as -1.
    EXPECT_EQ(DialogBoxParamA(module, MAKEINTRESOURCEA(IDD_BROKEN), owner, nullptr, 0), -1);
    EXPECT_EQ(CreateDialogParamA(module, MAKEINTRESOURCEA(IDD_UNKNOWN_CLASS), owner, nullptr, 0),
              nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CANNOT_FIND_WND_CLASS));
    EXPECT_EQ(CreateDialogParamA(module, MAKEINTRESOURCEA(999), owner, nullptr, 0), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
    // Only the owner is left: nothing half-made stays behind.
    EXPECT_EQ(GetWindow(owner, GW_HWNDNEXT), nullptr);
    // No failed call, modal or not, leaves the owner disabled.
    EXPECT_TRUE(IsWindowEnabled(owner));
}

} // namespace
