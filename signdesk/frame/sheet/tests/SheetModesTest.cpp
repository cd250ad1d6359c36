// The temporary tools over a recording mode, what the view hands the current mode, the
// cross-hair and guide lines dragged out of the rulers.

#include <cmath>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include <sheet/FrameworkModes.h>
#include <sheet/SheetIds.h>
#include <sheet/SheetSettings.h>
#include <support/PrivateMessages.h>
#include <testing/InputDriver.h>
#include <testing/ScopedCodePage.h>
#include <win32/GdiTesting.h>
#include <win32/InputRouter.h>
#include <win32/KernelTesting.h>
#include <win32/UserTesting.h>

#include "SheetTestApp.h"

namespace {

// A fixture with two helpers used to compare the view before and after an action: the pixels where
// two pictures differ, and a full repaint of the view.
class SheetModesTest : public SheetTest {
protected:
    // The pixels in which two pictures differ.
    static std::set<std::pair<int, int>> Differences(const SdGdiImage& a, const SdGdiImage& b) {
        // Only the first picture's width and height are walked, so the second must be at least as
        // large. The set orders by x, then y. An empty result means the pictures match, which is
        // how the tests check that nothing was left on the surface.
        std::set<std::pair<int, int>> out;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                if (a.at(x, y) != b.at(x, y)) out.insert({x, y});
        return out;
    }
    void Repaint() {
        // Erasing the background and then painting at once means a picture read right after holds
        // the whole view drawn afresh, not only what happened to be invalid.
        view->Invalidate(TRUE);
        view->UpdateWindow();
    }
};

// The recording mode's log when a temporary tool hands control back: its view is set with FALSE,
// then it is activated again.
const std::vector<std::string> kBackAgain = {"SetView FALSE", "Activate"};

// A zoom tool that logs its end.
class LoggingZoomMode : public COleZoomMode {
    // Dynamic creation lets StartTemporaryMode build this tool from its runtime class alone.
    DECLARE_DYNCREATE(LoggingZoomMode)
public:
    // The log entry lets the tests see when the tool is deleted relative to the recording mode's
    // calls.
    ~LoggingZoomMode() override { g_modeLog.push_back("zoom deleted"); }
};
IMPLEMENT_DYNCREATE(LoggingZoomMode, COleZoomMode)

// Honours Ctrl while the left button is down and no key otherwise; Shift and Ctrl from a
// press of either button; Ctrl over a drag from another window.
class HintingMode : public COleOperatingMode {
public:
    // ShowKeyHints takes shift, ctrl, shift-ctrl and alt in that order, as the view's own call in
    // AModesKeyHintsReachTheFrame shows. A move with the left button held hints Ctrl alone; a move
    // without it zeroes all four.
    void OnMouseMove(UINT flags, int, int) override {
        ShowKeyHints(0, (flags & MK_LBUTTON) ? 1 : 0, 0, 0);
    }
    // Returning TRUE tells the view the press was taken.
    BOOL OnLButtonDown(UINT, int, int) override {
        ShowKeyHints(1, 1, 0, 0);
        return TRUE;
    }
    // This sets no hints itself, so the all-zero hints expected after release must come from the
    // view or the frame.
    BOOL OnLButtonUp(UINT, int, int) override { return TRUE; }
    // The right press sets all four hints, so the release test can see Alt going away.
    BOOL OnRButtonDown(UINT, int, int) override {
        ShowKeyHints(1, 1, 1, 1);
        return TRUE;
    }
    // A drag from another window hints Ctrl alone.
    BOOL OnCtrlDragOver(CWnd*, UINT, int, int) override {
        ShowKeyHints(0, 1, 0, 0);
        return TRUE;
    }
    // Drop and leave set no hints either; clearing them after a foreign drag is left to the view.
    BOOL OnCtrlDrop(CWnd*, UINT, int, int) override { return TRUE; }
    BOOL OnCtrlDragLeave(CWnd*, UINT, int, int) override { return TRUE; }
};

// Letters typed: the characters and the whole letters it was handed; takes whole letters or not.
class LetterMode : public COleOperatingMode {
public:
    // `takes` is the answer to the UNICODE_NOCHAR probe, which decides whether letters outside the
    // code page arrive whole.
    explicit LetterMode(BOOL takes) : takes(takes) {}
    // Gets code-page characters, e.g. 0xB3 for the Polish letter under code page 1250.
    void OnChar(UINT c, UINT, UINT) override { chars.push_back(c); }
    // Under the WM_UNICHAR convention, UNICODE_NOCHAR only asks whether the window wants whole
    // letters. A real letter is recorded and FALSE is returned.
    BOOL OnUniChar(UINT c, UINT, UINT) override {
        if (c == UNICODE_NOCHAR) return takes;
        letters.push_back(c);
        return FALSE;
    }
    const BOOL takes;
    std::vector<UINT> chars, letters;
};

} // namespace

