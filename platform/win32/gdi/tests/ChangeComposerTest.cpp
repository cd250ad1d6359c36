// The display's change composer: after a first whole picture only what changed is composed
// again, and the kept picture always equals what SdComposeWindow makes of the same windows.

#include <gtest/gtest.h>

#include <functional>

#include "GdiFixture.h"
#include "testing/PlatformTest.h"
#include "win32/menu.h"
#include "win32/nls.h"
#include "win32/user.h"

namespace {

class ChangeComposerTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "ComposerTestWindow";
        RegisterClassA(&wc);
        top_ = Make(WS_POPUP | WS_VISIBLE, 0, nullptr, RECT{100, 50, 300, 170});
        SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 299, 100, 0, 0};
        SetScrollInfo(top_, SB_VERT, &info, TRUE);
        child_ = Make(WS_CHILD | WS_VISIBLE, WS_EX_CLIENTEDGE, top_, RECT{40, 30, 120, 90});
        Fill(top_, RECT{0, 0, 200, 120}, RGB(255, 255, 255));
        Fill(child_, RECT{0, 0, 80, 60}, RGB(0, 128, 0));
        changed_ = CreateRectRgn(0, 0, 0, 0);
    }
    void TearDown() override {
        DeleteObject(changed_);
        SdForgetComposedWindow(top_);
        PlatformTest::TearDown();
        SdGdiResetTesting();
        UnregisterClassA("ComposerTestWindow", nullptr);
    }
    HWND Make(DWORD style, DWORD exStyle, HWND parent, RECT r) {
        return CreateWindowExA(exStyle, "ComposerTestWindow", "", style, int(r.left), int(r.top),
                               int(r.right - r.left), int(r.bottom - r.top), parent, nullptr,
                               nullptr, nullptr);
    }
    static void Fill(HWND hwnd, RECT r, COLORREF c) {
        HDC dc = GetDC(hwnd);
        HBRUSH b = CreateSolidBrush(c);
        FillRect(dc, &r, b);
        DeleteObject(b);
        ReleaseDC(hwnd, dc);
    }
    // Composes the changes into the kept picture; the area composed (its box) and its pixels.
    long long Compose(RECT* box = nullptr) {
        SdGdiResetComposeCounts();
        EXPECT_TRUE(SdComposeWindowChanges(top_, kept_.dc.m_hDC, changed_));
        RECT b{};
        GetRgnBox(changed_, &b);
        if (box) *box = b;
        return SdGdiComposeCounts().pixels;
    }
    // The kept picture equals a whole composition of the windows as they stand.
    bool KeptIsWhole() {
        DibCanvas whole(200, 120, 32);
        SdComposeWindow(top_, whole.dc.m_hDC);
        return kept_.Read().pixels == whole.Read().pixels;
    }

    HWND top_ = nullptr, child_ = nullptr;
    HRGN changed_ = nullptr;
    DibCanvas kept_{200, 120, 32};
};

