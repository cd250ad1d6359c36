// The raster save options dialog on the program's template, worked as a user would.
#include <gtest/gtest.h>

#include <cstring>

#include <content/CBitmapSaveOptionsDlg.h>
#include <mfc/CWinApp.h>
#include <testing/DialogDriver.h>
#include <testing/PlatformTest.h>
#include <win32/controls.h>
#include <win32/module.h>

namespace {

// Each test loads the program's resource module so the dialog is built from its real template.
class BitmapSaveOptionsDlgTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // The dialog template lives in this module, and MFC looks up resources through the handle
        // set below.
        module = ::LoadLibraryA(SIGNDESK_RES);
        ASSERT_NE(module, nullptr);
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(module);
    }
    void TearDown() override {
        // The earlier handle is restored before the module is freed, so no later lookup goes to an
        // unloaded module.
        AfxSetResourceHandle(previous);
        if (module) ::FreeLibrary(module);
        PlatformTest::TearDown();
    }
    // The dialog as the raster export opens it.
    static void ForExport(CBitmapSaveOptionsDlg& d, const char* extension, float w, float h,
                          const char* dpi) {
        d.extension = extension;
        d.width = w;
        d.height = h;
        d.resolution = dpi;
        d.bitsPerPixel = 24;
        // With this set to 1, the dialog works out pixel sizes from width, height and resolution:
        // 100 wide at 254 per inch shows 1000.
        d.sizeFollowsResolution = 1;
    }
    // The chosen format's name.
    static std::string Chosen(HWND hwnd) {
        char text[64] = "";
        // LB_GETCURSEL gives a negative value when nothing is selected, and the empty text is
        // returned then.
        const LRESULT i = ::SendDlgItemMessage(hwnd, IDC_BSO_FORMATS, LB_GETCURSEL, 0, 0);
        if (i >= 0)
            ::SendDlgItemMessage(hwnd, IDC_BSO_FORMATS, LB_GETTEXT, WPARAM(i), LPARAM(text));
        return text;
    }
    static int Checked(HWND hwnd) {
        // The depth buttons are read as consecutive ids from IDC_BSO_DEPTH_1, one per depth in
        // this order; 0 comes back when none is checked.
        static const int depths[6] = {1, 4, 8, 16, 24, 32};
        for (int i = 0; i < 6; ++i)
            if (::IsDlgButtonChecked(hwnd, IDC_BSO_DEPTH_1 + i)) return depths[i];
        return 0;
    }
    CWinApp app{"save options"};
    HMODULE module = nullptr;
    HINSTANCE previous = nullptr;
};

} // namespace

TEST_F(BitmapSaveOptionsDlgTest, TheExtensionChoosesTheFormatWithoutCase) {
    struct Case {
        const char* extension;
        const char* format;
    } cases[] = {{"bmp", "Windows Bitmap"},
                 {"ica", "IBM IOCA (Raw)"},
                 {"TIF", "TIFF"},
                 {"Png", "Compuserve PNG"},
                 {"xyz", "KOVA"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        CBitmapSaveOptionsDlg d;
        ForExport(d, c.extension, 100, 50, "75");
        std::string shown;
        // The script runs once the dialog is up; it reads the selection and presses OK so that
        // DoModal returns.
        SetDialogScript(IDD_BITMAP_SAVE_OPTIONS, [&](HWND hwnd) {
            shown = Chosen(hwnd);
            sdtest::Click(hwnd, IDOK);
        });
        ASSERT_EQ(d.DoModal(), IDOK);
        EXPECT_EQ(shown, c.format);
        // An unknown extension leaves the own format chosen with the extension changed to cmp,
        // while known ones come back as given, compared without case.
        EXPECT_STRCASEEQ(d.extension, c.format == std::string("KOVA") ? "cmp" : c.extension);
    }
}

TEST_F(BitmapSaveOptionsDlgTest, DepthsFollowTheVariant) {
    CBitmapSaveOptionsDlg d;
    ForExport(d, "jpg", 100, 50, "75");
    SetDialogScript(IDD_BITMAP_SAVE_OPTIONS, [&](HWND hwnd) {
        // JPEG opens at 24 bits, with 1 and 32 bits greyed, quality open and presets closed.
        EXPECT_EQ(Checked(hwnd), 24);
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hwnd, IDC_BSO_DEPTH_1)));
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hwnd, IDC_BSO_DEPTH_32)));
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(hwnd, IDC_BSO_QUALITY)));
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hwnd, IDC_BSO_PRESETS)));
        // CCITT Fax takes 1 bit only.
        sdtest::Select(hwnd, IDC_BSO_FORMATS, "CCITT Fax");
        // Choosing a format that allows only 1 bit moves the depth there and closes quality, but
        // opens the variants.
        EXPECT_EQ(Checked(hwnd), 1);
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hwnd, IDC_BSO_QUALITY)));
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(hwnd, IDC_BSO_VARIANTS)));
        sdtest::Select(hwnd, IDC_BSO_VARIANTS, "Group 4");
        // Back to JPEG from 1 bit: the smallest depth above, 8.
        sdtest::Select(hwnd, IDC_BSO_FORMATS, "JPEG");
        EXPECT_EQ(Checked(hwnd), 8);
        sdtest::Select(hwnd, IDC_BSO_FORMATS, "Windows Bitmap");
        // The 16-bit button is clicked under Windows Bitmap, which allows it, so that switching to
        // JPEG has to move it.
        sdtest::Click(hwnd, IDC_BSO_DEPTH_16);
        sdtest::Select(hwnd, IDC_BSO_FORMATS, "JPEG"); // 16 becomes 24
        EXPECT_EQ(Checked(hwnd), 24);
        sdtest::Select(hwnd, IDC_BSO_FORMATS, "Windows Bitmap");
        sdtest::Click(hwnd, IDC_BSO_DEPTH_32);
        sdtest::Select(hwnd, IDC_BSO_FORMATS, "JPEG"); // 32: the largest below, 24
        EXPECT_EQ(Checked(hwnd), 24);
        sdtest::Select(hwnd, IDC_BSO_VARIANTS, "JFIF 4:4:4");
        sdtest::Click(hwnd, IDOK);
    });
    ASSERT_EQ(d.DoModal(), IDOK);
    // The results reflect the format, variant and depth chosen last, not the CCITT variant picked
    // on the way.
    EXPECT_EQ(d.formatCode, 10);
    EXPECT_EQ(d.bitsPerPixel, 24);
    EXPECT_STREQ(d.extension, "jpg");
}

