// What the window layer asks of the drawing layer: scrolled pixels, a window composed with
// its children and scroll bars, and bitmaps from resource modules.

#include <gtest/gtest.h>

#include "GdiFixture.h"
#include "testing/PlatformTest.h"
#include "win32/controls.h"
#include "win32/module.h"
#include "win32/nls.h"
#include "win32/user.h"

namespace {

class WindowPicturesTest : public PlatformTest {
protected:
    void TearDown() override {
        PlatformTest::TearDown();
        SdGdiResetTesting();
    }
    // Windows of a class that paints nothing itself, so that the tests' own pixels stay.
    HWND Make(DWORD style, HWND parent, RECT r) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "PictureTestWindow";
        RegisterClassA(&wc); // once; later calls find it registered
        return CreateWindowExA(0, "PictureTestWindow", "", style, int(r.left), int(r.top),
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
};

constexpr COLORREF red = RGB(255, 0, 0);
constexpr COLORREF white = RGB(255, 255, 255);
constexpr COLORREF blue = RGB(0, 0, 255);

TEST_F(WindowPicturesTest, ScrollingMovesPixelsWithinTheClipOnly) {
    HWND w = Make(WS_POPUP | WS_VISIBLE, nullptr, RECT{0, 0, 12, 3});
    Fill(w, RECT{0, 0, 12, 3}, white);
    Fill(w, RECT{6, 0, 7, 3}, red);
    Fill(w, RECT{9, 0, 10, 3}, red);
    ScrollWindowEx(w, -4, 0, nullptr, nullptr, nullptr, nullptr, 0);
    // The uncovered strip (columns 8 to 11) keeps its old pixels until it is repainted.
    EXPECT_EQ(mask(SdGdiReadWindow(w), red)[1], "..#..#...#..");
    Fill(w, RECT{0, 0, 12, 3}, white);
    Fill(w, RECT{6, 0, 7, 3}, red);
    RECT clip{0, 0, 4, 3};
    ScrollWindowEx(w, -4, 0, nullptr, &clip, nullptr, nullptr, 0);
    EXPECT_EQ(mask(SdGdiReadWindow(w), red)[1], "..#...#....."); // only the clip is written
    Fill(w, RECT{0, 0, 1, 1}, blue);
    RECT area{0, 0, 12, 2};
    ScrollWindowEx(w, 0, 1, &area, nullptr, nullptr, nullptr, 0);
    auto rows = mask(SdGdiReadWindow(w), blue);
    EXPECT_EQ(rows[0], "#...........");
    EXPECT_EQ(rows[1], "#...........");
    EXPECT_EQ(rows[2], "............"); // outside the area: untouched
    // Up and right at once: every pixel is read before it is overwritten.
    Fill(w, RECT{0, 0, 12, 3}, white);
    Fill(w, RECT{2, 1, 3, 3}, red);
    ScrollWindowEx(w, 1, -1, nullptr, nullptr, nullptr, nullptr, 0);
    rows = mask(SdGdiReadWindow(w), red);
    EXPECT_EQ(rows[0], "...#........");
    EXPECT_EQ(rows[1], "...#........");
    EXPECT_EQ(rows[2], "..#........."); // uncovered: its old pixels
}

TEST_F(WindowPicturesTest, PrintWindowComposesChildrenInZOrderWithTheScrollBars) {
    HWND top = Make(WS_POPUP | WS_VISIBLE, nullptr, RECT{300, 200, 400, 280});
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE, 0, 299, 100, 0, 0};
    SetScrollInfo(top, SB_HORZ, &info, TRUE);
    Fill(top, RECT{0, 0, 100, 64}, white);
    HWND below = Make(WS_CHILD | WS_VISIBLE, top, RECT{10, 10, 30, 30});
    HWND above = Make(WS_CHILD | WS_VISIBLE, top, RECT{20, 20, 130, 40}); // made later: on top
    HWND hidden = Make(WS_CHILD, top, RECT{50, 0, 60, 10});
    Fill(below, RECT{0, 0, 20, 20}, red);
    Fill(above, RECT{0, 0, 110, 20}, blue);
    Fill(hidden, RECT{0, 0, 10, 10}, red);
    SetWindowPos(above, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    DibCanvas canvas(100, 80);
    canvas.Clear(RGB(1, 2, 3));
    ASSERT_TRUE(PrintWindow(top, canvas.dc, 0));
    SdGdiImage img = canvas.Read();
    EXPECT_EQ(img.at(5, 5), white);
    EXPECT_EQ(img.at(15, 15), red);
    EXPECT_EQ(img.at(25, 25), blue); // the top child over the lower one
    EXPECT_EQ(img.at(99, 25), blue); // clipped to the parent's client area
    EXPECT_EQ(img.at(55, 5), white); // a hidden child is not drawn
    // The bar along the bottom: arrow boxes in the face colour with their arrows, the
    // track's pattern beside them.
    EXPECT_EQ(img.at(2, 72), GetSysColor(COLOR_3DFACE));
    EXPECT_EQ(img.at(7, 71), RGB(0, 0, 0)); // the left arrow's tip
    EXPECT_EQ(img.at(0, 64), GetSysColor(COLOR_3DHIGHLIGHT));
    EXPECT_EQ(img.at(99, 79), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_NE(img.at(50, 72), img.at(51, 72)); // the 50 % pattern
    EXPECT_FALSE(PrintWindow(reinterpret_cast<HWND>(0x77), canvas.dc, 0));
}

TEST_F(WindowPicturesTest, BitmapsLoadFromPackedDibsAndBmpFilesAndRefuseShortData) {
    HMODULE module = LoadLibraryA("gdi-test-res.dll");
    ASSERT_NE(module, nullptr);
    for (int id : {1, 2}) {
        HBITMAP bitmap = LoadBitmapA(module, MAKEINTRESOURCEA(WORD(id)));
        ASSERT_NE(bitmap, nullptr) << id;
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        EXPECT_EQ(GetPixel(dc, 0, 0), red) << id;
        EXPECT_EQ(GetPixel(dc, 1, 0), white) << id;
        EXPECT_EQ(GetPixel(dc, 0, 1), blue) << id;
        EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 255, 0)) << id;
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    EXPECT_EQ(LoadBitmapA(module, MAKEINTRESOURCEA(3)), nullptr);
    EXPECT_EQ(LoadBitmapA(module, MAKEINTRESOURCEA(4)), nullptr);
    EXPECT_EQ(LoadBitmapA(nullptr, MAKEINTRESOURCEA(1)), nullptr);
    FreeLibrary(module);
}

} // namespace

namespace {

TEST_F(WindowPicturesTest, MappedBitmapsTakeTheMapsColours) {
    HMODULE module = LoadLibraryA("gdi-test-res.dll");
    ASSERT_NE(module, nullptr);
    auto pixels = [](HBITMAP bitmap) {
        std::vector<COLORREF> out;
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                out.push_back(GetPixel(dc, x, y));
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
        return out;
    };
    // Without a map the greys of a colour table become the button colours.
    HBITMAP standard = CreateMappedBitmap(module, 5, 0, nullptr, 0);
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(pixels(standard),
              (std::vector<COLORREF>{GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNHIGHLIGHT),
                                     GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNSHADOW)}));
    // A map of its own on the pixels of a picture without a table; other colours stay.
    COLORMAP map[2] = {{RGB(255, 0, 0), RGB(255, 255, 0)}, {RGB(0, 0, 255), RGB(1, 2, 3)}};
    HBITMAP mapped = CreateMappedBitmap(module, 1, 0, map, 2);
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(pixels(mapped),
              (std::vector<COLORREF>{RGB(255, 255, 0), white, RGB(1, 2, 3), RGB(0, 255, 0)}));
    EXPECT_EQ(CreateMappedBitmap(module, 3, 0, nullptr, 0), nullptr);
    EXPECT_EQ(CreateMappedBitmap(nullptr, 1, 0, nullptr, 0), nullptr);
    FreeLibrary(module);
}

