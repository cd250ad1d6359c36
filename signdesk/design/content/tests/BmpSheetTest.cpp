// The bitmap sheet worked through its pages: previews, Apply with undo, and the edge cases of
// each page.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <content/CBitmapObj.h>
#include <content/CBmpSheet.h>
#include <mfc/CArchive.h>
#include <mfc/CWinApp.h>
#include <model/CSign.h>
#include <model/CUndoStep.h>
#include <model/UndoList.h>
#include <testing/DialogDriver.h>
#include <testing/PlatformTest.h>
#include <win32/controls.h>
#include <win32/module.h>
#include <win32/user.h>
#include <win32/wingdi.h>

namespace {

// The view's side: a design with undo.
class SheetDoc : public UndoList, public BmpSheetHost {
public:
    // Undo and the sheet both work on the one design; the other undo hooks are left empty.
    CSign& GetUndoSign() override { return sign; }
    void SerializeUndoSettings(CArchive&) override {}
    DWORD GetUndoStateHash() override { return 0; }
    void InvalidateUndoBox(const floatBBox*) override {}
    void SetUndoModified() override {}
    CSign& GetSheetSign() override { return sign; }
    UndoList& GetSheetUndo() override { return *this; }
    // Counts the sheet's requests to redraw the selection.
    void UpdateSelectedObjects() override { ++redraws; }
    CSign sign;
    int redraws = 0;
};

// A picture whose pixels differ across it, so that effects and resizing change what they show.
HGLOBAL Gradient(int w, int h, int bits) {
    CDib dib;
    EXPECT_TRUE(dib.Create(w, h, bits));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // At 24 bits, red rises with x and green with y over a blue of 40: x = 20 of 40 gives
            // red 127. Lower depths cycle x + y through the table.
            unsigned v = bits == 24 ? unsigned((x * 255 / w) << 16 | (y * 255 / h) << 8 | 40)
                                    : unsigned(x + y) % (1u << bits);
            dib.SetPixel(x, y, v);
        }
    // Tables get distinct entries, so every index has its own colour; entry 1 is blue 7, green
    // 199, red 3.
    if (bits <= 8)
        for (int i = 0; i < (1 << bits); ++i)
            dib.GetColorTab()[i] = RGBQUAD{BYTE(i * 7), BYTE(200 - i), BYTE(i * 3), 0};
    return static_cast<HGLOBAL>(dib.ChangeToDIB());
}

// The 40-byte header, the colour table and the pixel bytes, read as one block from the start of
// the info header.
std::vector<BYTE> DibBytes(const CDib& dib) {
    const BYTE* p = reinterpret_cast<const BYTE*>(dib.GetInfo());
    return std::vector<BYTE>(p, p + 40 + dib.GetPaletteSize() + dib.GetTotalBytes());
}

// The colours, row by row (padding aside).
std::vector<BYTE> Colours(CDib& dib) {
    // Reading colours through GetRGB lets pictures of different depth or row padding compare by
    // what they show.
    std::vector<BYTE> out;
    for (int y = 0; y < dib.GetHeight(); ++y)
        for (int x = 0; x < dib.GetWidth(); ++x) {
            BYTE c[3];
            dib.GetRGB(x, y, c);
            out.insert(out.end(), c, c + 3);
        }
    return out;
}

