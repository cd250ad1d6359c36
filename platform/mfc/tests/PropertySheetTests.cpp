// Property sheets: page changes, validation of every page on OK, the buttons.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogTemplateBuilder.h"
#include "mfc/afx.h"
#include "testing/DialogDriver.h"
#include "testing/InputDriver.h"
#include "testing/PlatformTest.h"

namespace {

// Builds a page template holding one edit control with the given id. Every builder is kept in a
// static vector for the rest of the run, because a page keeps only a pointer to the template
// through m_lpDialogTemplate, and the unique_ptr keeps each builder at the same address as the
// vector grows. Each call adds a builder, and none is ever removed.
const DialogTemplateBuilder& pageTemplate(WORD editId, const char* caption) {
    static std::vector<std::unique_ptr<DialogTemplateBuilder>> kept;
    auto b = std::make_unique<DialogTemplateBuilder>(WS_CHILD | DS_CONTROL, 150, 80, caption);
    b->control("Edit", "", editId, WS_TABSTOP | WS_BORDER, 10, 10, 60, 12);
    kept.push_back(std::move(b));
    return *kept.back();
}

class LayerPage : public CPropertyPage {
public:
    // The page is built from the in-memory template rather than from a resource id, so the
    // constructor is given 0.
    LayerPage() : CPropertyPage(0U) { m_lpDialogTemplate = pageTemplate(201, "Layer").get(); }
    int m_layer = 1;
    // m_applied counts the OnApply calls, which shows which pages OK or Apply went through.
    int m_applied = 0;
    BOOL OnApply() override {
        ++m_applied;
        return CPropertyPage::OnApply();
    }

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Text(pDX, 201, m_layer);
        // A value outside 1 to 10 fails the exchange and raises a message box, so each test queues
        // an answer before it triggers one.
        DDV_MinMaxInt(pDX, m_layer, 1, 10);
    }
};

class NamePage : public CPropertyPage {
public:
    NamePage() : CPropertyPage(0U) { m_lpDialogTemplate = pageTemplate(301, "Name").get(); }
    CString m_name = "none";
    int m_applied = 0;
    // OnQueryCancel returns this flag, and FALSE keeps the sheet open when Cancel is clicked.
    BOOL m_cancelAllowed = TRUE;
    BOOL OnApply() override {
        ++m_applied;
        return CPropertyPage::OnApply();
    }
    BOOL OnQueryCancel() override { return m_cancelAllowed; }

protected:
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, 301, m_name); }
};

class OptionsSheet : public CPropertySheet {
    // The scripts below are registered under this class name.
    DECLARE_DYNAMIC(OptionsSheet)
public:
    OptionsSheet() : CPropertySheet("Options") {
        // The order of AddPage gives the indexes: layer at 0 and name at 1.
        AddPage(&m_layerPage);
        AddPage(&m_namePage);
    }
    LayerPage m_layerPage;
    NamePage m_namePage;
};

IMPLEMENT_DYNAMIC(OptionsSheet, CPropertySheet)

class PropertySheetTest : public PlatformTest {};

// This reads the control's own WS_VISIBLE style, so it does not depend on whether the parent is
// showing; a missing control counts as hidden.
bool visible(HWND dialog, int id) {
    HWND item = ::GetDlgItem(dialog, id);
    return item != nullptr && (::GetWindowLongA(item, GWL_STYLE) & WS_VISIBLE) != 0;
}

} // namespace