TEST_F(ChangeComposerTest, AFirstPictureAndAMovedWindowAreComposedWhole) {
    EXPECT_EQ(Compose(), 200 * 120);
    EXPECT_TRUE(KeptIsWhole());
    EXPECT_EQ(Compose(), 0) << "nothing changed";
    SetWindowPos(child_, nullptr, 60, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(Compose(), 200 * 120);
    EXPECT_TRUE(KeptIsWhole());
    ShowWindow(child_, SW_HIDE);
    EXPECT_EQ(Compose(), 200 * 120);
    EXPECT_TRUE(KeptIsWhole());
    // Another picture (a new size, say) is composed whole too.
    DibCanvas other(200, 120, 32);
    SdGdiResetComposeCounts();
    ASSERT_TRUE(SdComposeWindowChanges(top_, other.dc.m_hDC, changed_));
    EXPECT_EQ(SdGdiComposeCounts().pixels, 200 * 120);
}

TEST_F(ChangeComposerTest, OnlyTheTilesOfChangedPixelsAreComposedAgain) {
    Compose();
    // A 10×10 square at (20, 20): tiles of 8 pixels from 16 to 32 both ways.
    Fill(top_, RECT{20, 20, 30, 30}, RGB(200, 0, 0));
    RECT box{};
    EXPECT_EQ(Compose(&box), 16 * 16);
    EXPECT_EQ(box.left, 16);
    EXPECT_EQ(box.top, 16);
    EXPECT_EQ(box.right, 32);
    EXPECT_EQ(box.bottom, 32);
    EXPECT_TRUE(KeptIsWhole());
    // The same pixels again change nothing.
    Fill(top_, RECT{20, 20, 30, 30}, RGB(200, 0, 0));
    EXPECT_EQ(Compose(), 0);
    // In the child (client at 42, 32 past its edge): its square lands where the child is.
    Fill(child_, RECT{0, 0, 4, 4}, RGB(0, 0, 200));
    EXPECT_EQ(Compose(&box), 8 * 8);
    EXPECT_EQ(box.left, 42);
    EXPECT_EQ(box.top, 32);
    EXPECT_TRUE(KeptIsWhole());
    // A child's pixels outside its parent's client area are not shown, nor composed.
    EXPECT_EQ(Compose(), 0);
}

TEST_F(ChangeComposerTest, AnXorCrossHairComposesItsLinesNotTheWindow) {
    Compose();
    HDC dc = GetDC(top_);
    SetROP2(dc, R2_NOTXORPEN);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(dc, pen);
    // The client is 200 - 16 (the scroll bar) wide.
    const int clientW = 200 - GetSystemMetrics(SM_CXVSCROLL);
    MoveToEx(dc, 0, 61, nullptr);
    LineTo(dc, clientW, 61);
    MoveToEx(dc, 77, 0, nullptr);
    LineTo(dc, 77, 120);
    SelectObject(dc, old);
    DeleteObject(pen);
    ReleaseDC(top_, dc);
    const long long pixels = Compose();
    EXPECT_GT(pixels, 0);
    EXPECT_LE(pixels, 8LL * clientW + 8LL * 120);
    EXPECT_TRUE(KeptIsWhole());
}

TEST_F(ChangeComposerTest, NonClientPartsThatLookDifferentAreComposedAgain) {
    Compose();
    SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, 150, 0};
    SetScrollInfo(top_, SB_VERT, &info, TRUE);
    RECT box{};
    const long long pixels = Compose(&box);
    EXPECT_GT(pixels, 0);
    // Within the scroll bar's strip at the right.
    EXPECT_GE(box.left, 200 - GetSystemMetrics(SM_CXVSCROLL) - 8);
    EXPECT_TRUE(KeptIsWhole());
    EXPECT_EQ(Compose(), 0) << "the same scroll bar again";
}

TEST_F(ChangeComposerTest, NonClientPartsArePaintedAgainOnlyWhenWhatTheyShowChanged) {
    HWND captioned =
        Make(WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, 0, top_, RECT{130, 10, 195, 60});
    HMENU bar = CreateMenu();
    AppendMenuA(bar, MF_STRING, 1, "&File");
    AppendMenuA(bar, MF_STRING, 2, "&Edit");
    SetMenu(top_, bar);
    Compose();
    SdGdiResetComposeCounts();
    EXPECT_EQ(Compose(), 0);
    EXPECT_EQ(SdGdiComposeCounts().nonClientPaints, 0) << "nothing changed: nothing painted";

    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"scroll position",
         [&] {
             SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, 120, 0};
             SetScrollInfo(top_, SB_VERT, &info, TRUE);
         }},
        {"caption text", [&] { SetWindowTextA(captioned, "Tools"); }},
        {"focus (active caption)", [&] { SetFocus(captioned); }},
        {"menu item text", [&] { ModifyMenuA(bar, 1, MF_BYPOSITION | MF_STRING, 2, "&View"); }},
        {"menu item greyed", [&] { EnableMenuItem(bar, 0, MF_BYPOSITION | MF_GRAYED); }},
        {"window disabled", [&] { EnableWindow(top_, FALSE); }},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_GT(Compose(), 0) << c.what;
        EXPECT_TRUE(KeptIsWhole()) << c.what;
        EXPECT_EQ(Compose(), 0) << c.what << ", again";
        EXPECT_EQ(SdGdiComposeCounts().nonClientPaints, 0) << c.what << ", again";
    }
    SetMenu(top_, nullptr);
    DestroyMenu(bar);
}