// Pixels of the control, as it paints itself, in the colour of greyed text.
int GreyTextPixels(HWND control) {
    RECT r{};
    ::GetWindowRect(control, &r);
    const int w = int(r.right - r.left), h = int(r.bottom - r.top);
    HDC dc = ::CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    // A negative height makes the section top-down at 32 bits, so pixels are read row by row from
    // the top.
    info.bmiHeader = {sizeof info.bmiHeader, w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    ::PrintWindow(control, dc, 0);
    const COLORREF grey = ::GetSysColor(COLOR_GRAYTEXT);
    // A COLORREF keeps red in its low byte, while a 32-bit DIB pixel keeps blue there, so the
    // bytes are swapped before comparing.
    const uint32_t wanted = uint32_t(GetRValue(grey)) << 16 | uint32_t(GetGValue(grey)) << 8 |
                            uint32_t(GetBValue(grey));
    const auto* pixels = static_cast<const uint32_t*>(bits);
    // Only the three colour bytes are compared; the fourth byte is ignored.
    const int count = int(std::count_if(pixels, pixels + w * h,
                                        [&](uint32_t p) { return (p & 0xFFFFFF) == wanted; }));
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    return count;
}

// Each test loads the resource module that holds the sheet's templates and restores the old handle
// at teardown.
class BmpSheetTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        module = ::LoadLibraryA(SIGNDESK_RES);
        ASSERT_NE(module, nullptr);
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(module);
    }
    void TearDown() override {
        AfxSetResourceHandle(previous);
        if (module) ::FreeLibrary(module);
        PlatformTest::TearDown();
    }
    // A design of a selected bitmap object and an unselected duplicate of it.
    CBitmapObj* Design(HGLOBAL picture) {
        auto* obj = new CBitmapObj(picture, nullptr);
        doc.sign.Add(obj);
        // The duplicate shares the picture, so the tests can check that an edit to the selected
        // object does not reach it.
        doc.sign.Add(obj->Duplicate());
        obj->m_bSelected = 1;
        // A step recorded before any Apply gives undo a state to return to.
        doc.RecordStep("start");
        return obj;
    }
    HWND Page(CBmpSheet& sheet, int index) {
        // Activating the page makes sure its window exists before its handle is read.
        EXPECT_TRUE(sheet.SetActivePage(index));
        return sheet.GetPage(index)->m_hWnd;
    }
    CWinApp app{"bitmap sheet"};
    HMODULE module = nullptr;
    HINSTANCE previous = nullptr;
    SheetDoc doc;
};

} // namespace

