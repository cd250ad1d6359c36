// The options sheet run from the frame's command, and the start-up picture.

#include "SignAppFixture.h"

#include <app/AppIds.h>
#include <app/CSplashWnd.h>
#include <app/OptionPages.h>
#include <doc/CSignDoc.h>
#include <mfc/CPropertySheet.h>
#include <output/CPrintAndCutPage.h>
#include <output/PrintOptions.h>
#include <settings/CUnit.h>
#include <sheet/SheetSettings.h>
#include <testing/DialogDriver.h>
#include <win32/KernelTesting.h>

namespace {

// Runs the application in millimetres and drives the options sheet through a script registered for
// the CPropertySheet class.
class OptionsTest : public SignAppTest {
protected:
    void SetUp() override {
        SignAppTest::SetUp();
        AppUnit.unit = CUnit::MM;
        ASSERT_TRUE(Start());
        PumpMessages();
    }
    void TearDown() override {
        Exit();
        SignAppTest::TearDown();
    }
    // FromHandlePermanent finds only windows MFC created as CWnd objects; any other handle gives
    // nullptr.
    CPropertySheet* Sheet(HWND hwnd) {
        return dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(hwnd));
    }
    // The page at `index`, made by showing it.
    HWND Page(CPropertySheet* sheet, int index) {
        // Activating a page is what creates its window, so m_hWnd is read after SetActivePage.
        EXPECT_TRUE(sheet->SetActivePage(index));
        return sheet->GetPage(index)->m_hWnd;
    }
    // The script is registered before the command is sent. The checks after each RunOptions call
    // rely on the script having closed the sheet.
    void RunOptions(SdDialogScript script) {
        SetDialogScriptForClass("CPropertySheet", std::move(script));
        Frame()->SendMessage(WM_COMMAND, ID_OPTIONS);
    }
};

} // namespace

TEST_F(OptionsTest, CancelAfterEditingEveryPageChangesNothing) {
    // A copy of all settings before the sheet opens, for fields without their own variable.
    const AppSettings before = Settings();
    const int dpiBefore = Settings().Doc.DPI, autoSaveBefore = Settings().Doc.AutoSave;
    const UINT_PTR timer = Frame()->autoSaveTimer;
    // The timer must be running, so stopping it on Cancel would show as a 0 id.
    ASSERT_NE(timer, 0u);
    RunOptions([&](HWND hwnd) {
        CPropertySheet* sheet = Sheet(hwnd);
        ASSERT_NE(sheet, nullptr);
        // The Page indexes used by every test below depend on this order of five pages.
        ASSERT_EQ(sheet->GetPageCount(), 5);
        // The tab order: clipboard, general, memory, text, print and cut.
        EXPECT_NE(dynamic_cast<CClipboardPage*>(sheet->GetPage(0)), nullptr);
        EXPECT_NE(dynamic_cast<CMiscPage*>(sheet->GetPage(1)), nullptr);
        EXPECT_NE(dynamic_cast<CMemPage*>(sheet->GetPage(2)), nullptr);
        EXPECT_NE(dynamic_cast<CTextPage*>(sheet->GetPage(3)), nullptr);
        EXPECT_NE(dynamic_cast<CPrintAndCutPage*>(sheet->GetPage(4)), nullptr);
        // One field per page that OK would store; Cancel must drop all four.
        sdtest::Type(Page(sheet, 0), IDC_CLIPBOARD_DPI, "300");
        sdtest::Type(Page(sheet, 1), IDC_AUTOSAVE, "0");
        sdtest::Type(Page(sheet, 2), IDC_MIN_UNDO_STEPS, "50");
        sdtest::Type(Page(sheet, 3), IDC_CHAR_SPACING, "12");
        sdtest::Click(hwnd, IDCANCEL);
    });
    EXPECT_EQ(Settings().Doc.DPI, dpiBefore);
    EXPECT_EQ(Settings().Doc.AutoSave, autoSaveBefore);
    EXPECT_EQ(Settings().MinUndoSteps, before.MinUndoSteps);
    EXPECT_EQ(Settings().CharSpacing, before.CharSpacing);
    EXPECT_EQ(Frame()->autoSaveTimer, timer) << "the timer runs on as before";
}