TEST_F(PropertySheetTest, RefusingPageBlocksTheChangeAndOK) {
    OptionsSheet sheet;
    SetDialogScriptForClass("OptionsSheet", [&](HWND hwnd) {
        // The sheet's window is already tied to the sheet object while the script runs.
        ASSERT_EQ(CWnd::FromHandlePermanent(hwnd), &sheet);
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        EXPECT_EQ(sheet.m_namePage.m_hWnd, nullptr) << "pages are made when first shown";
        HWND layer = sheet.m_layerPage.m_hWnd;
        EXPECT_EQ(sdtest::TextOf(layer, 201), "1");
        EXPECT_TRUE(visible(hwnd, IDOK));
        EXPECT_TRUE(visible(hwnd, IDCANCEL));
        EXPECT_TRUE(visible(hwnd, ID_APPLY_NOW));
        // Apply starts greyed because no page has been marked modified yet.
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hwnd, ID_APPLY_NOW)));
        EXPECT_FALSE(visible(hwnd, IDHELP));

        // 20 is outside 1 to 10, so leaving the page fails its validation; the queued IDOK closes
        // the range message.
        sdtest::Type(layer, 201, "20");
        PushMessageBoxAnswer(IDOK);
        EXPECT_FALSE(sheet.SetActivePage(1));
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        // After the refusal, the focus goes back to the field that failed.
        EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), 201);

        PushMessageBoxAnswer(IDOK);
        // OK validates the page shown, fails in the same way, and applies nothing.
        sdtest::Click(hwnd, IDOK);
        EXPECT_TRUE(::IsWindowVisible(hwnd)) << "OK with a page refusing";
        EXPECT_EQ(sheet.m_layerPage.m_applied, 0);

        sdtest::Type(layer, 201, "7");
        // With 7 the change is allowed, and the name page is made only now.
        EXPECT_TRUE(sheet.SetActivePage(1));
        EXPECT_FALSE(::IsWindowVisible(layer));
        EXPECT_TRUE(::IsWindowVisible(sheet.m_namePage.m_hWnd));
        sdtest::Type(sheet.m_namePage.m_hWnd, 301, "Front");
        sdtest::Click(hwnd, IDOK);
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(sheet.m_layerPage.m_layer, 7);
    EXPECT_EQ(sheet.m_namePage.m_name, CString("Front"));
    // OK applies each page that was made, once each.
    EXPECT_EQ(sheet.m_layerPage.m_applied, 1);
    EXPECT_EQ(sheet.m_namePage.m_applied, 1);
    // One message came from the page change and one from OK.
    EXPECT_EQ(MessageBoxLog().size(), 2u);
    EXPECT_EQ(MessageBoxLog()[0].text, "Please enter a whole number from 1 to 10.");
}