TEST_F(BmpSheetTest, EffectsPreviewApplyAndUndo) {
    CBitmapObj* obj = Design(Gradient(40, 20, 24));
    auto* other = static_cast<CBitmapObj*>(doc.sign.GetAt(1));
    CSharedBmp* original = obj->bitmap;
    const std::vector<BYTE> pixels = DibBytes(original->image);
    CBmpSheet sheet(&doc);
    ASSERT_TRUE(sheet.Create(nullptr));
    // The selected object becomes the target, and its shared picture is what the sheet edits.
    sheet.UpdateFromSelection();
    EXPECT_EQ(sheet.target, original);
    HWND page = Page(sheet, 0);

    // The default of a neutral row leaves the preview as its source.
    EXPECT_EQ(sdtest::TextOf(page, IDC_BMP_RANGE), "Value: -100...100 steps");
    ASSERT_FALSE(sheet.previewSource.IsEmpty());
    // A neutral default, such as brightness at 0, gives a result equal to the source.
    EXPECT_EQ(Colours(sheet.previewResult), Colours(sheet.previewSource));
    // A row without a range: no text and a disabled slider.
    sdtest::Select(page, IDC_BMP_EFFECTS, "Invert");
    EXPECT_EQ(sdtest::TextOf(page, IDC_BMP_RANGE), "");
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page, IDC_BMP_SLIDER)));
    // Brightness moved, then another row: its own default again, not the old position.
    sdtest::Select(page, IDC_BMP_EFFECTS, "Brightness");
    ::SendDlgItemMessage(page, IDC_BMP_SLIDER, TBM_SETPOS, TRUE, 50);
    ::SendMessage(page, WM_HSCROLL, SB_THUMBPOSITION, LPARAM(::GetDlgItem(page, IDC_BMP_SLIDER)));
    // SB_THUMBPOSITION is what makes the page read the slider's new position into value.
    EXPECT_EQ(sheet.effectsPage.value, 50);
    EXPECT_NE(Colours(sheet.previewResult), Colours(sheet.previewSource));
    sdtest::Select(page, IDC_BMP_EFFECTS, "Contrast");
    // A new row resets value to its own default of 0, so the preview matches the source again.
    EXPECT_EQ(sheet.effectsPage.value, 0);
    EXPECT_EQ(Colours(sheet.previewResult), Colours(sheet.previewSource));

    // Grey: red, green and blue equal in the preview; two Applies are two steps.
    sdtest::Select(page, IDC_BMP_EFFECTS, "Grey");
    BYTE c[3];
    sheet.previewResult.GetRGB(3, 3, c);
    EXPECT_TRUE(c[0] == c[1] && c[1] == c[2]);
    const int steps = doc.GetStepCount();
    sdtest::Click(page, IDC_BMP_APPLY);
    sdtest::Click(page, IDC_BMP_APPLY);
    ASSERT_EQ(doc.GetStepCount(), steps + 2);
    EXPECT_STREQ(doc.GetStep(doc.GetStepCount() - 1)->m_strName, "Bitmap effect");
    EXPECT_STREQ(doc.GetStep(doc.GetStepCount() - 2)->m_strName, "Bitmap effect");
    // Apply gives the object a new shared picture instead of changing the old one, so the
    // duplicate and the undo step keep the original bytes.
    EXPECT_NE(obj->bitmap, original);
    obj->bitmap->image.GetRGB(10, 10, c);
    EXPECT_TRUE(c[0] == c[1] && c[1] == c[2]);
    // The duplicate keeps the picture it shared.
    EXPECT_EQ(other->bitmap, original);
    EXPECT_EQ(DibBytes(original->image), pixels);
    // Undo twice: the object has its first picture again.
    doc.Undo();
    doc.Undo();
    // Two undos reverse the two Applies and restore the same shared picture object, not a copy.
    EXPECT_EQ(obj->bitmap, original);
    // Closing the sheet (its close box) frees both previews; so does destroying it.
    sdtest::Select(page, IDC_BMP_EFFECTS, "Invert");
    ASSERT_FALSE(sheet.previewSource.IsEmpty());
    ASSERT_FALSE(sheet.previewResult.IsEmpty());
    ::SendMessage(sheet.m_hWnd, WM_CLOSE, 0, 0);
    PumpMessages();
    EXPECT_EQ(sheet.m_hWnd, nullptr);
    EXPECT_TRUE(sheet.previewSource.IsEmpty());
    EXPECT_TRUE(sheet.previewResult.IsEmpty());
    ASSERT_TRUE(sheet.Create(nullptr));
    sheet.UpdateFromSelection();
    // The previews are filled for a 40 x 40 area without choosing a row, so that destroying the
    // window has something to free.
    sheet.PreparePreview(RECT{0, 0, 40, 40});
    ASSERT_FALSE(sheet.previewSource.IsEmpty());
    sheet.DestroyWindow();
    EXPECT_TRUE(sheet.previewSource.IsEmpty());
}

TEST_F(BmpSheetTest, ColourDepthPage) {
    Design(Gradient(64, 8, 24));
    CBmpSheet sheet(&doc);
    ASSERT_TRUE(sheet.Create(nullptr));
    sheet.UpdateFromSelection();
    HWND page = Page(sheet, 1);
    // The page opens at the picture's own depth, with dithering greyed at 24 bits.
    EXPECT_EQ(::IsDlgButtonChecked(page, IDC_BMP_DEPTH_24), 1u);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page, IDC_BMP_DITHER_NONE)));
    sdtest::Click(page, IDC_BMP_DEPTH_4);
    EXPECT_EQ(sdtest::TextOf(page, IDC_BMP_COLORS), "16");
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page, IDC_BMP_DITHER_NONE)));
    ::SetDlgItemText(page, IDC_BMP_COLORS, "300");
    // A count above what 4 bits hold does not stick: the field and colorCount stay at 16.
    EXPECT_EQ(sdtest::TextOf(page, IDC_BMP_COLORS), "16");
    EXPECT_EQ(sheet.colorResPage.colorCount, 16);
    // The preview is already reduced to 4 bits before any Apply.
    EXPECT_EQ(sheet.previewResult.GetBitsPerPixel(), 4);
    sdtest::Type(page, IDC_BMP_COLORS, "1"); // fewer than 2 count as 2
    sdtest::Click(page, IDC_BMP_APPLY);
    EXPECT_EQ(sheet.target->image.GetBitsPerPixel(), 4);
    sheet.DestroyWindow();
}