// A turn of the display's loop with nothing changed walks no window, however many there are;
// any change (pixels, an invalidation, a window's state) brings the walk back, and what it
// finds is composed.
TEST_F(ChangeComposerTest, NothingChangedWalksNoWindowHoweverMany) {
    std::vector<HWND> many;
    for (int i = 0; i < 300; ++i) {
        const LONG x = (i % 20) * 4, y = (i / 20) * 4;
        many.push_back(Make(WS_CHILD | WS_VISIBLE, 0, child_, RECT{x, y, x + 4, y + 4}));
    }
    Compose();
    for (int turn = 0; turn < 3; ++turn) {
        SdGdiResetComposeCounts();
        Compose();
        if (SdGdiComposeCounts().windowsVisited == 0) break;
    }
    EXPECT_EQ(SdGdiComposeCounts().windowsVisited, 0) << "settled within a few turns";

    struct Case {
        const char* what;
        std::function<void()> change;
        bool composes;
    };
    const Case cases[] = {
        {"pixels drawn outside a paint",
         [&] {
             Fill(many[5], RECT{0, 0, 2, 2}, RGB(9, 9, 9));
         },
         true},
        {"an invalidation painted the same", [&] { InvalidateRect(top_, nullptr, FALSE); }, false},
        {"a window moved", [&] { SetWindowPos(many[7], nullptr, 30, 30, 0, 0, SWP_NOSIZE); }, true},
        {"a window's text", [&] { SetWindowTextA(top_, "now"); }, false},
        {"a style", [&] { SetWindowLongA(child_, GWL_EXSTYLE, 0); }, true},
        {"a scroll position",
         [&] {
             SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, 40, 0};
             SetScrollInfo(top_, SB_VERT, &info, TRUE);
         },
         true},
    };
    for (const Case& c : cases) {
        c.change();
        SdGdiResetComposeCounts();
        const long long pixels = Compose();
        EXPECT_GT(SdGdiComposeCounts().windowsVisited, 0) << c.what;
        EXPECT_EQ(pixels > 0, c.composes) << c.what;
        EXPECT_TRUE(KeptIsWhole()) << c.what;
        for (int turn = 0; turn < 3; ++turn) {
            SdGdiResetComposeCounts();
            EXPECT_EQ(Compose(), 0) << c.what;
            if (SdGdiComposeCounts().windowsVisited == 0) break;
        }
        EXPECT_EQ(SdGdiComposeCounts().windowsVisited, 0) << c.what << ", settled";
    }
}

// Many scattered changes (a checkerboard of tiles, each a pixel changed) make exactly their
// tiles, also once the window's surface was made again from a block given back with other
// pixels in it (the damage copy is never cleared; a tile is read only once copied).
TEST_F(ChangeComposerTest, ScatteredChangesMakeExactlyTheirTiles) {
    ShowWindow(child_, SW_HIDE);
    for (int round = 0; round < 2; ++round) {
        if (round == 1) {
            // A size to and fro: new surfaces from blocks holding the old pictures.
            SetWindowPos(top_, nullptr, 0, 0, 240, 160, SWP_NOMOVE | SWP_NOZORDER);
            Fill(top_, RECT{0, 0, 240, 160}, RGB(0, 0, 90));
            Compose();
            SetWindowPos(top_, nullptr, 0, 0, 200, 120, SWP_NOMOVE | SWP_NOZORDER);
        }
        Fill(top_, RECT{0, 0, 200, 120}, RGB(255, 255, 255));
        Compose();
        ASSERT_TRUE(KeptIsWhole()) << round;
        // The client: 184 × 120, 23 × 15 tiles.
        const int clientW = 200 - GetSystemMetrics(SM_CXVSCROLL);
        ASSERT_EQ(clientW % 8, 0);
        HDC dc = GetDC(top_);
        long long tiles = 0;
        for (int ty = 0; ty < 15; ++ty)
            for (int tx = ty % 2; tx < clientW / 8; tx += 2) {
                SetPixel(dc, tx * 8 + (tx + ty) % 8, ty * 8 + tx % 8, RGB(0, 0, 0));
                ++tiles;
            }
        ReleaseDC(top_, dc);
        EXPECT_EQ(Compose(), tiles * 64) << round;
        EXPECT_TRUE(KeptIsWhole()) << round;
        // Painted back: the tiles differ again from what was composed, and only they.
        Fill(top_, RECT{0, 0, clientW, 120}, RGB(255, 255, 255));
        EXPECT_EQ(Compose(), tiles * 64) << round;
        EXPECT_TRUE(KeptIsWhole()) << round;
        EXPECT_EQ(Compose(), 0) << round;
    }
}

// A window sized to and fro (the view as its scroll bars come and go) takes its surface, the
// surface's damage copy and its frame's picture from blocks already given back: no fresh pages
// once both sizes were seen a few times.
TEST_F(ChangeComposerTest, AWindowSizedToAndFroSoonTakesNoFreshMemory) {
    auto sizeTo = [&](int w, int h) {
        SetWindowPos(top_, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER);
        Fill(top_, RECT{0, 0, w, h}, RGB(255, 255, 255));
        Compose();
    };
    // A few rounds settle which kept block serves which size.
    for (int i = 0; i < 3; ++i) {
        sizeTo(520, 400);
        sizeTo(504, 384);
    }
    const long long before = SdGdiSurfaceBytesFromSystem();
    for (int i = 0; i < 5; ++i) {
        sizeTo(520, 400);
        sizeTo(504, 384);
    }
    EXPECT_EQ(SdGdiSurfaceBytesFromSystem(), before);
}

} // namespace