// A window that fills what BeginPaint gives it with red.
LRESULT CALLBACK fillRedProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        HBRUSH b = CreateSolidBrush(red);
        FillRect(dc, &ps.rcPaint, b);
        DeleteObject(b);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// A window that fills its whole client area with red, whatever the update.
LRESULT CALLBACK fillClientRedProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT client;
        GetClientRect(hwnd, &client);
        HBRUSH b = CreateSolidBrush(red);
        FillRect(dc, &client, b);
        DeleteObject(b);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// BeginPaint's context paints only the update, also when it is one rectangle: a scroll paints
// the strip it uncovers, not the window.
TEST_F(WindowPicturesTest, APaintOfOneRectangleReachesNoFurther) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = fillClientRedProc;
    wc.lpszClassName = "FillClientRedWindow";
    RegisterClassA(&wc);
    HWND w = CreateWindowExA(0, "FillClientRedWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, 12, 3,
                             nullptr, nullptr, nullptr, nullptr);
    UpdateWindow(w);
    Fill(w, RECT{0, 0, 12, 3}, white);
    RECT one{2, 0, 4, 3};
    InvalidateRect(w, &one, FALSE);
    UpdateWindow(w);
    EXPECT_EQ(mask(SdGdiReadWindow(w), red)[1], "..##........");
    Fill(w, RECT{0, 0, 12, 3}, white);
    ScrollWindow(w, 3, 0, nullptr, nullptr);
    UpdateWindow(w);
    EXPECT_EQ(mask(SdGdiReadWindow(w), red)[1], "###.........");
    Fill(w, RECT{0, 0, 12, 3}, white);
    InvalidateRect(w, nullptr, FALSE);
    UpdateWindow(w);
    EXPECT_EQ(mask(SdGdiReadWindow(w), red)[1], "############");
    DestroyWindow(w);
    UnregisterClassA("FillClientRedWindow", nullptr);
}