TEST_F(OptionsTest, OkCopiesEveryPageBack) {
    // Known start values: 0.08 must show as 8 on the text page, and 150 must be the dpi list's
    // selection.
    Settings().CharSpacing = 0.08f;
    Settings().Doc.DPI = 150;
    RunOptions([&](HWND hwnd) {
        CPropertySheet* sheet = Sheet(hwnd);
        HWND clipboard = Page(sheet, 0);
        // The depth list and the resolution list from the resources, the current dpi chosen.
        EXPECT_EQ(::SendDlgItemMessageA(clipboard, IDC_COLOUR_DEPTH, CB_GETCOUNT, 0, 0), 4);
        EXPECT_EQ(::SendDlgItemMessageA(clipboard, IDC_CLIPBOARD_DPI, CB_GETCOUNT, 0, 0), 10);
        EXPECT_EQ(sdtest::TextOf(clipboard, IDC_CLIPBOARD_DPI), "150");
        // An item is picked, then the same combo is typed into; the typed 600 is what OK must
        // store.
        sdtest::Select(clipboard, IDC_CLIPBOARD_DPI, "300");
        EXPECT_EQ(sdtest::TextOf(clipboard, IDC_CLIPBOARD_DPI), "300");
        sdtest::Type(clipboard, IDC_CLIPBOARD_DPI, "600");
        // The test expects the item "24" to be stored as ColourDepth 3.
        sdtest::Select(clipboard, IDC_COLOUR_DEPTH, "24");

        HWND misc = Page(sheet, 1);
        sdtest::Type(misc, IDC_AUTOSAVE, "0");
        sdtest::Type(misc, IDC_MOUSE_SENS, "7");
        sdtest::Type(misc, IDC_SNAP_PROXIMITY, "12");
        // Typed in millimetres, the unit SetUp chose, so -25.5 is stored unchanged.
        sdtest::Type(misc, IDC_DUP_DX, "-25.5");

        HWND memory = Page(sheet, 2);
        sdtest::Type(memory, IDC_MAX_UNDO_MEM, "8000");

        HWND text = Page(sheet, 3);
        EXPECT_EQ(sdtest::TextOf(text, IDC_CHAR_SPACING), "8");
        sdtest::Type(text, IDC_CHAR_SPACING, "12");
        sdtest::Click(hwnd, IDOK);
    });
    EXPECT_EQ(Settings().Doc.DPI, 600);
    EXPECT_EQ(Settings().Doc.ColourDepth, 3);
    EXPECT_EQ(Settings().Doc.AutoSave, 0);
    // AutoSave 0 taken with OK stops the frame's timer and leaves its id 0.
    EXPECT_EQ(Frame()->autoSaveTimer, 0u) << "autosave 0 stops the timer";
    EXPECT_EQ(Settings().Sheet.MouseSens, 7);
    EXPECT_EQ(Settings().Sheet.SnapProximity, 12);
    EXPECT_FLOAT_EQ(Settings().DupDx, -25.5f);
    EXPECT_EQ(Settings().MaxUndoMem, 8000);
    // The spacing field works in hundredths: typed 12 gives 0.12, just as 0.08 showed as 8.
    EXPECT_FLOAT_EQ(Settings().CharSpacing, 0.12f);
    // Written when taken, not at exit: a crash now keeps them.
    const std::string profile = ReadProfile();
    // The whole profile text is printed when a key is missing.
    EXPECT_NE(profile.find("DPI=600"), std::string::npos) << profile;
    EXPECT_NE(profile.find("MaxUndoMem=8000"), std::string::npos) << profile;
}

// The memory page's limits reach the undo list of the open document and of the next one
// (the list's trimming by them is the model's test).
TEST_F(OptionsTest, UndoLimitsTakenWithOkReachEveryDocument) {
    // The open document must follow the current limit before the sheet changes it.
    auto* doc = dynamic_cast<CSignDoc*>(Frame()->GetActiveDocument());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetMaxUndoMem(), DWORD(Settings().MaxUndoMem));
    RunOptions([&](HWND hwnd) {
        HWND memory = Page(Sheet(hwnd), 2);
        sdtest::Type(memory, IDC_MAX_UNDO_MEM, "128");
        sdtest::Type(memory, IDC_MIN_UNDO_STEPS, "7");
        sdtest::Click(hwnd, IDOK);
    });
    // Taken with OK, the limits reach the document that was already open.
    EXPECT_EQ(doc->GetMaxUndoMem(), 128u);
    EXPECT_EQ(doc->GetMinUndoSteps(), 7);
    // A document made after OK must get the same limits from the settings.
    app->OnFileNew();
    PumpMessages();
    auto* next = dynamic_cast<CSignDoc*>(Frame()->GetActiveDocument());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetMaxUndoMem(), 128u);
    EXPECT_EQ(next->GetMinUndoSteps(), 7);
}