TEST_F(SheetModesTest,
       ALetterTheCodePageLacksReachesAModeThatTakesItWholeAndOthersAsAQuestionMark) {
    // Code page 1250 holds the Polish letter and the question mark but neither the Cyrillic letter
    // nor the emoji, so those two show how letters outside the page are routed.
    ScopedCodePage polish(1250);
    StartApp();
    // Each InstallMode deletes the mode before it, so `mode` is only used within its own pass.
    for (BOOL takes : {TRUE, FALSE}) {
        auto* mode = new LetterMode(takes);
        view->InstallMode(mode);
        // Focus on the view so the routed keys reach its mode.
        view->SetFocus();
        // Polish, a question mark, Cyrillic, a letter past the basic plane.
        for (char32_t c : {U'\u0142', U'?', U'\u042F', U'\U0001F600'}) {
            // A key down carrying the character, then its key up; 0xC0000001 sets the
            // previous-state and transition bits with a repeat count of one, as a real key release
            // has.
            SdRouteDisplayKeyCharacter(WM_KEYDOWN, 'A', 1, c);
            SdRouteDisplayKeyCharacter(WM_KEYUP, 'A', LPARAM(0xC0000001u), 0);
        }
        // Queued character messages are delivered here, before the logs are read.
        sdtest::PumpInput();
        if (takes) {
            // A taking mode gets the two code-page characters through OnChar and the other two
            // whole through OnUniChar.
            EXPECT_EQ(mode->chars, (std::vector<UINT>{0xB3, '?'}));
            EXPECT_EQ(mode->letters, (std::vector<UINT>{0x42F, 0x1F600}));
        } else {
            // A refusing mode gets every letter as a code-page character, the two the page lacks
            // as '?'.
            EXPECT_EQ(mode->chars, (std::vector<UINT>{0xB3, '?', '?', '?'}));
            EXPECT_TRUE(mode->letters.empty());
        }
    }
}