TEST_F(BitmapSaveOptionsDlgTest, SizesFollowTheResolutionAndTheOtherField) {
    CBitmapSaveOptionsDlg d;
    ForExport(d, "png", 100, 50, "254");
    SetDialogScript(IDD_BITMAP_SAVE_OPTIONS, [&](HWND hwnd) {
        // 100 wide at 254 per inch is 100 / 25.4 x 254 = 1000 pixels, and 50 high gives 500.
        EXPECT_EQ(sdtest::TextOf(hwnd, IDC_BSO_PIXEL_WIDTH), "1000");
        EXPECT_EQ(sdtest::TextOf(hwnd, IDC_BSO_PIXEL_HEIGHT), "500");
        EXPECT_EQ(sdtest::TextOf(hwnd, IDC_BSO_RESOLUTION), "254");
        sdtest::Type(hwnd, IDC_BSO_PIXEL_WIDTH, "2000");
        // Typing a width keeps the proportion: 2000 pixels over the same 100 means 508 per inch,
        // so the height doubles to 1000.
        EXPECT_EQ(sdtest::TextOf(hwnd, IDC_BSO_PIXEL_HEIGHT), "1000");
        EXPECT_EQ(sdtest::TextOf(hwnd, IDC_BSO_RESOLUTION), "508");
        sdtest::Type(hwnd, IDC_BSO_PIXEL_HEIGHT, "250");
        // 250 pixels over 50 high gives 127 per inch, and the width follows at 500.
        EXPECT_EQ(sdtest::TextOf(hwnd, IDC_BSO_PIXEL_WIDTH), "500");
        EXPECT_EQ(sdtest::TextOf(hwnd, IDC_BSO_RESOLUTION), "127");
        sdtest::Select(hwnd, IDC_BSO_RESOLUTION, "50");
        EXPECT_EQ(sdtest::TextOf(hwnd, IDC_BSO_PIXEL_WIDTH), "196"); // 100 / 0.508
        // A resolution that is no number keeps the sizes.
        sdtest::Type(hwnd, IDC_BSO_RESOLUTION, "abc");
        EXPECT_EQ(sdtest::TextOf(hwnd, IDC_BSO_PIXEL_WIDTH), "196");
        sdtest::Click(hwnd, IDOK);
    });
    ASSERT_EQ(d.DoModal(), IDOK);
    // Both sizes are cut down, not rounded: 100 / 25.4 x 50 = 196.85 gives 196, and 50 / 25.4 x 50
    // = 98.43 gives 98.
    EXPECT_EQ(d.pixelWidth, 196);
    EXPECT_EQ(d.pixelHeight, 98);
    EXPECT_EQ(d.formatCode, 75);
}

