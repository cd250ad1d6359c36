// The node tool's options bar (its buttons, the radius and tolerance fields) and its cursors.
#include "NodeViewFixture.h"

#include <mfc/CToolBar.h>

namespace {

class NodeToolBarTest : public SignViewNodeTest {
protected:
    CToolBar& Bar() { return frame->toolOptionsBar; }
    HWND Field(UINT id) { return ::GetDlgItem(Bar().m_hWnd, int(id)); }
    std::string Text(UINT id) {
        char text[64] = {};
        ::GetWindowTextA(Field(id), text, sizeof text);
        return text;
    }
    // Types the text into the field and leaves it for the view.
    void Enter(UINT id, const char* text) {
        ::SetFocus(Field(id));
        ::SetWindowTextA(Field(id), text);
        view->SetFocus();
        sdtest::PumpInput();
    }
    HCURSOR Cursor(UINT id) { return ::LoadCursorA(program.resources, MAKEINTRESOURCEA(id)); }
};

TEST_F(NodeToolBarTest, TheBarHoldsTheSubModesAndTheTwoFieldsWithTheirValues) {
    ASSERT_EQ(18, Bar().GetCount());
    EXPECT_EQ(32842u, Bar().GetItemID(0));
    EXPECT_EQ(32837u, Bar().GetItemID(2));
    EXPECT_EQ(32892u, Bar().GetItemID(9));
    EXPECT_EQ(32843u, Bar().GetItemID(12));
    ASSERT_NE(nullptr, Field(NodeIds::RadiusField));
    ASSERT_NE(nullptr, Field(NodeIds::ToleranceField));
    EXPECT_EQ("5", Text(NodeIds::RadiusField));
    EXPECT_EQ("0.2", Text(NodeIds::ToleranceField));
    // Both labels show their pictures, within their bar items.
    for (UINT label : {NodeIds::RadiusLabel, NodeIds::ToleranceLabel}) {
        HWND h = Field(label);
        ASSERT_NE(nullptr, h);
        EXPECT_NE(0, ::SendMessageA(h, STM_GETIMAGE, IMAGE_BITMAP, 0)) << label;
    }
    CRect item, field;
    Bar().GetItemRect(15, &item);
    ::GetWindowRect(Field(NodeIds::RadiusField), &field);
    Bar().ScreenToClient(&field);
    EXPECT_EQ(item.left, field.left);
    EXPECT_EQ(item.right, field.right);

    // Another sub-mode builds them again; another tool takes them away.
    Command(32837);
    EXPECT_NE(nullptr, Field(NodeIds::RadiusField));
    EXPECT_EQ("5", Text(NodeIds::RadiusField));
    Command(SelectToolIds::Select);
    EXPECT_EQ(nullptr, Field(NodeIds::RadiusField));
    EXPECT_EQ(nullptr, Field(NodeIds::ToleranceField));
}

TEST_F(NodeToolBarTest, AFieldTakesAValueInRangeAndBeepsAtOneThatIsNot) {
    struct Case {
        UINT field;
        const char* text;
        float radius, tolerance;
        bool beeps;
    } cases[] = {
        {NodeIds::RadiusField, "12.5", 12.5f, 0.2f, false},
        {NodeIds::RadiusField, "0.005", 12.5f, 0.2f, true},
        {NodeIds::RadiusField, "20000", 12.5f, 0.2f, true},
        {NodeIds::RadiusField, "", 12.5f, 0.2f, true},
        {NodeIds::RadiusField, "12.505", 12.5f, 0.2f, false}, // within 0.01: no change
        {NodeIds::RadiusField, "10000", 10000.0f, 0.2f, false},
        {NodeIds::ToleranceField, "0.5", 10000.0f, 0.5f, false},
        {NodeIds::ToleranceField, "150", 10000.0f, 0.5f, true},
        {NodeIds::ToleranceField, "0.009", 10000.0f, 0.5f, true},
    };
    for (const Case& c : cases) {
        const int beeps = SdBeepCount();
        Enter(c.field, c.text);
        EXPECT_FLOAT_EQ(c.radius, Options().Node.CornerRadius) << c.text;
        EXPECT_FLOAT_EQ(c.tolerance, Options().Node.SmoothTolerance) << c.text;
        EXPECT_EQ(c.beeps ? 1 : 0, SdBeepCount() - beeps) << c.text;
    }
    // A refused value leaves the field showing the one kept.
    EXPECT_EQ("0.5", Text(NodeIds::ToleranceField));
    // The values outlive the tool.
    Command(SelectToolIds::Select);
    Command(NodeToolIds::NodeEdit);
    EXPECT_EQ("10000", Text(NodeIds::RadiusField));
}

TEST_F(NodeToolBarTest, TheCursorShowsWhatLiesUnderThePointer) {
    ClickAt(At(140, 20)); // the square, selected
    struct Case {
        floatPoint at;
        UINT cursor;
    } cases[] = {
        {{10, 130}, NodeCursors::None},    // nothing
        {{160, 20}, NodeCursors::Point},   // a node of the selected square
        {{140, 60}, NodeCursors::Outline}, // its outline
        {{140, 40}, NodeCursors::Inside},  // inside it, filled at detail 2
        {{60, 20}, NodeCursors::Point},    // a node of the unselected lines: the outline's end
        {{40, 20}, NodeCursors::Outline},
    };
    for (const Case& c : cases) {
        const CPoint p = At(c.at.x, c.at.y);
        sdtest::MouseMove(view->m_hWnd, p.x, p.y);
        sdtest::PumpInput();
        EXPECT_EQ(Cursor(c.cursor), view->cursor) << c.at.x << ", " << c.at.y;
        EXPECT_EQ(Cursor(c.cursor), ::GetCursor()) << c.at.x << ", " << c.at.y;
    }
}

} // namespace
