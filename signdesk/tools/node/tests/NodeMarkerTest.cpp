// The node markers leave the DC's brush as they found it: a marker drawn after any other, in
// the same DC, is filled exactly when asked.
#include <gtest/gtest.h>

#include <mfc/CGdiObject.h>
#include <mfc/CGdiSelection.h>
#include <testing/DibCanvas.h>

#include "node/NodeMarker.h"

namespace {

constexpr COLORREF White = RGB(255, 255, 255), Red = RGB(255, 0, 0);

struct Before {
    int kind;
    BOOL filled;
};

TEST(NodeMarkerTest, AMarkerIsFilledAsAskedWhateverWasDrawnBefore) {
    const Before cases[] = {{NodeMarkerOpenEnd, TRUE},    {NodeMarkerOpenEnd, FALSE},
                            {NodeMarkerCusp, FALSE},      {NodeMarkerSmooth, FALSE},
                            {NodeMarkerSymmetric, FALSE}, {NodeMarkerCusp, TRUE}};
    for (const Before& before : cases) {
        SCOPED_TRACE(testing::Message()
                     << "after kind " << before.kind << " filled " << before.filled);
        DibCanvas canvas(40, 20);
        canvas.Clear(White);
        CBrush brush;
        ASSERT_TRUE(brush.CreateSolidBrush(Red));
        CGdiSelection brushSelection(&canvas.dc, &brush);
        DrawNodeMarker(&canvas.dc, 8, 8, 3, before.filled, before.kind);
        DrawNodeMarker(&canvas.dc, 28, 8, 3, TRUE, NodeMarkerCusp);
        DrawNodeMarker(&canvas.dc, 18, 8, 3, FALSE, NodeMarkerCusp);
        const SdGdiImage image = canvas.Read();
        EXPECT_EQ(image.at(8, 8), before.filled ? Red : White);
        EXPECT_EQ(image.at(28, 8), Red);
        EXPECT_EQ(image.at(18, 8), White);
        // The DC still holds the brush it was given.
        EXPECT_EQ(::GetCurrentObject(canvas.dc.m_hDC, OBJ_BRUSH), brush.m_hObject);
    }
}

} // namespace
