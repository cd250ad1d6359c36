// The picture combo box and the shared half-tone palette.

#include <gtest/gtest.h>

#include <mfc/CGdiObject.h>
#include <mfc/afx.h>
#include <win32/GdiTesting.h>
#include <win32/module.h>

#include "data/ui-test-ids.h"
#include "support/CBmpComboBox.h"
#include "support/HalftonePalette.h"
#include "testing/DibCanvas.h"
#include "testing/PlatformTest.h"

namespace {

// Counts the selection changes its combo box reports.
class ComboParent : public CWnd {
public:
    // Tests the picture combo box, which draws each entry as a picture chosen by index from a
    // bitmap strip followed by its text, and tests the counted half-tone palette. Each test
    // creates the combo as child 500 of ComboParent. It then calls MeasureItem and DrawItem
    // directly with structures built by Item and reads the drawn pixels back from a DibCanvas.
    // Resources come from the module named by SHELLUI_TEST_RES, which is the framework's resource
    // handle for the length of each test. selChanges counts only CBN_SELCHANGE notices from
    // control 500.
    int selChanges = 0;
    BOOL Make() {
        return CreateEx(0, nullptr, "parent", WS_OVERLAPPED, 0, 0, 300, 200, nullptr, nullptr);
    }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        // The control ID sits in the low word of wParam and the notification code in the high
        // word; other commands pass on to CWnd unchanged.
        if (LOWORD(DWORD(wParam)) == 500 && HIWORD(DWORD(wParam)) == CBN_SELCHANGE) ++selChanges;
        return CWnd::OnCommand(wParam, lParam);
    }
};

class BmpComboBoxTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        module = ::LoadLibraryA(SHELLUI_TEST_RES);
        ASSERT_NE(module, nullptr);
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(module);
        ASSERT_TRUE(parent.Make());
    }
    void TearDown() override {
        if (parent.m_hWnd) parent.DestroyWindow();
        AfxSetResourceHandle(previous);
        if (module) ::FreeLibrary(module);
        PlatformTest::TearDown();
    }
    // Builds the draw request the system would send for one entry. An index of -1 stands for no
    // entry and gets item data 0 instead of a lookup.
    DRAWITEMSTRUCT Item(CBmpComboBox& combo, int index, UINT state, HDC dc, RECT r) {
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_COMBOBOX;
        dis.CtlID = 500;
        dis.itemID = UINT(index);
        dis.itemState = state;
        dis.hwndItem = combo.m_hWnd;
        dis.hDC = dc;
        dis.rcItem = r;
        dis.itemData = index >= 0 ? combo.GetItemData(index) : 0;
        return dis;
    }
    HMODULE module = nullptr;
    HINSTANCE previous = nullptr;
    ComboParent parent;
};

TEST_F(BmpComboBoxTest, EntriesShowTheirPictureFromTheStripThenTheText) {
    CBmpComboBox combo(IDB_STRIP);
    ASSERT_TRUE(combo.Create(CBS_DROPDOWNLIST | WS_CHILD, CRect(0, 0, 200, 120), &parent, 500));
    // The style is made owner-drawn with strings whatever the caller asked.
    const LONG style = ::GetWindowLongA(combo.m_hWnd, GWL_STYLE);
    EXPECT_TRUE(style & CBS_OWNERDRAWFIXED);
    EXPECT_TRUE(style & CBS_HASSTRINGS);
    // AddItem returns the new entry's index, and its second argument picks the picture in the
    // strip; AddString adds an entry with no picture.
    EXPECT_EQ(combo.AddItem("Outline", 0), 0);
    EXPECT_EQ(combo.AddItem("Native", 2), 1);
    combo.AddString("plain");

    CString text;
    combo.GetItemText(1, text);
    EXPECT_STREQ(LPCSTR(text), "Native");
    combo.GetItemText(2, text);
    EXPECT_STREQ(LPCSTR(text), "plain");
    // An index of -1 gives an empty string rather than failing.
    combo.GetItemText(-1, text);
    EXPECT_STREQ(LPCSTR(text), "");

    MEASUREITEMSTRUCT mis{};
    combo.MeasureItem(&mis);
    // The measured width matches the 200-pixel control, and each entry is 15 pixels high.
    EXPECT_EQ(mis.itemWidth, 200u);
    EXPECT_EQ(mis.itemHeight, 15u);

    DibCanvas canvas(120, 40);
    canvas.Clear(RGB(255, 255, 255));
    ::SetBkColor(canvas.dc.m_hDC, RGB(255, 255, 255));
    // Entry 1 (picture 2, blue) in a box at (4, 10).
    DRAWITEMSTRUCT dis = Item(combo, 1, 0, canvas.dc.m_hDC, RECT{4, 10, 104, 25});
    combo.DrawItem(&dis);
    SdGdiImage image = canvas.Read();
    // The picture's top-left pixel lands on the box's top-left corner. The pixel 14 right and 14
    // down is still picture, so the picture covers at least 15 by 15 from there.
    EXPECT_EQ(image.at(4, 10), RGB(0, 0, 255));
    EXPECT_EQ(image.at(4 + 14, 10 + 14), RGB(0, 0, 255));
    // The picture's white column keeps the background; nothing is drawn above or left of it.
    EXPECT_EQ(image.at(4 + 15, 12), RGB(255, 255, 255));
    EXPECT_EQ(image.at(3, 12), RGB(255, 255, 255));
    EXPECT_EQ(image.at(10, 9), RGB(255, 255, 255));
    // Text only from 22 pixels right of the edge.
    auto inked = [&](int x0, int x1) {
        for (int y = 10; y < 25; ++y)
            for (int x = x0; x < x1; ++x)
                if (image.at(x, y) != RGB(255, 255, 255)) return true;
        return false;
    };
    // Columns 20 to 25, which are box offsets 16 to 21, carry no ink: this is the gap between the
    // picture and the text.
    EXPECT_FALSE(inked(4 + 16, 4 + 22));
    EXPECT_TRUE(inked(4 + 22, 104));

    // An entry without a picture: only its text.
    canvas.Clear(RGB(255, 255, 255));
    dis = Item(combo, 2, 0, canvas.dc.m_hDC, RECT{4, 10, 104, 25});
    combo.DrawItem(&dis);
    image = canvas.Read();
    EXPECT_FALSE(inked(4, 4 + 22));
    EXPECT_TRUE(inked(4 + 22, 104));

    // Selected: the highlight colour fills the entry.
    dis = Item(combo, 0, ODS_SELECTED, canvas.dc.m_hDC, RECT{4, 10, 104, 25});
    combo.DrawItem(&dis);
    image = canvas.Read();
    // x 100 lies right of any text, so the highlight there shows the fill spans the whole entry
    // width.
    EXPECT_EQ(image.at(100, 11), ::GetSysColor(COLOR_HIGHLIGHT));
}

