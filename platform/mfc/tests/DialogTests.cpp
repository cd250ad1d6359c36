// Dialogs of the framework run by scripts: data exchange and validation, modal and modeless.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "DialogTemplateBuilder.h"
#include "data/mfc-test-ids.h"
#include "mfc/afx.h"
#include "testing/DialogDriver.h"
#include "testing/InputDriver.h"
#include "testing/PlatformTest.h"
#include "win32/InputRouter.h"
#include "win32/Screen.h"
#include "win32/help.h"
#include "win32/module.h"

namespace {

// The job dialog of the test resources, with a member for each kind of exchange.
class JobDialog : public CDialog {
    DECLARE_DYNAMIC(JobDialog)
public:
    JobDialog() : CDialog(IDD_JOB) {}

    // Initial values the scripted test expects to find in the controls.
    int m_count = 3;
    float m_width = 2.5f;
    CString m_name = "Sign";
    int m_kind = 1;
    int m_mirror = 0;
    int m_align = 0;
    int m_copies = 5;
    int m_position = 0;
    double m_size = 0.25;
    // Attached to the slider control by DDX_Control during the first exchange.
    CSliderCtrl m_slider;

protected:
    BOOL OnInitDialog() override {
        // The combo box and spin range are filled before CDialog::OnInitDialog, whose first
        // exchange selects index m_kind and so needs the strings in place.
        auto* kinds = static_cast<CComboBox*>(GetDlgItem(IDC_KIND));
        for (LPCSTR kind : {"Vinyl", "Paper", "Film"})
            kinds->AddString(kind);
        static_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_SPIN))->SetRange(1, 99);
        const BOOL result = CDialog::OnInitDialog();
        // The slider is set after the base call, once DDX_Control has attached m_slider to its
        // window.
        m_slider.SetRange(0, 100);
        m_slider.SetPos(40);
        return result;
    }
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Text(pDX, IDC_COUNT, m_count);
        // Each validation follows the exchange of its field and checks the value just read.
        DDV_MinMaxInt(pDX, m_count, 1, 50);
        DDX_Text(pDX, IDC_WIDTH, m_width);
        DDV_MinMaxFloat(pDX, m_width, 0.1f, 100.0f);
        DDX_Text(pDX, IDC_NAME, m_name);
        DDV_MaxChars(pDX, m_name, 8);
        DDX_CBIndex(pDX, IDC_KIND, m_kind);
        DDX_Check(pDX, IDC_MIRROR, m_mirror);
        DDX_Radio(pDX, IDC_LEFT, m_align);
        DDX_Text(pDX, IDC_COPIES, m_copies);
        DDX_Control(pDX, IDC_SLIDER, m_slider);
        DDX_Text(pDX, IDC_SIZE, m_size);
        // The slider's position is read only when saving; loading never writes m_position to the
        // control.
        if (pDX->m_bSaveAndValidate) m_position = m_slider.GetPos();
    }
};

IMPLEMENT_DYNAMIC(JobDialog, CDialog)

// The dialogs come from the tests' resource module.
class DialogTest : public PlatformTest {
protected:
    // Templates and strings come from the test resource module, made the resource handle for the
    // test and restored in TearDown.
    void SetUp() override {
        PlatformTest::SetUp();
        m_module = ::LoadLibraryA(MFC_TEST_RES);
        ASSERT_NE(m_module, nullptr);
        m_previous = AfxGetResourceHandle();
        AfxSetResourceHandle(m_module);
    }
    void TearDown() override {
        AfxSetResourceHandle(m_previous);
        // TearDown runs even when the ASSERT in SetUp returned early, so the module is freed only
        // if it loaded.
        if (m_module != nullptr) ::FreeLibrary(m_module);
        PlatformTest::TearDown();
    }
    HMODULE m_module = nullptr;
    HINSTANCE m_previous = nullptr;
};

// Loads the text of a string resource from the current resource handle.
std::string prompt(UINT id) {
    CString text;
    text.LoadString(id);
    return std::string(text);
}

} // namespace