TEST_F(BmpSheetTest, ResizePage) {
    CBitmapObj* obj = Design(Gradient(200, 100, 1));
    const RGBQUAD one = obj->bitmap->image.GetColorTab()[1];
    CBmpSheet sheet(&doc);
    ASSERT_TRUE(sheet.Create(nullptr));
    sheet.UpdateFromSelection();
    HWND page = Page(sheet, 2);
    EXPECT_EQ(sdtest::TextOf(page, IDC_BMP_WIDTH), "200");
    EXPECT_EQ(sdtest::TextOf(page, IDC_BMP_BITS_TEXT), "1");
    sdtest::Type(page, IDC_BMP_WIDTH, "50");
    // Height keeps the proportion: 50 of 200 is 25 %, so 100 becomes 25.
    EXPECT_EQ(sdtest::TextOf(page, IDC_BMP_HEIGHT), "25");
    EXPECT_EQ(sdtest::TextOf(page, IDC_BMP_WIDTH_PERCENT), "25");
    EXPECT_EQ(sdtest::TextOf(page, IDC_BMP_HEIGHT_PERCENT), "25");
    // 50 bits fit in two 32-bit words, 8 bytes, and 25 rows of 8 make 200 bytes.
    EXPECT_EQ(sdtest::TextOf(page, IDC_BMP_MEMORY_TEXT), "200"); // two words a row, 25 rows
    const int steps = doc.GetStepCount();
    sdtest::Click(page, IDC_BMP_APPLY);
    EXPECT_EQ(doc.GetStepCount(), steps + 1);
    EXPECT_EQ(obj->bitmap->image.GetWidth(), 50);
    EXPECT_EQ(obj->bitmap->image.GetHeight(), 25);
    EXPECT_EQ(obj->bitmap->image.GetBitsPerPixel(), 1);
    // Resizing keeps the depth and the colour table, checked here on entry 1.
    EXPECT_EQ(std::memcmp(&obj->bitmap->image.GetColorTab()[1], &one, sizeof one), 0);
    // A size of nothing keeps a pixel.
    sdtest::Type(page, IDC_BMP_WIDTH, "0");
    sdtest::Click(page, IDC_BMP_APPLY);
    // A width of 0 is raised to 1, and the height follows the proportion down to 1 as well.
    EXPECT_EQ(obj->bitmap->image.GetWidth(), 1);
    EXPECT_EQ(obj->bitmap->image.GetHeight(), 1);
    sheet.DestroyWindow();
}

// Without a single selected picture every page greys its Apply and says, in its empty
// preview, what to do; once a picture is selected the words give way to it.
TEST_F(BmpSheetTest, NoSingleBitmapDisablesThePagesAndSaysToSelectAPicture) {
    CBitmapObj* obj = Design(Gradient(10, 10, 24));
    // With nothing selected there is no single picture, so the target stays null.
    obj->m_bSelected = 0;
    CBmpSheet sheet(&doc);
    ASSERT_TRUE(sheet.Create(nullptr));
    sheet.UpdateFromSelection();
    EXPECT_EQ(sheet.target, nullptr);
    const std::string prompt = "Select one picture in the design to change it here.";
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        HWND page = Page(sheet, index);
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page, IDC_BMP_APPLY)));
        EXPECT_EQ(sdtest::TextOf(page, IDC_BMP_PREVIEW), prompt);
        // More than 20 pixels in the grey text colour show that the prompt is painted, not only
        // set as text.
        EXPECT_GT(GreyTextPixels(::GetDlgItem(page, IDC_BMP_PREVIEW)), 20) << "the words show";
    }
    // The effects page greys its direction control as well.
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(Page(sheet, 0), IDC_BMP_DIRECTION)));

    obj->m_bSelected = 1;
    // Selecting again and updating brings the target back, clears the prompt and leaves no grey
    // text painted.
    sheet.UpdateFromSelection();
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        HWND page = Page(sheet, index);
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page, IDC_BMP_APPLY)));
        EXPECT_EQ(sdtest::TextOf(page, IDC_BMP_PREVIEW), "");
        EXPECT_EQ(GreyTextPixels(::GetDlgItem(page, IDC_BMP_PREVIEW)), 0);
    }
    sheet.DestroyWindow();
}