TEST_F(PropertySheetTest, OkValidatesEveryPageMade) {
    OptionsSheet sheet;
    // OnApply of a page refuses through its data exchange.
    struct StrictLayerPage : LayerPage {
        // UpdateData(TRUE) runs the page's data exchange, so this OnApply fails whenever the field
        // is out of range.
        BOOL OnApply() override { return UpdateData(TRUE) && LayerPage::OnApply(); }
    };
    StrictLayerPage strict;
    // Removing index 0 leaves the name page first, and adding the strict page puts it second.
    sheet.RemovePage(0);
    sheet.AddPage(&strict);
    // Removing the name page and adding it back gives the order strict page, then name page.
    sheet.RemovePage(0);
    sheet.AddPage(&sheet.m_namePage);
    // Order is now: strict layer page, name page.
    ASSERT_EQ(sheet.GetPage(0), &strict);
    SetDialogScriptForClass("OptionsSheet", [&](HWND hwnd) {
        // Showing page 1 makes the strict page first, then hides it.
        sheet.SetActivePage(1);
        // The layer page, no longer shown, is made invalid behind the user's back: OK brings
        // it back to the front and the sheet stays.
        ::SetDlgItemTextA(strict.m_hWnd, 201, "0");
        PushMessageBoxAnswer(IDOK);
        sdtest::Click(hwnd, IDOK);
        EXPECT_TRUE(::IsWindowVisible(hwnd));
        // The sheet goes back to the page that refused.
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        sdtest::Type(strict.m_hWnd, 201, "4");
        sdtest::Click(hwnd, IDOK);
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(strict.m_layer, 4);
}

TEST_F(PropertySheetTest, AfterApplyIsClickedTheKeysStillWork) {
    OptionsSheet sheet;
    SetDialogScriptForClass("OptionsSheet", [&](HWND hwnd) {
        sdtest::Type(sheet.m_layerPage.m_hWnd, 201, "3");
        // SetModified enables Apply, which starts greyed.
        sheet.m_layerPage.SetModified();
        sdtest::Click(hwnd, ID_APPLY_NOW);
        EXPECT_EQ(sheet.m_layerPage.m_applied, 1);
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hwnd, ID_APPLY_NOW)));
        // The focus moves from the now greyed Apply to OK, so the Escape below still reaches the
        // sheet and cancels it.
        EXPECT_EQ(::GetFocus(), ::GetDlgItem(hwnd, IDOK)) << "the focus left the greyed Apply";
        sdtest::PressKey(hwnd, VK_ESCAPE);
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
}

TEST_F(PropertySheetTest, ApplyCancelAndHiddenButtons) {
    OptionsSheet sheet;
    // PSH_HASHELP makes the sheet show a Help button.
    sheet.m_psh.dwFlags |= PSH_HASHELP;
    SetDialogScriptForClass("OptionsSheet", [&](HWND hwnd) {
        EXPECT_TRUE(visible(hwnd, IDHELP));
        // Hidden after creation, the button no longer counts as visible.
        sheet.GetDlgItem(IDHELP)->ShowWindow(SW_HIDE);
        EXPECT_FALSE(visible(hwnd, IDHELP));
        sdtest::Type(sheet.m_layerPage.m_hWnd, 201, "3");
        sheet.m_layerPage.SetModified();
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(hwnd, ID_APPLY_NOW)));
        // PressButton applies the pages as a click on Apply would, greying the button again.
        EXPECT_TRUE(sheet.PressButton(PSBTN_APPLYNOW));
        EXPECT_EQ(sheet.m_layerPage.m_layer, 3);
        EXPECT_EQ(sheet.m_layerPage.m_applied, 1);
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hwnd, ID_APPLY_NOW)));
        EXPECT_TRUE(::IsWindowVisible(hwnd));

        sheet.SetActivePage(1);
        // The refusal only matters when Cancel is clicked.
        sheet.m_namePage.m_cancelAllowed = FALSE;
        sdtest::Click(hwnd, IDCANCEL);
        EXPECT_TRUE(::IsWindowVisible(hwnd)) << "the page refused the cancel";
        sheet.m_namePage.m_cancelAllowed = TRUE;
        sdtest::Click(hwnd, IDCANCEL);
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);

    OptionsSheet plain;
    // PSH_NOAPPLYNOW leaves out the Apply button.
    plain.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    SetDialogScriptForClass("OptionsSheet", [&](HWND hwnd) {
        EXPECT_FALSE(visible(hwnd, ID_APPLY_NOW));
        // With no Help button, PressButton returns FALSE.
        EXPECT_FALSE(plain.PressButton(PSBTN_HELP)) << "no help button to press";
        sdtest::PressKey(hwnd, VK_ESCAPE);
    });
    EXPECT_EQ(plain.DoModal(), IDCANCEL);
}

TEST_F(PropertySheetTest, ModelessSheet) {
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPED, 0, 0, 600, 400, nullptr,
                               nullptr));
    OptionsSheet sheet;
    // A page chosen before Create is the one the sheet opens on.
    sheet.SetActivePage(1);
    ASSERT_TRUE(sheet.Create(&owner));
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_TRUE(sheet.IsWindowVisible());
    // A modeless sheet leaves its owner enabled.
    EXPECT_TRUE(owner.IsWindowEnabled());
    CRect page, ok;
    sheet.m_namePage.GetWindowRect(&page);
    sheet.GetDlgItem(IDOK)->GetWindowRect(&ok);
    // The buttons sit below the pages' rectangle.
    EXPECT_GE(ok.top, page.bottom) << "the buttons sit below the pages";
    ::SetDlgItemTextA(sheet.m_namePage.m_hWnd, 301, "Side");
    // PSBTN_OK takes the field into m_name and hides the sheet without destroying it.
    EXPECT_TRUE(sheet.PressButton(PSBTN_OK));
    EXPECT_EQ(sheet.m_namePage.m_name, CString("Side"));
    EXPECT_FALSE(sheet.IsWindowVisible());
    EXPECT_TRUE(sheet.DestroyWindow());
    // Destroying the sheet clears the handles of the pages it made.
    EXPECT_EQ(sheet.m_namePage.m_hWnd, nullptr);
}