TEST_F(DialogTest, ScriptedDialogHandsTheValuesToTheMembers) {
    JobDialog dialog;
    // The script runs inside DoModal once the dialog exists; it checks the first exchange, then
    // works the controls as a user would.
    SetDialogScript(IDD_JOB, [&](HWND hwnd) {
        // The members reached the controls.
        EXPECT_EQ(sdtest::TextOf(hwnd, IDC_COUNT), "3");
        EXPECT_EQ(sdtest::TextOf(hwnd, IDC_WIDTH), "2.5");
        EXPECT_EQ(sdtest::TextOf(hwnd, IDC_NAME), "Sign");
        // m_kind 1 selected the second string.
        EXPECT_EQ(sdtest::TextOf(hwnd, IDC_KIND), "Paper");
        EXPECT_EQ(sdtest::TextOf(hwnd, IDC_COPIES), "5");
        EXPECT_EQ(sdtest::TextOf(hwnd, IDC_SIZE), "0.25");
        EXPECT_EQ(::SendDlgItemMessageA(hwnd, IDC_LEFT, BM_GETCHECK, 0, 0), BST_CHECKED);
        // The dialog object is attached to its window in the permanent map.
        EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), &dialog);

        sdtest::Type(hwnd, IDC_COUNT, "12");
        // Spaces and a tab around the number are accepted.
        sdtest::Type(hwnd, IDC_WIDTH, " 0.75\t");
        sdtest::Type(hwnd, IDC_NAME, "Shopfront");
        // A second Type replaces the text, so only Shop, within the 8-character limit, is saved.
        sdtest::Type(hwnd, IDC_NAME, "Shop");
        sdtest::Select(hwnd, IDC_KIND, "Film");
        sdtest::Click(hwnd, IDC_MIRROR);
        // m_align comes out 2, so IDC_RIGHT is the third button of the group that starts at
        // IDC_LEFT.
        sdtest::Click(hwnd, IDC_RIGHT);
        RECT spin{};
        ::GetClientRect(::GetDlgItem(hwnd, IDC_SPIN), &spin);
        sdtest::ClickAt(hwnd, IDC_SPIN, 2, 1); // up arrow: 5 -> 6
        sdtest::FocusControl(hwnd, IDC_SLIDER);
        // The right arrow moves the slider one step: 40 to 41.
        sdtest::PressKey(hwnd, VK_RIGHT);
        sdtest::Type(hwnd, IDC_SIZE, "1e-3");
        sdtest::Click(hwnd, IDOK);
    });
    // OK runs the saving exchange, so each member holds its control's final value; the window is
    // gone after the return.
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_count, 12);
    EXPECT_FLOAT_EQ(dialog.m_width, 0.75f);
    EXPECT_EQ(dialog.m_name, CString("Shop"));
    EXPECT_EQ(dialog.m_kind, 2);
    EXPECT_EQ(dialog.m_mirror, 1);
    EXPECT_EQ(dialog.m_align, 2);
    EXPECT_EQ(dialog.m_copies, 6);
    EXPECT_EQ(dialog.m_position, 41);
    EXPECT_DOUBLE_EQ(dialog.m_size, 0.001);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    // The dialog log records one run, by script, with its template and result.
    const auto log = DialogLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(log[0].scripted);
    EXPECT_EQ(log[0].result, IDOK);
    EXPECT_EQ(log[0].templateId, IDD_JOB);
}

