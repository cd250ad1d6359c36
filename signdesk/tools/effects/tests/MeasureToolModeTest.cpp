// The measuring tool in the program's view: the box typed, dragged out, reshaped by a corner
// and restored by a click, the status text, and the view's marked box around the tool.
#include "effects/MeasureToolMode.h"
#include "StripeToolsFixture.h"

namespace {

class MeasureToolModeTest : public StripeToolsTest {
protected:
    MeasureToolMode* Tool() const { return dynamic_cast<MeasureToolMode*>(view->mode); }
    CFilterEdit& Field(UINT id) { return Tool()->fields[id - MeasureIds::FieldLeft]; }
    void Start() {
        Command(SignViewIds::MeasureTool);
        ASSERT_NE(nullptr, Tool());
    }
    // Left, bottom, width and height typed; the last field left.
    void TypeBox(const char* left, const char* bottom, const char* width, const char* height) {
        Field(MeasureIds::FieldLeft).SetWindowText(left);
        Field(MeasureIds::FieldBottom).SetWindowText(bottom);
        Field(MeasureIds::FieldWidth).SetWindowText(width);
        Type(Field(MeasureIds::FieldHeight), height);
    }
    void ExpectBox(const floatBBox& want, float tol) {
        const floatBBox& got = view->markedBox;
        EXPECT_NEAR(want.left, got.left, tol);
        EXPECT_NEAR(want.bottom, got.bottom, tol);
        EXPECT_NEAR(want.right, got.right, tol);
        EXPECT_NEAR(want.top, got.top, tol);
    }
};

} // namespace

TEST_F(MeasureToolModeTest, ATypedBoxIsMeasuredInTheCurrentUnit) {
    view->markedBoxShown = 0;
    Start();
    // The command showed the view's box first; the tool draws it while it is current.
    EXPECT_EQ(0, view->markedBoxShown);
    EXPECT_TRUE(Tool()->FeedbackShown());
    EXPECT_EQ(0, Update(SignViewIds::MarkedBox).enabled);
    EXPECT_EQ(1, Update(SignViewIds::MeasureTool).checked);
    CToolBar* bar = view->GetModeToolBar();
    ASSERT_NE(nullptr, bar);
    EXPECT_EQ(0, bar->CommandToIndex(MeasureIds::Back));
    TypeBox("10", "20", "30", "40");
    EXPECT_EQ("dX=30 dY=40 D=50 mm", Status());
    ExpectBox(floatBBox(10, 20, 40, 60), 0);
    // A typed width resizes from the left edge; a negative one spans to the other side.
    Type(Field(MeasureIds::FieldWidth), "50");
    ExpectBox(floatBBox(10, 20, 60, 60), 0);
    Type(Field(MeasureIds::FieldWidth), "-5");
    ExpectBox(floatBBox(5, 20, 10, 60), 0);
    EXPECT_EQ("5", Text(Field(MeasureIds::FieldWidth)));
    EXPECT_EQ("5", Text(Field(MeasureIds::FieldLeft)));
    // Unreadable or out of range: a beep, the box as it was.
    for (const char* text : {"abc", "", "1e9"}) {
        SCOPED_TRACE(text);
        SdResetBeeps();
        Type(Field(MeasureIds::FieldHeight), text);
        EXPECT_EQ(1, SdBeepCount());
        ExpectBox(floatBBox(5, 20, 10, 60), 0);
        EXPECT_EQ("40", Text(Field(MeasureIds::FieldHeight)));
    }
    // Leaving the tool hands the box back to the view's repaint.
    Command(SelectToolIds::Select);
    EXPECT_EQ(1, view->markedBoxShown);
    ExpectBox(floatBBox(5, 20, 10, 60), 0);
}

TEST_F(MeasureToolModeTest, DragsMakeMoveAndReshapeTheBox) {
    Start();
    const float tol = 2 * Pixel();
    // A new box from the press to the release, whichever way it was dragged.
    Drag({100, 80}, {40, 20});
    ExpectBox(floatBBox(40, 20, 100, 80), tol);
    // Corner 1 (right, top) dragged past its opposite corner: spanned from that corner.
    Drag({100, 80}, {20, 10});
    ExpectBox(floatBBox(20, 10, 40, 20), tol);
    // An edge moves the whole box.
    const floatBBox b = view->markedBox;
    Drag({30, b.top}, {50, b.top + 10});
    ExpectBox(floatBBox(b.left + 20, b.bottom + 10, b.right + 20, b.top + 10), tol);
    // A click (no movement) leaves the box as it was, wherever it lands.
    const floatBBox kept = view->markedBox;
    ClickAt({200, 200});
    ExpectBox(kept, 0);
    const CPoint c = At(150, 150);
    sdtest::Drag(view->m_hWnd, c, CPoint(c.x + 2, c.y + 2));
    ExpectBox(kept, 0);
    // The status tells the box as it is.
    char want[96];
    std::snprintf(want, sizeof want, "dX=%g dY=%g", double(kept.right - kept.left),
                  double(kept.top - kept.bottom));
    EXPECT_EQ(0u, Status().find(want));
    // The bar's button goes back to the selection tool.
    Command(MeasureIds::Back);
    EXPECT_EQ(RUNTIME_CLASS(SelectMode), view->mode->GetRuntimeClass());
}

TEST_F(MeasureToolModeTest, EnterInAFieldReadsItAndGivesTheViewTheFocus) {
    Start();
    TypeBox("10", "20", "30", "40");
    // Enter without the focus in the field: read at once.
    Field(MeasureIds::FieldWidth).SetWindowText("25");
    Command(MeasureIds::FieldWidth);
    ExpectBox(floatBBox(10, 20, 35, 60), 0);
    // Enter in the field: the view takes the focus and the field is read as it loses it.
    CFilterEdit& height = Field(MeasureIds::FieldHeight);
    height.SetFocus();
    sdtest::PumpInput();
    height.SetWindowText("15");
    Command(MeasureIds::FieldHeight);
    EXPECT_EQ(view->m_hWnd, ::GetFocus());
    ExpectBox(floatBBox(10, 20, 35, 35), 0);
}