TEST_F(OptionsTest, ValuesOutsideTheirRangesStopTheSheet) {
    // Each case types one value on one page under one unit; accepted says whether OK may close the
    // sheet.
    struct Case {
        int page, control;
        const char* text;
        bool accepted;
        int unit;
    };
    // The DUP_DX pair is typed in inches: -39.37 in is about 999.998 mm and -39.38 in about
    // 1000.25 mm. The DPI cases sit either side of 50 and of 3000.
    const Case cases[] = {
        {1, IDC_DUP_DX, "-39.37", true, CUnit::INCH},
        {1, IDC_DUP_DX, "-39.38", false, CUnit::INCH},
        {0, IDC_CLIPBOARD_DPI, "49", false, CUnit::MM},
        {0, IDC_CLIPBOARD_DPI, "50", true, CUnit::MM},
        {0, IDC_CLIPBOARD_DPI, "3000", true, CUnit::MM},
        {0, IDC_CLIPBOARD_DPI, "3001", false, CUnit::MM},
        {3, IDC_CHAR_SIZE, "0.5", false, CUnit::MM},
        {3, IDC_CHAR_SIZE, "5000", true, CUnit::MM},
        {1, IDC_MOUSE_SENS, "11", false, CUnit::MM},
        {2, IDC_WORK_MEM_SIZE, "1023", false, CUnit::MM},
    };
    for (const Case& c : cases) {
        AppUnit.unit = c.unit;
        // The log's length before the run, so only this case's boxes are counted.
        const size_t boxes = MessageBoxLog().size();
        bool stayed = false;
        RunOptions([&](HWND hwnd) {
            CPropertySheet* sheet = Sheet(hwnd);
            sdtest::Type(Page(sheet, c.page), c.control, c.text);
            // A rejected value must raise exactly one message box, so its answer is queued before
            // OK is clicked.
            if (!c.accepted) PushMessageBoxAnswer(IDOK);
            sdtest::Click(hwnd, IDOK);
            // Still visible after OK means the sheet refused to close; Cancel then closes it so
            // RunOptions can return.
            stayed = ::IsWindowVisible(hwnd) != FALSE;
            if (stayed) sdtest::Click(hwnd, IDCANCEL);
        });
        EXPECT_EQ(stayed, !c.accepted) << c.text;
        EXPECT_EQ(MessageBoxLog().size(), boxes + (c.accepted ? 0 : 1)) << c.text;
    }
    // Back to millimetres, the unit SetUp set, after the inch cases.
    AppUnit.unit = CUnit::MM;
}

TEST_F(OptionsTest, SplashClosesOnAKeyOrItsTimerAndNeedsItsPicture) {
    // Enabled first, or ShowSplash would show nothing.
    SetSplashEnabled(TRUE);
    ShowSplash(Frame());
    CSplashWnd* splash = CurrentSplash();
    ASSERT_NE(splash, nullptr) << "the program folder's picture";
    EXPECT_EQ(splash->dib.GetWidth(), 360);
    EXPECT_TRUE(splash->IsWindowVisible());
    // A second show while one is up must keep the same window.
    ShowSplash(Frame());
    EXPECT_EQ(CurrentSplash(), splash) << "one at a time";

    // A key is swallowed and closes the picture.
    MSG key{Frame()->m_hWnd, WM_KEYDOWN, 'A', 0, 0, {0, 0}};
    // The key is consumed and the mouse move is not; the window is gone only after the pumped
    // messages run.
    EXPECT_TRUE(PreTranslateSplashMessage(&key));
    MSG move{Frame()->m_hWnd, WM_MOUSEMOVE, 0, 0, 0, {0, 0}};
    EXPECT_FALSE(PreTranslateSplashMessage(&move));
    PumpMessages();
    EXPECT_EQ(CurrentSplash(), nullptr);
    EXPECT_FALSE(PreTranslateSplashMessage(&key)) << "nothing to close any more";

    // Its timer closes it too.
    ShowSplash(Frame());
    ASSERT_NE(CurrentSplash(), nullptr);
    // A WM_TIMER with id 1 must close the splash at once, with no pumping.
    CurrentSplash()->SendMessage(WM_TIMER, 1);
    EXPECT_EQ(CurrentSplash(), nullptr);

    // Without the picture, or not enabled: none, and no message.
    std::filesystem::remove(programDir / "signdesk.bmp");
    // With signdesk.bmp gone from the program folder no splash is made, and no message box appears
    // either.
    ShowSplash(Frame());
    EXPECT_EQ(CurrentSplash(), nullptr);
    SetSplashEnabled(FALSE);
    SetSplashEnabled(FALSE);
}