// A refused text: the prompt, the focus on the control, the dialog still open; the member
// keeps its value.
TEST_F(DialogTest, RefusedTextKeepsTheDialogOpen) {
    struct Case {
        WORD control;
        const char* text;
        UINT prompt;
        std::string promptText; // with the bounds, for range failures
    };
    // A number beyond int, such as 99999999999, counts as unparsable rather than out of range; inf
    // and a comma as decimal point are refused as reals.
    const Case cases[] = {
        {IDC_COUNT, "1x", AFX_IDP_PARSE_INT, ""},
        {IDC_COUNT, "", AFX_IDP_PARSE_INT, ""},
        {IDC_COUNT, "99999999999", AFX_IDP_PARSE_INT, ""},
        {IDC_COUNT, "51", AFX_IDP_PARSE_INT_RANGE, "Please enter a whole number from 1 to 50."},
        {IDC_WIDTH, "1x", AFX_IDP_PARSE_REAL, ""},
        {IDC_WIDTH, "inf", AFX_IDP_PARSE_REAL, ""},
        {IDC_WIDTH, "0.05", AFX_IDP_PARSE_REAL_RANGE, "Please enter a number from 0.1 to 100."},
        {IDC_NAME, "Shopfronts", AFX_IDP_PARSE_STRING_SIZE,
         "Please enter no more than 8 characters."},
        {IDC_SIZE, "2,5", AFX_IDP_PARSE_REAL, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " into " + std::to_string(c.control));
        // Scripts and message boxes are cleared for each case, so each run sees only its own.
        SdClearDialogScripts();
        SdClearMessageBoxes();
        JobDialog dialog;
        int focusAfter = 0;
        bool stillOpen = false;
        SetDialogScriptForClass("JobDialog", [&](HWND hwnd) {
            ::SetDlgItemTextA(hwnd, c.control, c.text);
            // The refused text raises one message box, answered by this queued IDOK.
            PushMessageBoxAnswer(IDOK);
            sdtest::Click(hwnd, IDOK);
            focusAfter = ::GetDlgCtrlID(::GetFocus());
            stillOpen = ::IsWindowVisible(hwnd) != FALSE;
            // Cancel then closes the dialog that stayed open, so DoModal returns IDCANCEL.
            sdtest::Click(hwnd, IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(focusAfter, c.control);
        const auto boxes = MessageBoxLog();
        ASSERT_EQ(boxes.size(), 1u);
        // Range prompts carry the bounds and are compared as written; the others are the resource
        // string of the prompt id.
        const std::string expected = c.promptText.empty() ? prompt(c.prompt) : c.promptText;
        EXPECT_EQ(boxes[0].text, expected);
        // A text that is no number leaves the member alone; a range check comes after the
        // exchange, as the framework has always done it.
        if (c.promptText.empty()) {
            // Fields before the refused one were saved, but with their unchanged values, so all
            // three members still hold their defaults.
            EXPECT_EQ(dialog.m_count, 3);
            EXPECT_FLOAT_EQ(dialog.m_width, 2.5f);
            EXPECT_DOUBLE_EQ(dialog.m_size, 0.25);
        }
    }
}

TEST_F(DialogTest, UnscriptedModalDialogIsCancelled) {
    // Unscripted dialogs are allowed here and end as Cancel, leaving the members untouched.
    AllowUnscriptedDialogs();
    JobDialog dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.m_count, 3);
    // 4242 names no template of the module, so DoModal gives -1.
    CDialog missing(4242);
    EXPECT_EQ(missing.DoModal(), -1) << "no such template";
}

// A dialog whose set-up meets an exception (of any kind) is reported and ends as Cancel; its
// script never runs.
TEST_F(DialogTest, ADialogThatCannotBeSetUpEndsAsCancel) {
    struct Unworkable : JobDialog {
        // Any exception type counts, here a standard one thrown during set-up.
        BOOL OnInitDialog() override { throw std::length_error("too many points"); }
    } dialog;
    bool scripted = false;
    SetDialogScript(IDD_JOB, [&](HWND) { scripted = true; });
    // Answers the box that reports the exception; its text contains the exception's message.
    PushMessageBoxAnswer(IDOK);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_FALSE(scripted);
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_NE(MessageBoxLog()[0].text.find("too many points"), std::string::npos);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

TEST_F(DialogTest, ModelessDialogAndUpdateData) {
    CWnd owner;
    ASSERT_TRUE(
        owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPED, 0, 0, 400, 400, nullptr, nullptr));
    JobDialog dialog;
    // Create makes the dialog modeless; its controls are exchanged at creation, so the slider's
    // window is already attached to m_slider.
    ASSERT_TRUE(dialog.Create(IDD_JOB, &owner));
    EXPECT_EQ(CWnd::FromHandlePermanent(dialog.m_hWnd), &dialog);
    EXPECT_EQ(dialog.GetDlgItem(IDC_SLIDER), &dialog.m_slider);
    EXPECT_TRUE(owner.IsWindowEnabled()) << "a modeless dialog leaves its owner enabled";

    dialog.SetDlgItemText(IDC_COUNT, "7");
    // UpdateData saves by default, so the typed 7 reaches m_count; UpdateData(FALSE) goes the
    // other way.
    EXPECT_TRUE(dialog.UpdateData());
    EXPECT_EQ(dialog.m_count, 7);
    dialog.m_copies = 42;
    EXPECT_TRUE(dialog.UpdateData(FALSE));
    CString copies;
    dialog.GetDlgItemText(IDC_COPIES, copies);
    EXPECT_EQ(copies, CString("42"));

    // Tab order through the dialog manager: the next control after the count field.
    dialog.GotoDlgCtrl(dialog.GetDlgItem(IDC_COUNT));
    // From the count field the next tab stop is the width field.
    dialog.NextDlgCtrl();
    EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), IDC_WIDTH);

    dialog.SetDlgItemText(IDC_COUNT, "x");
    PushMessageBoxAnswer(IDOK);
    // A refused exchange returns FALSE after the prompt, leaves m_count at 7 and puts the focus on
    // the refused field.
    EXPECT_FALSE(dialog.UpdateData());
    EXPECT_EQ(dialog.m_count, 7);
    EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), IDC_COUNT);

    // Destroying the dialog detaches both it and the slider.
    EXPECT_TRUE(dialog.DestroyWindow());
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    EXPECT_EQ(dialog.m_slider.m_hWnd, nullptr);
}