// Saving a bitmap object: its pixel sizes become the width and height, and a size of no
// pixels is refused.
TEST_F(BitmapSaveOptionsDlgTest, ZeroSizesAndBadQualitiesAreRefused) {
    CBitmapSaveOptionsDlg d;
    d.extension = "bmp";
    d.resolution = "150";
    // Pixel sizes are given directly here, with derivation from the resolution turned off.
    d.pixelWidth = 0;
    d.pixelHeight = 40;
    d.bitsPerPixel = 8;
    d.sizeFollowsResolution = 0;
    SetDialogScript(IDD_BITMAP_SAVE_OPTIONS, [&](HWND hwnd) {
        // Width 0: typing a height changes nothing (no division by it).
        sdtest::Type(hwnd, IDC_BSO_PIXEL_HEIGHT, "80");
        EXPECT_EQ(sdtest::TextOf(hwnd, IDC_BSO_PIXEL_WIDTH), "0");
        sdtest::Click(hwnd, IDOK); // under a pixel: refused
        EXPECT_TRUE(::IsWindow(hwnd));
        sdtest::Type(hwnd, IDC_BSO_PIXEL_WIDTH, "30");
        sdtest::Select(hwnd, IDC_BSO_FORMATS, "JPEG");
        sdtest::Type(hwnd, IDC_BSO_QUALITY, "300");
        sdtest::Click(hwnd, IDOK); // out of range: refused
        EXPECT_TRUE(::IsWindow(hwnd));
        sdtest::Type(hwnd, IDC_BSO_QUALITY, "40");
        ::SendMessage(hwnd, WM_HSCROLL, SB_PAGERIGHT,
                      LPARAM(::GetDlgItem(hwnd, IDC_BSO_QUALITY_SCROLL)));
        // A page step moves quality by 10, from 40 to 50.
        EXPECT_EQ(sdtest::TextOf(hwnd, IDC_BSO_QUALITY), "50");
        ::SendMessage(hwnd, WM_HSCROLL, SB_RIGHT,
                      LPARAM(::GetDlgItem(hwnd, IDC_BSO_QUALITY_SCROLL)));
        ::SendMessage(hwnd, WM_HSCROLL, SB_LINERIGHT,
                      LPARAM(::GetDlgItem(hwnd, IDC_BSO_QUALITY_SCROLL)));
        // SB_RIGHT goes to the top, 255, and a line step past it stays there.
        EXPECT_EQ(sdtest::TextOf(hwnd, IDC_BSO_QUALITY), "255");
        sdtest::Click(hwnd, IDOK);
    });
    // Each refused OK shows a message box; the two queued answers close them, and the log must
    // hold exactly two.
    PushMessageBoxAnswer(IDOK);
    PushMessageBoxAnswer(IDOK);
    ASSERT_EQ(d.DoModal(), IDOK);
    EXPECT_EQ(d.pixelWidth, 30);
    EXPECT_EQ(d.quality, 255);
    EXPECT_EQ(d.formatCode, 21);
    EXPECT_EQ(MessageBoxLog().size(), 2u);
}

TEST_F(BitmapSaveOptionsDlgTest, PresetsOfTheOwnFormat) {
    struct Case {
        int depthButton;
        const char* preset;
        int code, quality;
    } cases[] = {{IDC_BSO_DEPTH_1, "KOVA_1", 26, 1},
                 {IDC_BSO_DEPTH_24, "QS", 20, -5},
                 {IDC_BSO_DEPTH_8, "Custom", 20, 77}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        CBitmapSaveOptionsDlg d;
        ForExport(d, "cmp", 100, 50, "75");
        SetDialogScript(IDD_BITMAP_SAVE_OPTIONS, [&](HWND hwnd) {
            sdtest::Click(hwnd, c.depthButton);
            EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(hwnd, IDC_BSO_PRESETS)));
            sdtest::Select(hwnd, IDC_BSO_PRESETS, c.preset);
            // Only the Custom preset leaves the quality field open; the fixed presets grey it and
            // set their own quality, such as -5 for QS.
            if (c.quality == 77)
                sdtest::Type(hwnd, IDC_BSO_QUALITY, "77");
            else
                EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hwnd, IDC_BSO_QUALITY)));
            sdtest::Click(hwnd, IDOK);
        });
        ASSERT_EQ(d.DoModal(), IDOK);
        // The 24- and 8-bit cases both give code 20 and are told apart only by quality.
        EXPECT_EQ(d.formatCode, c.code);
        EXPECT_EQ(d.quality, c.quality);
    }
}