TEST_F(BmpComboBoxTest, TheParentFollowsTheHighlightOncePerNewEntry) {
    CBmpComboBox combo(IDB_STRIP);
    ASSERT_TRUE(combo.Create(CBS_DROPDOWNLIST | WS_CHILD, CRect(0, 0, 200, 120), &parent, 500));
    for (const char* name : {"a", "b", "c"})
        combo.AddItem(name, 1);
    DibCanvas canvas(120, 20);
    // Each step draws one entry and gives the count the parent should reach afterwards. A notice
    // goes out only when an entry is drawn selected and differs from the last one reported.
    // Repeating entry 1 or drawing entry 2 unselected therefore adds nothing.
    const struct {
        int index;
        UINT state;
        int changes;
    } steps[] = {
        {0, ODS_SELECTED, 0}, // the remembered entry at the start
        {1, ODS_SELECTED, 1},
        {1, ODS_SELECTED, 1},
        {2, 0, 1},
        {2, ODS_SELECTED, 2},
        {0, ODS_SELECTED | ODS_FOCUS, 3},
    };
    for (const auto& s : steps) {
        DRAWITEMSTRUCT dis = Item(combo, s.index, s.state, canvas.dc.m_hDC, RECT{0, 0, 100, 15});
        combo.DrawItem(&dis);
        EXPECT_EQ(parent.selChanges, s.changes) << "entry " << s.index;
    }
}

TEST_F(BmpComboBoxTest, WithoutItsStripEntriesStillDrawTheirText) {
    // The strip ID names no bitmap, so there are no pictures and only text may appear.
    CBmpComboBox combo(9999); // no such bitmap
    ASSERT_TRUE(combo.Create(CBS_DROPDOWNLIST | WS_CHILD, CRect(0, 0, 200, 120), &parent, 500));
    combo.AddItem("only text", 3);
    DibCanvas canvas(120, 20);
    canvas.Clear(RGB(255, 255, 255));
    ::SetBkColor(canvas.dc.m_hDC, RGB(255, 255, 255));
    DRAWITEMSTRUCT dis = Item(combo, 0, 0, canvas.dc.m_hDC, RECT{0, 0, 100, 15});
    combo.DrawItem(&dis);
    const SdGdiImage image = canvas.Read();
    // (2, 2) is where a picture would be drawn; here it keeps the white background.
    EXPECT_EQ(image.at(2, 2), RGB(255, 255, 255));
    // Destroying the window drops the records; the list text stays readable until then.
    combo.DestroyWindow();
}

TEST(HalftonePalette, CountedAcquireAndRelease) {
    // The palette starts absent. Each acquire adds a reference, and the same palette is shared
    // until the last release removes it.
    ASSERT_EQ(GetAppPalette(), nullptr);
    ASSERT_TRUE(AcquireHalftonePalette());
    CPalette* palette = GetAppPalette();
    ASSERT_NE(palette, nullptr);
    // The palette has 256 entries.
    EXPECT_EQ(palette->GetEntryCount(), 256);
    ASSERT_TRUE(AcquireHalftonePalette());
    EXPECT_EQ(GetAppPalette(), palette);
    ReleaseHalftonePalette();
    EXPECT_EQ(GetAppPalette(), palette);
    ReleaseHalftonePalette();
    EXPECT_EQ(GetAppPalette(), nullptr);
    // A release too many changes nothing; the next acquire makes a new palette.
    ReleaseHalftonePalette();
    ASSERT_TRUE(AcquireHalftonePalette());
    EXPECT_NE(GetAppPalette(), nullptr);
    ReleaseHalftonePalette();
    EXPECT_EQ(GetAppPalette(), nullptr);
}

} // namespace