namespace {

// A field that takes Enter for itself before the dialog's keyboard interface sees it, as
// the shell's filtering fields do.
class EnterField : public CEdit {
public:
    int m_enters = 0;
    // Returning TRUE for Enter keeps the key from the dialog, so the default button is never
    // pressed.
    BOOL PreTranslateMessage(MSG* pMsg) override {
        if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
            ++m_enters;
            return TRUE;
        }
        return FALSE;
    }
};

class SwatchButton : public CButton {
public:
    int m_draws = 0;
    UINT m_lastId = 0;
    // Counts calls and keeps the control id, so the test sees the owner-draw call reached this
    // object.
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override {
        ++m_draws;
        m_lastId = lpDrawItemStruct->CtlID;
    }
};

class FieldDialog : public CDialog {
    DECLARE_DYNAMIC(FieldDialog)
public:
    FieldDialog() {
        // The template is built once, on first construction, and kept for every later dialog of
        // the class.
        static const DialogTemplateBuilder t = [] {
            DialogTemplateBuilder b(WS_POPUP | WS_CAPTION, 120, 60, "Field");
            b.control("Edit", "", 1500, WS_TABSTOP | WS_BORDER, 5, 5, 50, 12)
                .control("Button", "", 1098, BS_OWNERDRAW, 60, 5, 20, 12)
                .control("Button", "OK", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 5, 40, 50, 14);
            return b;
        }();
        // The dialog is made from the template in memory rather than from a resource.
        InitModalIndirect(t.get());
    }
    EnterField m_field;
    SwatchButton m_swatch;
    int m_value = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        // Both controls are attached before the text is exchanged, so their objects receive their
        // messages while the dialog runs.
        DDX_Control(pDX, 1500, m_field);
        DDX_Control(pDX, 1098, m_swatch);
        DDX_Text(pDX, 1500, m_value);
    }
};

IMPLEMENT_DYNAMIC(FieldDialog, CDialog)

} // namespace