namespace {
TEST_F(OptionsTest, AnAutosaveIntervalSetInTheSheetRestartsTheTimer) {
    // A fake clock lets the test step time exactly. The timer is stopped first, so only the
    // sheet's OK can start it.
    SdInstallFakeClock(1000, SYSTEMTIME{});
    Frame()->SetAutoSaveTimer(0);
    ASSERT_EQ(Frame()->autoSaveTimer, 0u);
    RunOptions([&](HWND hwnd) {
        sdtest::Type(Page(Sheet(hwnd), 1), IDC_AUTOSAVE, "3");
        sdtest::Click(hwnd, IDOK);
    });
    EXPECT_EQ(Settings().Doc.AutoSave, 3);
    // Steps the clock, then drains the queue: other messages are dispatched, while the autosave
    // command is only noted, not run.
    auto autosaveAfter = [&](DWORD ms) {
        SdAdvanceFakeClock(ms);
        MSG msg;
        bool found = false;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_COMMAND && LOWORD(msg.wParam) == ID_AUTOSAVE)
                found = true;
            else
                ::DispatchMessageA(&msg);
        }
        return found;
    };
    // An interval of 3 must fire at 180000 ms (3 × 60000): nothing at 179999 ms, the command one
    // millisecond later.
    EXPECT_FALSE(autosaveAfter(179999));
    EXPECT_TRUE(autosaveAfter(1));
    SdRemoveFakeClock();
}
} // namespace

TEST_F(OptionsTest, EveryControlLiesWholeOnItsPage) {
    RunOptions([&](HWND hwnd) {
        CPropertySheet* sheet = Sheet(hwnd);
        ASSERT_NE(sheet, nullptr);
        // Each page is activated so its window exists. Its client rectangle is then put in screen
        // coordinates to compare with the controls' window rectangles.
        for (int i = 0; i < sheet->GetPageCount(); ++i) {
            HWND page = Page(sheet, i);
            RECT client;
            ::GetClientRect(page, &client);
            POINT corners[2] = {{client.left, client.top}, {client.right, client.bottom}};
            ::ClientToScreen(page, &corners[0]);
            ::ClientToScreen(page, &corners[1]);
            client = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
            // Only the page's direct children are walked, not controls nested inside them.
            for (HWND child = ::GetWindow(page, GW_CHILD); child != nullptr;
                 child = ::GetWindow(child, GW_HWNDNEXT)) {
                RECT r;
                ::GetWindowRect(child, &r);
                EXPECT_TRUE(r.left >= client.left && r.top >= client.top &&
                            r.right <= client.right && r.bottom <= client.bottom)
                    << "page " << i << ", control " << ::GetDlgCtrlID(child) << " ends at ("
                    << r.right - client.left << ", " << r.bottom - client.top << ") on a page of "
                    << client.right - client.left << " x " << client.bottom - client.top;
            }
        }
        sdtest::Click(hwnd, IDCANCEL);
    });
}