// Tab walks the fields of the page shown, then the sheet's own controls, and comes back into
// the page; Shift+Tab walks back. A page's template is DS_CONTROL, as every page's is. The
// focus of a drop-down combo box lies in the box's field, and the walk goes on from the box.
TEST_F(PropertySheetTest, TabWalksThePageAndTheSheet) {
    // The template is static and built once, so the controls are never added to it twice, and it
    // outlives the page that points at it.
    static bool built = false;
    static DialogTemplateBuilder page(WS_CHILD | DS_CONTROL, 150, 80, "Fields");
    if (!built) {
        // The labels have id 0xFFFF, and their & letters serve the Alt keys below. Tab order
        // follows the order in the template, not the ids: Name 401, then Unit 403, then Port 402.
        page.control("Static", "&Name:", 0xFFFF, 0, 10, 10, 40, 9)
            .control("Edit", "", 401, WS_TABSTOP | WS_BORDER, 50, 10, 60, 12)
            .control("Static", "&Unit:", 0xFFFF, 0, 10, 30, 40, 9)
            .control("ComboBox", "", 403, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 50, 30, 60, 60)
            .control("Static", "&Port:", 0xFFFF, 0, 10, 50, 40, 9)
            .control("Edit", "", 402, WS_TABSTOP | WS_BORDER, 50, 50, 60, 12);
        built = true;
    }
    class Sheet : public CPropertySheet {
    public:
        Sheet() : CPropertySheet("Fields") {
            m_page.m_lpDialogTemplate = page.get();
            AddPage(&m_page);
        }
        CPropertyPage m_page{0U};
    };
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPED, 0, 0, 600, 400, nullptr,
                               nullptr));
    Sheet sheet;
    ASSERT_TRUE(sheet.Create(&owner));
    HWND name = ::GetDlgItem(sheet.m_page.m_hWnd, 401), port = ::GetDlgItem(sheet.m_page.m_hWnd, 402);
    // The combo box's focus lies in its edit child, found by SD_COMBO_EDIT_ID inside the box.
    HWND unit = ::GetDlgItem(::GetDlgItem(sheet.m_page.m_hWnd, 403), SD_COMBO_EDIT_ID);
    ASSERT_NE(unit, nullptr);
    ::SetFocus(name);
    sdtest::PressKey(VK_TAB);
    EXPECT_EQ(::GetFocus(), unit);
    sdtest::PressKey(VK_TAB);
    EXPECT_EQ(::GetFocus(), port);
    // Shift stays down for both presses, which walk back from Port to Unit and then to Name.
    sdtest::KeyDown(VK_SHIFT);
    sdtest::PressKey(VK_TAB);
    EXPECT_EQ(::GetFocus(), unit);
    sdtest::PressKey(VK_TAB);
    sdtest::KeyUp(VK_SHIFT);
    EXPECT_EQ(::GetFocus(), name);
    // Past the page's last field: the sheet's controls, and round into the page again.
    sdtest::PressKey(VK_TAB);
    sdtest::PressKey(VK_TAB);
    sdtest::PressKey(VK_TAB);
    // From Name, three Tabs pass Unit and Port, and the third leaves the page for one of the
    // sheet's own controls.
    EXPECT_FALSE(::IsChild(sheet.m_page.m_hWnd, ::GetFocus()));
    EXPECT_TRUE(::IsChild(sheet.m_hWnd, ::GetFocus()));
    // The walk is capped at 8 presses, so a focus that never comes back ends the loop and the
    // expectation fails.
    for (int i = 0; i < 8 && ::GetFocus() != name; ++i)
        sdtest::PressKey(VK_TAB);
    EXPECT_EQ(::GetFocus(), name);
    // A label's letter takes the focus to its field.
    sdtest::KeyDown(VK_MENU);
    // Alt+P goes to the field after the "&Port:" label, 402.
    sdtest::PressKey('P');
    sdtest::KeyUp(VK_MENU);
    EXPECT_EQ(::GetFocus(), port);
    EXPECT_TRUE(sheet.DestroyWindow());
}