TEST_F(DialogTest, ControlsSeeTheirMessagesBeforeTheDialog) {
    FieldDialog dialog;
    SetDialogScriptForClass("FieldDialog", [&](HWND hwnd) {
        // The 5 goes into the field, and the carriage return reaches it as Enter.
        sdtest::Type(hwnd, 1500, "5\r");
        EXPECT_EQ(dialog.m_field.m_enters, 1);
        EXPECT_TRUE(::IsWindowVisible(hwnd)) << "Enter reached the default button";
        // The owner-drawn button draws itself through its own object.
        dialog.m_swatch.Invalidate();
        dialog.m_swatch.UpdateWindow();
        // The repaint drew at least once through DrawItem, with the button's id.
        EXPECT_GE(dialog.m_swatch.m_draws, 1);
        EXPECT_EQ(dialog.m_swatch.m_lastId, 1098u);
        sdtest::Click(hwnd, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // OK exchanges the field's 5 into m_value.
    EXPECT_EQ(dialog.m_value, 5);
}

namespace {

// The id of the last command the plain dialog procedure received.
int g_modelessCommand = 0;

// A main window whose translation (its accelerators) takes every key it is offered.
class GreedyMainWindow : public CWnd {
public:
    int m_keys = 0;
    BOOL PreTranslateMessage(MSG* pMsg) override {
        // Only key-down messages are counted and taken; all others go on.
        if (pMsg->message != WM_KEYDOWN) return FALSE;
        ++m_keys;
        return TRUE;
    }
};
INT_PTR CALLBACK plainDialogProc(HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND) g_modelessCommand = LOWORD(DWORD(wParam));
    // TRUE for WM_INITDIALOG lets the dialog manager set the first focus; every other message is
    // left to the default handling.
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// What the application's message loop does with each queued message.
void RunAppLoop(CWinApp& app) {
    MSG msg;
    // Drains the queue, offering each message to the application before translating and
    // dispatching it.
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        if (!app.PreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
}

} // namespace

TEST_F(DialogTest, AListedModelessDialogGetsItsKeysFromTheApplicationsLoop) {
    CWinApp app("signdesk");
    // A dialog of the window layer alone: no framework object translates its keys.
    static const DialogTemplateBuilder t = [] {
        DialogTemplateBuilder b(WS_POPUP | WS_CAPTION | WS_VISIBLE, 120, 60, "Plain");
        b.control("Edit", "", 1500, WS_TABSTOP | WS_BORDER, 5, 5, 50, 12)
            .control("Edit", "", 1501, WS_TABSTOP | WS_BORDER, 5, 20, 50, 12)
            .control("Button", "OK", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 5, 40, 50, 14)
            .control("Button", "Cancel", IDCANCEL, WS_TABSTOP, 60, 40, 50, 14);
        return b;
    }();
    GreedyMainWindow mainWindow;
    ASSERT_TRUE(
        mainWindow.CreateEx(0, nullptr, "main", WS_OVERLAPPED, 0, 0, 300, 200, nullptr, nullptr));
    app.m_pMainWnd = &mainWindow;
    HWND dialog =
        ::CreateDialogIndirectParamA(nullptr, t.get(), mainWindow.m_hWnd, plainDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    // Each key is a down and an up message routed to the focus, then the loop runs; only the down
    // counts for the main window.
    auto key = [&](int vk) {
        ::SdRouteKey(WM_KEYDOWN, vk);
        ::SdRouteKey(WM_KEYUP, vk);
        RunAppLoop(app);
    };
    ::SetFocus(::GetDlgItem(dialog, 1500));
    // Not listed: the owner's accelerators take the key, and nothing moves.
    key(VK_TAB);
    EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), 1500);
    // Unlisted, the dialog's Tab went to the main window's translation, which took it.
    EXPECT_EQ(mainWindow.m_keys, 1);

    app.AddModelessDialog(dialog);
    app.AddModelessDialog(dialog); // once is enough
    // Listed, the dialog's own keyboard handling moves Tab to the next field before the main
    // window sees it.
    key(VK_TAB);
    EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), 1501);
    struct Case {
        int key;
        int command;
    } cases[] = {{VK_RETURN, IDOK}, {VK_ESCAPE, IDCANCEL}};
    for (const Case& c : cases) {
        g_modelessCommand = 0;
        key(c.key);
        // Enter presses the default OK and Escape sends Cancel, both to the dialog procedure.
        EXPECT_EQ(g_modelessCommand, c.command) << c.key;
    }
    EXPECT_EQ(mainWindow.m_keys, 1) << "a listed dialog's keys are its own";

    // A single removal unlists it, so the second Add made no second entry; Tab is taken by the
    // main window again and the focus stays.
    app.RemoveModelessDialog(dialog);
    EXPECT_FALSE(app.IsModelessDialog(dialog));
    key(VK_TAB);
    EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), 1501);

    // Destroyed while listed: passed over and forgotten.
    app.AddModelessDialog(dialog);
    ::DestroyWindow(dialog);
    MSG threadMessage{};
    threadMessage.message = WM_KEYDOWN;
    // A message with no window is not translated, and checking it drops the destroyed dialog from
    // the list.
    EXPECT_FALSE(app.PreTranslateMessage(&threadMessage));
    EXPECT_FALSE(app.IsModelessDialog(dialog));
    // An unlisted dialog without owner fares like the first: the main window takes its Tab.
    HWND other = ::CreateDialogIndirectParamA(nullptr, t.get(), nullptr, plainDialogProc, 0);
    ::SetFocus(::GetDlgItem(other, 1500));
    key(VK_TAB);
    EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), 1500);
    ::DestroyWindow(other);
    // The main window is unhooked from the application before it is destroyed.
    app.m_pMainWnd = nullptr;
    mainWindow.DestroyWindow();
}