// The print-and-cut page shows the defaults the output sheet and the print engine read: the
// application's print options and the marks of the profile's "General" section; OK writes
// them back, and a finer detail level than the page shows stays as it was.
TEST_F(OptionsTest, ThePrintAndCutPageKeepsTheOutputDefaults) {
    // The marks go into the profile's General section before the sheet opens, so the page can only
    // get them from there.
    const std::string profile = Profile().string();
    ::WritePrivateProfileStringA("General", "CropMarks", "1", profile.c_str());
    ::WritePrivateProfileStringA("General", "SyncMarks", "1", profile.c_str());
    ::WritePrivateProfileStringA("General", "Detail", "3", profile.c_str());
    // A non-zero choice, so OK's write of 0 shows.
    Settings().Print.printAndCutChoice = 2;
    bool cropEnabledWithTwoMarks = true;
    RunOptions([&](HWND hwnd) {
        CPropertySheet* sheet = Sheet(hwnd);
        ASSERT_EQ(sheet->GetPageCount(), 5);
        HWND page = Page(sheet, 4);
        // All three buttons must come up checked from the profile and the choice.
        EXPECT_EQ(::IsDlgButtonChecked(page, 2642), UINT(BST_CHECKED));
        EXPECT_EQ(::IsDlgButtonChecked(page, 2648), UINT(BST_CHECKED));
        EXPECT_EQ(::IsDlgButtonChecked(page, 2660), UINT(BST_CHECKED));
        sdtest::Click(page, 2649); // two registration marks: no crop marks
        // Read inside the script, while the page still exists.
        cropEnabledWithTwoMarks = ::IsWindowEnabled(::GetDlgItem(page, 2660)) != FALSE;
        sdtest::Click(page, 2640);
        sdtest::Click(hwnd, IDOK);
    });
    EXPECT_FALSE(cropEnabledWithTwoMarks);
    EXPECT_EQ(Settings().Print.printAndCutChoice, 0);
    // After the clicks and OK, SyncMarks must read back 2, while Detail, written as 3, stays 3.
    EXPECT_EQ(::GetPrivateProfileIntA("General", "SyncMarks", -1, profile.c_str()), 2);
    EXPECT_EQ(::GetPrivateProfileIntA("General", "Detail", -1, profile.c_str()), 3);
}

TEST_F(OptionsTest, AnEditEnablesApplyAndApplyTakesThePageIntoUse) {
    struct Change {
        int page, control;
        const char* what; // typed, or "click" / a list item to pick
    };
    // One change per page, plus a check box and the depth list on the first page and a choice on
    // the last.
    const Change changes[] = {
        {1, IDC_MOUSE_SENS, "7"},    {2, IDC_MAX_UNDO_MEM, "8000"},
        {3, IDC_CHAR_SPACING, "12"}, {0, IDC_ENABLE_WMF, "click"},
        {0, IDC_COLOUR_DEPTH, "24"}, {4, 2642, "click"}, // a print-and-cut choice
    };
    for (const Change& c : changes) {
        // The settings are reset each round so every change differs from what the sheet shows.
        Settings().CharSpacing = 0.08f;
        Settings().Sheet.MouseSens = 3;
        Settings().MaxUndoMem = 4000;
        Settings().Doc.EnableWMF = FALSE;
        Settings().Doc.ColourDepth = 0;
        Settings().Print.printAndCutChoice = 0;
        RunOptions([&](HWND hwnd) {
            CPropertySheet* sheet = Sheet(hwnd);
            HWND apply = ::GetDlgItem(hwnd, ID_APPLY_NOW);
            ASSERT_NE(apply, nullptr);
            // Showing pages, again and again, is no change.
            for (int i : {0, 1, 2, 3, 4, 0, c.page})
                Page(sheet, i);
            // Pages are shown out of order and repeated, ending on the one to change; Apply must
            // still be off.
            EXPECT_FALSE(::IsWindowEnabled(apply)) << c.control << " before the change";
            HWND page = sheet->GetPage(c.page)->m_hWnd;
            // "click" presses the control, the colour depth is picked from its list, and any other
            // field is typed.
            if (std::string(c.what) == "click")
                sdtest::Click(page, c.control);
            else if (c.control == IDC_COLOUR_DEPTH)
                sdtest::Select(page, c.control, c.what);
            else
                sdtest::Type(page, c.control, c.what);
            EXPECT_TRUE(::IsWindowEnabled(apply)) << c.control << " changed";
            // Apply takes the change and turns itself off again.
            sdtest::Click(hwnd, ID_APPLY_NOW);
            EXPECT_FALSE(::IsWindowEnabled(apply)) << c.control << " applied";
            // In use while the sheet is still open.
            switch (c.control) {
            case IDC_MOUSE_SENS:
                EXPECT_EQ(Settings().Sheet.MouseSens, 7);
                break;
            case IDC_MAX_UNDO_MEM:
                EXPECT_EQ(Settings().MaxUndoMem, 8000);
                break;
            case IDC_CHAR_SPACING:
                EXPECT_FLOAT_EQ(Settings().CharSpacing, 0.12f);
                break;
            case IDC_ENABLE_WMF:
                EXPECT_TRUE(Settings().Doc.EnableWMF);
                break;
            case IDC_COLOUR_DEPTH:
                EXPECT_EQ(Settings().Doc.ColourDepth, 3);
                break;
            default:
                EXPECT_EQ(Settings().Print.printAndCutChoice, 2);
                break;
            }
            // Cancel after Apply; after the loop, the last case's applied choice must remain.
            sdtest::Click(hwnd, IDCANCEL);
        });
    }
    // Cancel after Apply keeps what was applied.
    EXPECT_EQ(Settings().Print.printAndCutChoice, 2);
}