// The modeless sheet's one button, Close (OK and Apply hidden: the pages apply), closes it,
// and the next request opens it again.
TEST_F(BmpSheetTest, CloseClosesTheSheetAndItOpensAgain) {
    Design(Gradient(10, 10, 24));
    CBmpSheet sheet(&doc);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Each round starts with no window: Close must destroy the sheet, not hide it, for Create
        // to work again.
        ASSERT_EQ(sheet.m_hWnd, nullptr);
        ASSERT_TRUE(sheet.Create(nullptr));
        EXPECT_TRUE(sheet.IsWindowVisible());
        for (int id : {IDOK, ID_APPLY_NOW, IDHELP})
            EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(sheet.m_hWnd, id))) << id;
        EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(sheet.m_hWnd, IDCANCEL)));
        EXPECT_EQ("Close", sdtest::TextOf(sheet.m_hWnd, IDCANCEL));
        sheet.UpdateFromSelection();
        EXPECT_NE(sheet.target, nullptr);
        // PSBTN_CANCEL presses the button relabelled Close.
        ASSERT_TRUE(sheet.PressButton(PSBTN_CANCEL));
        PumpMessages();
        EXPECT_EQ(sheet.m_hWnd, nullptr);
        // Closing frees the preview too, as the effects test also checks.
        EXPECT_TRUE(sheet.previewSource.IsEmpty());
    }
}

TEST_F(BmpSheetTest, SliderDialog) {
    CSliderValueDlg dialog(30);
    SetDialogScript(IDD_SLIDER_VALUE, [](HWND hwnd) {
        // The value passed to the constructor is where the slider starts.
        EXPECT_EQ(::SendDlgItemMessage(hwnd, IDC_BMP_SLIDER, TBM_GETPOS, 0, 0), 30);
        ::SendDlgItemMessage(hwnd, IDC_BMP_SLIDER, TBM_SETPOS, TRUE, 75);
        sdtest::Click(hwnd, IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.value, 75);
}

// Asked before a picture becomes shapes: the slider is named, and its value stands beside it
// as the keys move it.
TEST_F(BmpSheetTest, TheSliderDialogSaysWhatItSetsAndShowsTheValue) {
    CSliderValueDlg dialog(20);
    std::string label;
    std::vector<std::string> shown;
    SetDialogScript(IDD_SLIDER_VALUE, [&](HWND hwnd) {
        label = sdtest::TextOf(hwnd, IDC_BMP_SLIDER_NAME);
        shown.push_back(sdtest::TextOf(hwnd, IDC_BMP_VALUE));
        HWND slider = ::GetDlgItem(hwnd, IDC_BMP_SLIDER);
        // From 20, the right arrow steps 1 to 21, page down 5 to 26, End goes to the top of 100
        // and Home to 0.
        for (WPARAM key : {VK_RIGHT, VK_NEXT, VK_END, VK_HOME}) {
            ::SendMessage(slider, WM_KEYDOWN, key, 0);
            shown.push_back(sdtest::TextOf(hwnd, IDC_BMP_VALUE));
        }
        ::SendMessage(slider, WM_KEYDOWN, VK_RIGHT, 0);
        sdtest::Click(hwnd, IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // rfind at position 0 only checks that the label starts with the text.
    EXPECT_EQ(label.rfind("&Smoothing of the outlines, from 0", 0), 0u) << label;
    EXPECT_EQ(shown, (std::vector<std::string>{"20", "21", "26", "100", "0"}));
    EXPECT_EQ(dialog.value, 1);
}