namespace {

// A sheet of two pages made from memory, each page with a field and a help id of its own.
class TwoPageSheet : public CPropertySheet {
public:
    // The pages take their templates from memory; each page keeps its own help id.
    TwoPageSheet(CWnd* owner) : CPropertySheet("Two pages", owner) {
        first.m_lpDialogTemplate = firstTemplate.get();
        second.m_lpDialogTemplate = secondTemplate.get();
        first.m_nIDHelp = 4101;
        second.m_nIDHelp = 4102;
        AddPage(&first);
        AddPage(&second);
    }
    // Declared before the pages, the templates are built before the constructor body uses them and
    // outlive the pages that point to them.
    DialogTemplateBuilder firstTemplate = Page("First", 601);
    DialogTemplateBuilder secondTemplate = Page("Second", 602);
    // Id 0: no resource template; the template pointer is set instead.
    CPropertyPage first{0U}, second{0U};

private:
    static DialogTemplateBuilder Page(const char* caption, WORD field) {
        DialogTemplateBuilder b(WS_CHILD | DS_CONTROL, 160, 90, caption);
        b.control("Edit", "", field, WS_TABSTOP | WS_BORDER, 10, 10, 60, 12);
        return b;
    }
};

RECT WindowRectOf(HWND hwnd) {
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    return r;
}

} // namespace