TEST_F(SheetModesTest, AZoomBandZoomsAndGivesTheRecordingModeBackUntouched) {
    StartApp();
    RecordingMode* r = InstallRecordingMode();
    // The cursor before the tool, which must come back once the tool ends.
    const UINT arrow = SdCursorId(view->cursor);
    Command(ID_ZOOM_TOOL);
    ASSERT_TRUE(view->mode->IsKindOf(RUNTIME_CLASS(COleZoomMode)));
    EXPECT_EQ(SdCursorId(view->cursor), UINT(IDC_ZOOM_CURSOR));
    Command(ID_ZOOM_TOOL); // already current: nothing
    // The log stays empty through both commands: taking over with a temporary tool makes no call
    // on the recording mode.
    EXPECT_TRUE(g_modeLog.empty());
    // The band zooms to a free scale. The tool then ends itself, the recording mode is
    // reactivated, and the mouse capture is released.
    sdtest::Drag(view->m_hWnd, {200, 150}, {400, 300});
    EXPECT_EQ(view->zoomKind, ZOOM_FREE);
    EXPECT_EQ(view->mode, r);
    EXPECT_EQ(g_modeLog, kBackAgain);
    EXPECT_EQ(SdCursorId(view->cursor), arrow);
    EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(SheetModesTest, AZoomClickZoomsByHalfAgainOrByTwoThirdsWithAlt) {
    StartApp();
    InstallRecordingMode();
    // The fit-page scale, against which each zoom step is measured.
    const float fit = view->worldToDevice.m11;
    Command(ID_ZOOM_TOOL);
    sdtest::Click(view->m_hWnd, 400, 300);
    // A plain click scales by 1.5.
    EXPECT_NEAR(view->worldToDevice.m11, fit * 1.5f, 1e-4);
    Command(ID_ZOOM_TOOL);
    sdtest::KeyDown(VK_MENU);
    sdtest::Click(view->m_hWnd, 420, 300);
    sdtest::KeyUp(VK_MENU);
    // With Alt the scale is divided by 1.5, e.g. fit × 1.5 / 1.5 = fit.
    EXPECT_NEAR(view->worldToDevice.m11, fit, 1e-4);
    EXPECT_EQ(view->zoomTop, 1);
    // A straight drag has no area: a click at its left end.
    Command(ID_ZOOM_TOOL);
    // Both ends share y = 200, so the band has no height and counts as a click at x = 300, its
    // left end, scaling fit by 1.5 again.
    sdtest::Drag(view->m_hWnd, {500, 200}, {300, 200});
    EXPECT_NEAR(view->worldToDevice.m11, fit * 1.5f, 1e-4);
    EXPECT_EQ(view->zoomTop, 2);
}

TEST_F(SheetModesTest, EscapeMidBandLeavesTheSurfaceAsItWas) {
    StartApp();
    RecordingMode* r = InstallRecordingMode();
    Command(ID_ZOOM_TOOL);
    // Taken with the zoom tool current but before any press, so the band is the only difference.
    const SdGdiImage before = ViewPicture();
    sdtest::MouseEvent(view->m_hWnd, WM_LBUTTONDOWN, 200, 150);
    sdtest::MouseMove(view->m_hWnd, 300, 250);
    EXPECT_FALSE(Differences(before, ViewPicture()).empty()); // the band shows
    sdtest::PressKey(VK_ESCAPE);
    // Escape erases the band, returns to the recording mode, leaves the zoom as it was and
    // releases capture.
    EXPECT_TRUE(Differences(before, ViewPicture()).empty());
    EXPECT_EQ(view->mode, r);
    EXPECT_EQ(view->zoomKind, ZOOM_FIT_PAGE);
    EXPECT_EQ(::GetCapture(), nullptr);
    // The later button-up no longer belongs to a band and zooms nothing.
    sdtest::MouseEvent(view->m_hWnd, WM_LBUTTONUP, 300, 250);
    EXPECT_EQ(view->zoomKind, ZOOM_FIT_PAGE);
}

TEST_F(SheetModesTest, ACommandTheModeListsNeverReachesTheView) {
    StartApp();
    InstallRecordingMode();
    Command(ID_GRID);
    // The mode lists ID_GRID, so it takes the command and the sheet's grid flag stays off.
    EXPECT_EQ(g_modeLog, std::vector<std::string>{"grid command"});
    EXPECT_FALSE(Sheet().Grid);
    Command(ID_CROSSHAIR); // not listed: the view's
    EXPECT_TRUE(view->crossHairOn);
}

TEST_F(SheetModesTest, ARightClickTheModeRefusesShowsTheViewsContextMenu) {
    StartApp();
    RecordingMode* r = InstallRecordingMode();
    // A right click the mode refuses: the frame owns the popup, placed at the click's screen
    // point, with the zoom tool first.
    sdtest::Click(view->m_hWnd, 50, 60, true);
    const SdPopupMenuRecord menu = sdtest::LastPopupMenu();
    EXPECT_EQ(menu.owner, frame->m_hWnd);
    EXPECT_EQ(menu.at.x, sdtest::ScreenPoint(view->m_hWnd, 50, 60).x);
    ASSERT_FALSE(menu.items.empty());
    EXPECT_EQ(menu.items[0].id, UINT(ID_ZOOM_TOOL));
    r->rightClickTaken = TRUE;
    sdtest::Click(view->m_hWnd, 150, 160, true);
    // Once the mode takes the right click, no second menu appears. The mode was still asked both
    // times.
    EXPECT_EQ(SdPopupMenuLog().size(), 1u);
    EXPECT_EQ(g_modeLog, (std::vector<std::string>{"RButtonDown", "RButtonDown"}));
}

TEST_F(SheetModesTest, ACapturedDragOutsideAFreeZoomScrollsAndTheTimerGoesOn) {
    SYSTEMTIME time{};
    time.wYear = 2026;
    time.wMonth = 1;
    time.wDay = 1;
    // The auto-scroll steps are timed by this fake clock, so each advance below runs a known
    // stretch of time.
    SdInstallFakeClock(1000, time);
    StartApp();
    const CPoint centre(400, 300);
    // Zoomed in so the sheet is larger than the window and there is room to scroll.
    view->ZoomAt(4, &centre);
    RecordingMode* r = InstallRecordingMode();
    sdtest::PumpInput();
    const CPoint start = view->GetDeviceScrollPosition();
    CRect client;
    view->GetClientRect(&client);
    sdtest::MouseEvent(view->m_hWnd, WM_LBUTTONDOWN, 400, 300);
    sdtest::MouseMove(view->m_hWnd, client.right + 10, 300); // 11 px past the edge
    CPoint now = view->GetDeviceScrollPosition();
    // The move 11 px past the edge scrolls 11 px at once. The band's start moves 11 px left in
    // client terms, so it stays on the same sheet point.
    EXPECT_EQ(now.x - start.x, 11);
    EXPECT_EQ(r->bandStart.x, 400 - 11);
    SdAdvanceFakeClock(200);
    sdtest::PumpInput();
    // After 200 ms of fake time the pointer, still 11 px out, has scrolled 22 px in all.
    EXPECT_EQ(view->GetDeviceScrollPosition().x - start.x, 22);
    EXPECT_EQ(r->bandStart.x, 400 - 22);
    // A timer of the mode's own reaches it; the auto-scroll timer never does.
    view->SetTimer(7, 50);
    SdAdvanceFakeClock(200);
    sdtest::PumpInput();
    view->KillTimer(7);
    sdtest::MouseEvent(view->m_hWnd, WM_LBUTTONUP, client.right + 10, 300);
    SdAdvanceFakeClock(200);
    sdtest::PumpInput();
    // Releasing the button stops the auto-scroll timer.
    EXPECT_EQ(view->autoScrollTimer, 0u);
    for (const std::string& entry : g_modeLog)
        EXPECT_NE(entry, "timer 54243");
    // The mode's own timer 7 was handed to it.
    EXPECT_NE(std::find(g_modeLog.begin(), g_modeLog.end(), "timer 7"), g_modeLog.end());
    SdRemoveFakeClock();
}

TEST_F(SheetModesTest, AutoScrollStepsAtTheEdges) {
    StartApp();
    const CPoint centre(400, 300);
    view->ZoomAt(4, &centre);
    const CPoint start = view->GetDeviceScrollPosition();
    CRect client;
    view->GetClientRect(&client);
    // client.right is one past the last column, so the pointer there is one pixel out and scrolls
    // one pixel.
    view->AutoScrollStep(client.right, 300); // on the right edge: one pixel
    EXPECT_EQ(view->GetDeviceScrollPosition().x - start.x, 1);
    view->AutoScrollStep(-1, 300); // left - 1: nothing horizontally
    EXPECT_EQ(view->GetDeviceScrollPosition().x - start.x, 1);
    // Stops any timer the steps started so it outlives neither the test nor the view.
    view->StopAutoScroll();
}

TEST_F(SheetModesTest, PanDragsTheSheetAndZoomInterruptsIt) {
    StartApp();
    RecordingMode* r = InstallRecordingMode();
    // The pan command does nothing while the whole page fits.
    Command(ID_PAN_TOOL); // disabled in fit page
    EXPECT_EQ(view->mode, r);
    const CPoint centre(400, 300);
    view->ZoomAt(4, &centre);
    Command(ID_PAN_TOOL);
    auto* pan = DYNAMIC_DOWNCAST(COlePanMode, view->mode);
    ASSERT_NE(pan, nullptr);
    EXPECT_EQ(SdCursorId(view->cursor), UINT(IDC_HAND_OPEN));
    const CPoint start = view->GetDeviceScrollPosition();
    sdtest::Drag(view->m_hWnd, {400, 300}, {350, 260});
    // The pointer moves 50 left and 40 up, and the sheet follows it, so the scroll position grows
    // by (50, 40).
    EXPECT_EQ(view->GetDeviceScrollPosition().x - start.x, 50);
    EXPECT_EQ(view->GetDeviceScrollPosition().y - start.y, 40);
    EXPECT_EQ(view->mode, pan);
    Command(ID_ZOOM_TOOL);
    EXPECT_TRUE(view->mode->IsKindOf(RUNTIME_CLASS(COleZoomMode)));
    sdtest::Click(view->m_hWnd, 420, 320);
    // The zoom click ends the zoom tool and hands back to the pan tool it interrupted, not to the
    // recording mode.
    EXPECT_EQ(view->mode, pan);
    sdtest::PressKey(VK_SPACE);
    // Space ends the pan tool, returning to the recording mode.
    EXPECT_EQ(view->mode, r);
}

TEST_F(SheetModesTest, TheCrossHairAngleToolFoldsDragsAndTypedDegrees) {
    StartApp();
    RecordingMode* r = InstallRecordingMode();
    Command(ID_CROSSHAIR_ANGLE);
    EXPECT_TRUE(view->crossHairOn);
    sdtest::MouseEvent(view->m_hWnd, WM_LBUTTONDOWN, 300, 300);
    // The cross's two lines are at right angles, so 90° looks the same as 0 and is stored as 0.
    sdtest::MouseMove(view->m_hWnd, 300, 200); // straight up: 90°, folded to 0
    EXPECT_NEAR(view->crossHairAngle, 0, 1e-9);
    sdtest::MouseMove(view->m_hWnd, 400, 200); // 45° up and right
    EXPECT_NEAR(view->crossHairAngle, M_PI / 4, 1e-9);
    sdtest::MouseEvent(view->m_hWnd, WM_LBUTTONUP, 400, 200);
    EXPECT_EQ(view->mode, r);
    Command(ID_CROSSHAIR_RESET);
    EXPECT_EQ(view->crossHairAngle, 0);

    Command(ID_CROSSHAIR_ANGLE);
    sdtest::PressKey('9');
    sdtest::PressKey('0');
    // Typed degrees show in the first status pane; 90 folds to 0 as a drag does.
    EXPECT_NE(frame->statusBar.GetPaneText(0).Find("90"), -1);
    EXPECT_NEAR(view->crossHairAngle, 0, 1e-9);
    sdtest::PressKey('5');
    sdtest::PressKey('5'); // a fourth digit beeps
    // At most three digits are taken, so the second 5 beeps.
    EXPECT_EQ(SdBeepCount(), 1);
    for (int i = 0; i < 4; ++i)
        sdtest::PressKey(VK_BACK); // the fourth beeps
    // Three backspaces clear the three digits; the fourth finds nothing to delete.
    EXPECT_EQ(SdBeepCount(), 2);
    EXPECT_EQ(view->crossHairAngle, 0);
    sdtest::KeyDown(VK_CONTROL);
    sdtest::PressKey(VK_LEFT);
    sdtest::KeyUp(VK_CONTROL);
    // Ctrl+Left turns the cross by 5°.
    EXPECT_NEAR(view->crossHairAngle * 180 / M_PI, 5, 1e-9);
    sdtest::PressKey(VK_RETURN);
    EXPECT_EQ(view->mode, r);
    // Enter ends the angle tool, but the cross hair stays on.
    EXPECT_TRUE(view->crossHairOn);
}

TEST_F(SheetModesTest, OneCrossHairThroughTheLastPointAfterMovesScrollAndRepaint) {
    StartApp();
    const CPoint centre(400, 300);
    view->ZoomAt(3, &centre);
    sdtest::PumpInput();
    Repaint();
    Command(ID_CROSSHAIR);
    for (int i = 0; i < 20; ++i)
        sdtest::MouseMove(view->m_hWnd, 30 + i * 17, 40 + i * 11);
    view->SendMessage(WM_VSCROLL, SB_LINEDOWN);
    view->SendMessage(WM_HSCROLL, SB_LINEDOWN);
    sdtest::PumpInput();
    Repaint();
    const SdGdiImage on = ViewPicture();
    Command(ID_CROSSHAIR);
    const SdGdiImage off = ViewPicture();
    Repaint();
    // A repaint after turning the cross off shows the same picture, so no part of an earlier cross
    // survives.
    EXPECT_TRUE(Differences(off, ViewPicture()).empty()); // nothing left behind
    // The last move's point: 30 + 19 × 17 = 353, 40 + 19 × 11 = 249.
    const int x0 = 30 + 19 * 17, y0 = 40 + 19 * 11;
    const auto diff = Differences(on, off);
    CRect client;
    view->GetClientRect(&client);
    // Both lines invert the pixel where they cross: it shows unchanged.
    for (int x = 0; x < client.right; ++x)
        EXPECT_EQ(diff.count({x, y0}), x == x0 ? 0u : 1u) << x;
    for (int y = 1; y < client.bottom; ++y)
        EXPECT_EQ(diff.count({x0, y}), y == y0 ? 0u : 1u) << y;
    // Every differing pixel lies on the cross's row or column.
    for (const auto& [x, y] : diff)
        EXPECT_TRUE(x == x0 || y == y0) << x << "," << y;
}

TEST_F(SheetModesTest, ADragFromTheTopRulerAddsOneSnappedHorizontalGuideLine) {
    StartApp(210, 297, RUNTIME_CLASS(GuideDoc));
    auto* guides = static_cast<GuideDoc*>(doc);
    // Snapping to a 25-unit grid, so the guide lands on a multiple of 25.
    Sheet().SnapToGrid = TRUE;
    Sheet().GridDens = floatPoint(25, 25);
    COleRuler& ruler = frame->horizontalRuler;
    // The drop point, given in view client terms and carried through the screen into the ruler's
    // own coordinates, since the ruler has the capture.
    CPoint over(300, 200); // view client point
    view->ClientToScreen(&over);
    ruler.ScreenToClient(&over);
    sdtest::MouseEvent(ruler.m_hWnd, WM_LBUTTONDOWN, 300, 10);
    sdtest::MouseMove(ruler.m_hWnd, over.x, over.y);
    // While the drag is over the view, a guide is drawn there and the cursor shows the line's
    // direction.
    EXPECT_TRUE(view->dragGuideDrawn);
    EXPECT_EQ(SdCursorId(view->cursor), 32645u); // IDC_SIZENS
    sdtest::MouseEvent(ruler.m_hWnd, WM_LBUTTONUP, over.x, over.y);
    ASSERT_EQ(guides->guides.size(), 1u);
    EXPECT_EQ(guides->guides[0].angle, 0);
    floatPoint world;
    view->ClientToWorld(300, 200, world);
    // Rounded to the nearest grid line, e.g. y = 137: floor(5.48 + 0.5) × 25 = 125.
    EXPECT_FLOAT_EQ(guides->guides[0].p.y, std::floor(world.y / 25 + 0.5f) * 25);
    EXPECT_FALSE(view->dragGuideDrawn);

    // From the left ruler: a vertical line and the west-east cursor.
    CPoint side(300, 200);
    view->ClientToScreen(&side);
    frame->verticalRuler.ScreenToClient(&side);
    sdtest::MouseEvent(frame->verticalRuler.m_hWnd, WM_LBUTTONDOWN, 10, 200);
    sdtest::MouseMove(frame->verticalRuler.m_hWnd, side.x, side.y);
    EXPECT_EQ(SdCursorId(view->cursor), 32644u); // IDC_SIZEWE
    sdtest::MouseEvent(frame->verticalRuler.m_hWnd, WM_LBUTTONUP, side.x, side.y);
    ASSERT_EQ(guides->guides.size(), 2u);
    // A guide dragged from the left ruler stands upright, at π/2.
    EXPECT_NEAR(guides->guides[1].angle, M_PI / 2, 1e-12);
}

TEST_F(SheetModesTest, LockedGuideLinesLeaveTheSurfaceAlone) {
    StartApp(210, 297, RUNTIME_CLASS(GuideDoc));
    view->guideLinesLocked = TRUE;
    const SdGdiImage before = ViewPicture();
    COleRuler& ruler = frame->horizontalRuler;
    // A locked view refuses the ruler's drag by returning 0 to the enter message.
    EXPECT_EQ(view->SendMessage(WM_CTRLDRAGENTER, MK_LBUTTON, LPARAM(ruler.m_hWnd)), 0);
    CPoint over(300, 200);
    view->ClientToScreen(&over);
    ruler.ScreenToClient(&over);
    sdtest::MouseEvent(ruler.m_hWnd, WM_LBUTTONDOWN, 300, 10);
    sdtest::MouseMove(ruler.m_hWnd, over.x, over.y);
    sdtest::MouseEvent(ruler.m_hWnd, WM_LBUTTONUP, over.x, over.y);
    EXPECT_TRUE(static_cast<GuideDoc*>(doc)->guides.empty());
    // Neither a guide nor its drawn trace is left on the surface.
    EXPECT_TRUE(Differences(before, ViewPicture()).empty());
}

TEST_F(SheetModesTest, TheFrameworkDocumentRefusesGuideLinesWithABeep) {
    StartApp();
    const SdGdiImage before = ViewPicture();
    COleRuler& ruler = frame->horizontalRuler;
    CPoint over(300, 200);
    view->ClientToScreen(&over);
    ruler.ScreenToClient(&over);
    sdtest::MouseEvent(ruler.m_hWnd, WM_LBUTTONDOWN, 300, 10);
    sdtest::MouseMove(ruler.m_hWnd, over.x, over.y);
    sdtest::MouseEvent(ruler.m_hWnd, WM_LBUTTONUP, over.x, over.y);
    // The plain framework document has no guide list: the drop beeps once and draws nothing.
    EXPECT_EQ(SdBeepCount(), 1);
    EXPECT_TRUE(Differences(before, ViewPicture()).empty());
}

TEST_F(SheetModesTest, TheBandComesNormalisedHoweverItWasDragged) {
    StartApp();
    InstallRecordingMode();
    sdtest::Drag(view->m_hWnd, {300, 250}, {120, 90});
    // The drag ran from bottom right to top left, yet the mode gets left, top, right, bottom in
    // ascending order.
    EXPECT_EQ(g_modeLog, std::vector<std::string>{"track 120,90,300,250"});
    EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(SheetModesTest, ATemporaryToolIsDeletedOnceItsHandlerReturned) {
    StartApp();
    InstallRecordingMode();
    view->StartTemporaryMode(RUNTIME_CLASS(LoggingZoomMode));
    // The log shows the deletion after the reactivation, so the tool lives until its own handler
    // has returned.
    sdtest::Click(view->m_hWnd, 400, 300); // ends itself inside OnLButtonUp
    EXPECT_EQ(g_modeLog, (std::vector<std::string>{"SetView FALSE", "Activate", "zoom deleted"}));
    // Closing while a temporary tool runs deletes the interrupted mode with it.
    g_modeLog.clear();
    view->StartTemporaryMode(RUNTIME_CLASS(LoggingZoomMode));
    frame->DestroyWindow();
    // The tool is deleted first, then the recording mode it interrupted.
    EXPECT_EQ(g_modeLog, (std::vector<std::string>{"zoom deleted", "deleted"}));
}

TEST_F(SheetModesTest, InstallingAModeDeactivatesAndDeletesTheOldOne) {
    StartApp();
    InstallRecordingMode();
    view->InstallMode(new COleNoOperationMode);
    // The old mode is deactivated before it is deleted.
    EXPECT_EQ(g_modeLog, (std::vector<std::string>{"Deactivate", "deleted"}));
    EXPECT_TRUE(view->mode->IsKindOf(RUNTIME_CLASS(COleNoOperationMode)));
}

TEST_F(SheetModesTest, AModesKeyHintsReachTheFrame) {
    StartApp();
    view->InstallMode(new HintingMode);
    ::SendMessageA(view->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, 100));
    // The move with the left button held hints Ctrl alone.
    EXPECT_EQ(frame->keyHints.ctrl, 1);
    EXPECT_EQ(frame->keyHints.shift, 0);
    ::SendMessageA(view->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(110, 100));
    EXPECT_EQ(frame->keyHints.ctrl, 0);
    // The view's own hints go the same way.
    view->ShowKeyHints(1, 0, 1, 1);
    EXPECT_EQ(frame->keyHints.shift, 1);
    EXPECT_EQ(frame->keyHints.shiftCtrl, 1);
    EXPECT_EQ(frame->keyHints.alt, 1);
}

TEST_F(SheetModesTest, KeyHintsGoWhenTheButtonOrTheDragIsReleased) {
    StartApp();
    view->InstallMode(new HintingMode);
    auto none = [&] {
        // True when all four hints are zero.
        return frame->keyHints.shift == 0 && frame->keyHints.ctrl == 0 &&
               frame->keyHints.shiftCtrl == 0 && frame->keyHints.alt == 0;
    };
    sdtest::MouseEvent(view->m_hWnd, WM_LBUTTONDOWN, 100, 100);
    sdtest::MouseMove(view->m_hWnd, 140, 120);
    // The held left button makes the mode hint Ctrl while dragging.
    EXPECT_EQ(frame->keyHints.ctrl, 1) << "the drag honours Ctrl";
    sdtest::MouseEvent(view->m_hWnd, WM_LBUTTONUP, 140, 120);
    EXPECT_TRUE(none()) << "left button released";

    sdtest::MouseEvent(view->m_hWnd, WM_RBUTTONDOWN, 100, 100);
    // The right press set all four, Alt among them.
    EXPECT_EQ(frame->keyHints.alt, 1);
    sdtest::MouseEvent(view->m_hWnd, WM_RBUTTONUP, 100, 100);
    EXPECT_TRUE(none()) << "right button released";

    // A drag from another window: dropped, or leaving the view.
    for (UINT end : {UINT(WM_CTRLDROP), UINT(WM_CTRLDRAGLEAVE)}) {
        ::SendMessageA(view->m_hWnd, WM_CTRLDRAGOVER, 0, LPARAM(frame->m_hWnd));
        // Dragging over from another window hints Ctrl.
        EXPECT_EQ(frame->keyHints.ctrl, 1);
        ::SendMessageA(view->m_hWnd, end, 0, LPARAM(frame->m_hWnd));
        // Both a drop and a leave must clear the hints. The message id is printed in hex if the
        // check fails.
        EXPECT_TRUE(none()) << std::hex << end;
    }
}