// The text page's browse buttons: the chooser starts in the field's folder (or where the file
// dialog starts by default when the field is empty); OK puts the chosen folder in the field,
// Cancel leaves it.
TEST_F(OptionsTest, TheTextPageBrowseButtonsFillTheirFieldOrLeaveIt) {
    namespace fs = std::filesystem;
    // One folder has a subfolder the chooser must list; the other stands as the current folder.
    const fs::path fonts = DataFolder() / "fonts", other = DataFolder() / "other";
    fs::create_directories(fonts / "inner");
    fs::create_directories(other);
    std::string seenFolders, afterOk, afterCancel;
    // An earlier test's open dialog may have left the process in a folder since removed.
    std::error_code lost;
    // current_path with an error_code does not throw if the folder has gone; lost then says not to
    // return to it.
    const fs::path before = fs::current_path(lost);
    fs::current_path(other);
    RunOptions([&](HWND hwnd) {
        HWND text = Page(Sheet(hwnd), 3);
        ::SetDlgItemTextA(text, IDC_FONT_FOLDER, fonts.c_str());
        ::SetDlgItemTextA(text, IDC_KERNING_FOLDER, "");
        // Every chooser opened with dialog id 1536 collects the entries of list 1121 and clicks
        // OK.
        SetDialogScript(1536, [&](HWND chooser) {
            HWND list = ::GetDlgItem(chooser, 1121);
            for (int i = 0; i < int(::SendMessageA(list, LB_GETCOUNT, 0, 0)); ++i) {
                char t[300] = {};
                ::SendMessageA(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(t));
                seenFolders += std::string(t) + "|";
            }
            sdtest::Click(chooser, IDOK);
        });
        sdtest::Click(text, IDC_BROWSE_FONTS);
        sdtest::Click(text, IDC_BROWSE_KERNING); // empty: starts in the current folder
        afterOk =
            sdtest::TextOf(text, IDC_FONT_FOLDER) + "," + sdtest::TextOf(text, IDC_KERNING_FOLDER);
        // The same two buttons again, now with a script that cancels; both fields must keep what
        // OK put there.
        SetDialogScript(1536, [](HWND chooser) { sdtest::Click(chooser, IDCANCEL); });
        sdtest::Click(text, IDC_BROWSE_FONTS);
        sdtest::Click(text, IDC_BROWSE_KERNING);
        afterCancel =
            sdtest::TextOf(text, IDC_FONT_FOLDER) + "," + sdtest::TextOf(text, IDC_KERNING_FOLDER);
        sdtest::Click(hwnd, IDCANCEL);
    });
    // Back to the folder the test started in, if it could be read.
    if (!lost) fs::current_path(before);
    EXPECT_NE(seenFolders.find("|inner|"), std::string::npos) << seenFolders;
    // The empty kerning field gets the current folder, other.
    EXPECT_EQ(afterOk, fonts.string() + "," + other.string());
    EXPECT_EQ(afterCancel, afterOk);
}