TEST_F(PropertySheetTest, ControlKeysTurnThePages) {
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPED, 0, 0, 600, 400, nullptr,
                               nullptr));
    OptionsSheet sheet;
    ASSERT_TRUE(sheet.Create(&owner));
    ::SetFocus(::GetDlgItem(sheet.m_layerPage.m_hWnd, 201));
    // With two pages, Ctrl+Tab moves forward and wraps from 1 to 0, Ctrl+Shift+Tab moves back and
    // wraps from 0 to 1, and Ctrl+PageUp and Ctrl+PageDown move back and forward.
    const struct {
        int key;
        bool shift;
        int page;
    } steps[] = {{VK_TAB, false, 1}, {VK_TAB, false, 0}, {VK_TAB, true, 1},
                 {VK_PRIOR, false, 0}, {VK_NEXT, false, 1}};
    for (const auto& step : steps) {
        sdtest::KeyDown(VK_CONTROL);
        if (step.shift) sdtest::KeyDown(VK_SHIFT);
        sdtest::PressKey(step.key);
        if (step.shift) sdtest::KeyUp(VK_SHIFT);
        sdtest::KeyUp(VK_CONTROL);
        EXPECT_EQ(sheet.GetActiveIndex(), step.page) << step.key << " " << step.shift;
        // The keys stay with the page shown.
        EXPECT_TRUE(::IsChild(sheet.GetActivePage()->m_hWnd, ::GetFocus()));
    }
    // A page refusing to be left keeps the keys from turning it.
    sheet.SetActivePage(0);
    // 20 is out of range, so the page refuses to be left.
    sdtest::Type(sheet.m_layerPage.m_hWnd, 201, "20");
    PushMessageBoxAnswer(IDOK);
    sdtest::KeyDown(VK_CONTROL);
    sdtest::PressKey(VK_TAB);
    sdtest::KeyUp(VK_CONTROL);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_TRUE(sheet.DestroyWindow());
}

TEST_F(PropertySheetTest, ClickingATabShowsItsPage) {
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPED, 0, 0, 600, 400, nullptr,
                               nullptr));
    OptionsSheet sheet;
    ASSERT_TRUE(sheet.Create(&owner));
    HWND tabs = ::GetDlgItem(sheet.m_hWnd, 0x3020);
    ASSERT_NE(tabs, nullptr);
    CRect row, page;
    ::GetWindowRect(tabs, &row);
    sheet.m_layerPage.GetWindowRect(&page);
    // The pages start right where the tab row ends.
    EXPECT_EQ(page.top, row.bottom) << "the pages sit below the tabs";
    // A tab shows its page's caption before the page is made.
    EXPECT_EQ(sheet.m_namePage.m_hWnd, nullptr);
    EXPECT_EQ(sheet.m_namePage.m_strCaption, CString("Name"));
    // "Layer" is the first tab: a click well to its right lands on "Name".
    SIZE text{};
    HDC dc = ::GetDC(tabs);
    ::SelectObject(dc, HGDIOBJ(sheet.SendMessage(WM_GETFONT)));
    ::GetTextExtentPoint32A(dc, "Layer", 5, &text);
    ::ReleaseDC(tabs, dc);
    // The x of the click is the width of "Layer" in the sheet's font plus 2, 12 and 8; with a text
    // width of 30 that gives 52, taken to be past the end of the first tab.
    const int nameX = 2 + int(text.cx) + 12 + 8;
    sdtest::Click(tabs, nameX, 10);
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_TRUE(::IsWindowVisible(sheet.m_namePage.m_hWnd));
    // x = 6 falls within the first tab.
    sdtest::Click(tabs, 6, 10);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    // A page refusing to be left keeps its tab.
    sdtest::Type(sheet.m_layerPage.m_hWnd, 201, "20");
    PushMessageBoxAnswer(IDOK);
    // The layer page refuses to be left, so the click on Name changes nothing.
    sdtest::Click(tabs, nameX, 10);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    // Clicks beside the tabs do nothing.
    sdtest::Type(sheet.m_layerPage.m_hWnd, 201, "3");
    // The value is valid again, so only the click's place, 3 pixels in from the row's right end
    // and past the last tab, keeps the page from changing.
    sdtest::Click(tabs, row.Width() - 3, 10);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_TRUE(sheet.DestroyWindow());
}
