// The layer dialog on the program's template: its list, checks and redraws.

#include <doc/CLayerDialog.h>
#include <doc/DocResourceIds.h>
#include <testing/DialogDriver.h>
#include <testing/InputDriver.h>
#include <win32/module.h>

#include "SignDocTestSupport.h"

namespace {

// Records the boxes a view would redraw.
class RedrawDoc : public CSignDoc {
public:
    // Keeps a copy of every non-null box and then calls the base method, so the document still
    // does its own work. Null boxes are not recorded.
    void InvalidateUndoBox(const floatBBox* pBox) override {
        if (pBox) boxes.push_back(*pBox);
        CSignDoc::InvalidateUndoBox(pBox);
    }
    std::vector<floatBBox> boxes;
};

class LayerDialogTest : public SignDocTest {
protected:
    void SetUp() override {
        SignDocTest::SetUp();
        module = ::LoadLibraryA(SIGNDESK_RES);
        ASSERT_NE(module, nullptr);
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(module);
    }
    void TearDown() override {
        if (dialog.m_hWnd) dialog.DestroyWindow();
        AfxSetResourceHandle(previous);
        if (module) ::FreeLibrary(module);
        SignDocTest::TearDown();
    }
    // Places a 10-unit black square at x on the given layer and adds it to the sheet. The layer
    // number is narrowed to char, so the tests stay within -127 to 127.
    CPathObj* On(int layer, float x) {
        CPathObj* obj = Square(x, 0, 10, RGB(0, 0, 0));
        obj->SetLayer(char(layer), 0);
        doc.m_sheet.Add(obj);
        return obj;
    }
    void Open() {
        // Layer counts must be current before the dialog fills its list, because layers without
        // objects are left out.
        doc.m_sheet.CountLayerObjects();
        ASSERT_TRUE(dialog.CreateFor(&doc, nullptr));
        dialog.ShowWindow(SW_SHOW);
        PumpMessages();
    }
    // Each entry's text followed by " [x]" when its box is checked and " [ ]" when it is not.
    std::vector<std::string> Entries() {
        std::vector<std::string> out;
        CCheckListBox& list = dialog.GetList();
        for (int i = 0; i < list.GetCount(); ++i) {
            CString text;
            list.GetText(i, text);
            out.push_back(std::string(LPCSTR(text)) + (list.GetCheck(i) ? " [x]" : " [ ]"));
        }
        return out;
    }
    // A click on the check box of entry i.
    void ClickBox(int i) {
        RECT item{};
        dialog.GetList().GetItemRect(i, &item);
        // 4 pixels in from the left edge falls on the check box, so the click toggles the check
        // without double-click handling.
        sdtest::Click(dialog.GetList().m_hWnd, item.left + 4, (item.top + item.bottom) / 2);
    }

    HMODULE module = nullptr;
    HINSTANCE previous = nullptr;
    RedrawDoc doc;
    CLayerDialog dialog;
};

TEST_F(LayerDialogTest, AnEmptyDocumentListsNothing) {
    Open();
    EXPECT_TRUE(dialog.IsOpen());
    EXPECT_TRUE(Entries().empty());
}

// Entries are sorted by layer number, from -127 up, and a layer used twice (-5) appears once.
// Hidden layer 3 shows unchecked.
TEST_F(LayerDialogTest, ListsTheLayersThatHoldObjectsInOrder) {
    CPathObj* three = On(3, 0);
    On(-5, 20);
    On(-127, 40);
    On(-5, 60);
    On(127, 80);
    doc.m_sheet.SetLayerVisible(3, FALSE);
    Open();
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Layer: -127 [x]", "Layer: -5 [x]",
                                                   "Layer: 3 [ ]", "Layer: 127 [x]"}));
    // A layer whose last object went is gone at the next fill.
    doc.m_sheet.RemoveAt(0);
    delete three;
    // The counts have to be refreshed before Fill, otherwise layer 3 would still be listed.
    doc.m_sheet.CountLayerObjects();
    dialog.Fill();
    EXPECT_EQ(Entries(),
              (std::vector<std::string>{"Layer: -127 [x]", "Layer: -5 [x]", "Layer: 127 [x]"}));
}

// The list reads -5, 0, 2, so entry 0 is layer -5.
TEST_F(LayerDialogTest, ApplyHidesAndRedrawsOnlyTheChangedLayer) {
    On(2, 0);
    CPathObj* a = On(-5, 20);
    On(0, 40);
    CPathObj* b = On(-5, 60);
    Open();
    ASSERT_EQ(Entries().size(), 3u);
    // Clicking the box changes only the box.
    ClickBox(0);
    EXPECT_EQ(Entries()[0], "Layer: -5 [ ]");
    EXPECT_TRUE(doc.m_sheet.IsLayerVisible(-5));
    EXPECT_TRUE(doc.boxes.empty());
    // Apply hides only layer -5 and asks for a redraw of each of its two objects, in sheet order:
    // a before b.
    ASSERT_TRUE(sdtest::Click(dialog.m_hWnd, IDC_LAYER_APPLY));
    EXPECT_FALSE(doc.m_sheet.IsLayerVisible(-5));
    EXPECT_TRUE(doc.m_sheet.IsLayerVisible(0));
    EXPECT_TRUE(doc.m_sheet.IsLayerVisible(2));
    ASSERT_EQ(doc.boxes.size(), 2u);
    EXPECT_EQ(doc.boxes[0].left, a->GetBBox()->left);
    EXPECT_EQ(doc.boxes[1].left, b->GetBBox()->left);
    // Applying again without a change redraws nothing.
    doc.boxes.clear();
    ASSERT_TRUE(sdtest::Click(dialog.m_hWnd, IDC_LAYER_APPLY));
    EXPECT_TRUE(doc.boxes.empty());
}

TEST_F(LayerDialogTest, ShowAllAndDoubleClickApplyAtOnce) {
    On(1, 0);
    On(4, 20);
    doc.m_sheet.SetLayerVisible(1, FALSE);
    doc.m_sheet.SetLayerVisible(4, FALSE);
    Open();
    // Show All applies at once: both layers become visible and both objects are redrawn without
    // pressing Apply.
    ASSERT_TRUE(sdtest::Click(dialog.m_hWnd, IDC_LAYER_SHOW_ALL));
    EXPECT_TRUE(doc.m_sheet.IsLayerVisible(1));
    EXPECT_TRUE(doc.m_sheet.IsLayerVisible(4));
    EXPECT_EQ(doc.boxes.size(), 2u);
    // A double click on the second entry toggles and applies it.
    RECT item{};
    dialog.GetList().GetItemRect(1, &item);
    // 40 pixels in lands past the check box on the text. The double click still toggles entry 1
    // (layer 4) and applies it straight away.
    sdtest::DoubleClick(dialog.GetList().m_hWnd, item.left + 40, (item.top + item.bottom) / 2);
    EXPECT_EQ(Entries()[1], "Layer: 4 [ ]");
    EXPECT_FALSE(doc.m_sheet.IsLayerVisible(4));
    EXPECT_TRUE(doc.m_sheet.IsLayerVisible(1));
    // Closing clears the open flag and keeps the placement.
    ::SendMessageA(dialog.m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(dialog.IsOpen());
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    char placement[256] = {};
    ::GetPrivateProfileStringA("LayerDisplay", "WindowPos", "", placement, sizeof placement,
                               app->m_pszProfileName);
    EXPECT_STRNE(placement, "");
}

} // namespace