TEST_F(WindowPicturesTest, APaintCoversTheInvalidatedRectanglesNotTheSpaceBetween) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = fillRedProc;
    wc.lpszClassName = "FillRedWindow";
    RegisterClassA(&wc);
    HWND w = CreateWindowExA(0, "FillRedWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, 12, 3, nullptr,
                             nullptr, nullptr, nullptr);
    const struct {
        const char* what;
        std::vector<RECT> invalid; // empty: the whole window
        const char* painted;       // the middle row
    } cases[] = {
        {"one rectangle", {{2, 0, 4, 3}}, "..##........"},
        {"two apart: their box is rcPaint, the gap stays",
         {{1, 0, 2, 3}, {9, 0, 11, 3}},
         ".#.......##."},
        {"one inside another", {{1, 0, 6, 3}, {2, 1, 3, 2}}, ".#####......"},
        {"a part, then the whole window", {{1, 0, 2, 3}, {}}, "############"},
        {"more parts than are kept: the box",
         {{0, 0, 1, 1},
          {2, 0, 3, 1},
          {4, 0, 5, 1},
          {6, 0, 7, 1},
          {8, 0, 9, 1},
          {10, 0, 11, 1},
          {0, 2, 1, 3},
          {2, 2, 3, 3},
          {4, 2, 5, 3},
          {6, 2, 7, 3},
          {8, 2, 9, 3},
          {10, 2, 11, 3},
          {1, 0, 2, 1},
          {3, 0, 4, 1},
          {5, 0, 6, 1},
          {7, 0, 8, 1},
          {9, 0, 10, 1}},
         "###########."},
    };
    for (const auto& c : cases) {
        UpdateWindow(w);
        Fill(w, RECT{0, 0, 12, 3}, white);
        for (const RECT& r : c.invalid)
            InvalidateRect(w, r.right > r.left ? &r : nullptr, FALSE);
        UpdateWindow(w);
        EXPECT_EQ(mask(SdGdiReadWindow(w), red)[1], c.painted) << c.what;
    }
    // A scroll makes the update its box again.
    Fill(w, RECT{0, 0, 12, 3}, white);
    RECT a{0, 0, 1, 3}, b{5, 0, 6, 3};
    InvalidateRect(w, &a, FALSE);
    InvalidateRect(w, &b, FALSE);
    ScrollWindowEx(w, 1, 0, nullptr, nullptr, nullptr, nullptr, 0);
    Fill(w, RECT{0, 0, 12, 3}, white);
    UpdateWindow(w);
    EXPECT_EQ(mask(SdGdiReadWindow(w), red)[1], ".######.....");
    DestroyWindow(w);
    UnregisterClassA("FillRedWindow", nullptr);
}

} // namespace