// A dialog or sheet that places itself nowhere opens in the middle of its owner's window, and
// always wholly on the screen, however near its edge the owner stands.
TEST_F(DialogTest, DialogsAndSheetsOpenCentredOnTheirOwnerAndWhollyOnTheScreen) {
    // The screen's work area bounds every box.
    const RECT work = SdGetScreen().workArea;
    struct Case {
        const char* what;
        RECT owner;
        bool centred; // else only held on the screen
    };
    // The last owner reaches 400 past the right and 300 past the bottom of the work area, so a box
    // centred on it would overflow.
    const Case cases[] = {
        {"an owner in the middle", {200, 150, 900, 700}, true},
        {"a small owner at the top-left corner", {0, 0, 120, 90}, false},
        {"an owner reaching past the bottom-right corner",
         {work.right - 150, work.bottom - 60, work.right + 400, work.bottom + 300},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CWnd owner;
        ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                   int(c.owner.left), int(c.owner.top),
                                   int(c.owner.right - c.owner.left),
                                   int(c.owner.bottom - c.owner.top), nullptr, nullptr));
        // The owner's actual rectangle, read back after creation, is the reference for centring.
        const RECT around = WindowRectOf(owner.m_hWnd);
        auto check = [&](const RECT& box) {
            EXPECT_GE(box.left, work.left);
            EXPECT_GE(box.top, work.top);
            EXPECT_LE(box.right, work.right);
            EXPECT_LE(box.bottom, work.bottom);
            if (!c.centred) return;
            // Centres match within 1 pixel, allowing for integer halving.
            EXPECT_NEAR((box.left + box.right) / 2, (around.left + around.right) / 2, 1);
            EXPECT_NEAR((box.top + box.bottom) / 2, (around.top + around.bottom) / 2, 1);
        };
        RECT box{};
        JobDialog dialog;
        // Setting the parent makes the test owner the window to centre on.
        dialog.m_pParentWnd = &owner;
        SetDialogScriptForClass("JobDialog", [&](HWND hwnd) {
            box = WindowRectOf(hwnd);
            sdtest::Click(hwnd, IDCANCEL);
        });
        // The script records the window rectangle while the dialog is shown, then cancels.
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        {
            SCOPED_TRACE("dialog");
            check(box);
        }
        TwoPageSheet sheet(&owner);
        SetDialogScriptForClass("CPropertySheet", [&](HWND hwnd) {
            box = WindowRectOf(hwnd);
            sdtest::Click(hwnd, IDCANCEL);
        });
        EXPECT_EQ(sheet.DoModal(), IDCANCEL);
        {
            SCOPED_TRACE("sheet");
            EXPECT_GT(box.right - box.left, 200) << "measured after the sheet's layout";
            check(box);
        }
        owner.DestroyWindow();
    }
}

// F1 alone opens the help of the dialog, and in a sheet of the page in front, wherever the
// focus is in it; Shift+F1 is not this key.
TEST_F(DialogTest, F1OpensTheHelpOfTheDialogOrOfTheSheetsPageInFront) {
    CWinApp app("signdesk");
    // 0 when no help was asked, the context id of a HELP_CONTEXT call, and 1 for any other help
    // command.
    const auto helpAsked = [] {
        const std::vector<SdHelpRecord> log = SdHelpLog();
        return log.empty()                          ? ULONG_PTR(0)
               : log.back().command == HELP_CONTEXT ? log.back().data
                                                    : ULONG_PTR(1);
    };
    SdClearHelpLog();
    JobDialog dialog;
    SetDialogScriptForClass("JobDialog", [&](HWND hwnd) {
        sdtest::PressKey(hwnd, VK_F1);
        // A dialog's help context is HID_BASE_RESOURCE plus its template id.
        EXPECT_EQ(helpAsked(), HID_BASE_RESOURCE + IDD_JOB);
        EXPECT_TRUE(::IsWindow(hwnd)) << "F1 leaves the dialog open";
        sdtest::Click(hwnd, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);

    SdClearHelpLog();
    TwoPageSheet sheet(nullptr);
    SetDialogScriptForClass("CPropertySheet", [&](HWND hwnd) {
        sdtest::PressKey(hwnd, VK_F1); // the focus on the first page's field
        EXPECT_EQ(helpAsked(), HID_BASE_RESOURCE + 4101);
        // With the second page in front, even with the focus on the sheet's OK button, F1 asks for
        // that page's help id.
        sheet.SetActivePage(1);
        ::SetFocus(::GetDlgItem(hwnd, IDOK));
        sdtest::PressKey(hwnd, VK_F1);
        EXPECT_EQ(helpAsked(), HID_BASE_RESOURCE + 4102);
        SdClearHelpLog();
        sdtest::KeyDown(VK_SHIFT);
        sdtest::PressKey(hwnd, VK_F1);
        sdtest::KeyUp(VK_SHIFT);
        // Shift+F1 asked for no help at all.
        EXPECT_EQ(helpAsked(), ULONG_PTR(0));
        sdtest::Click(hwnd, IDCANCEL);
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
}
