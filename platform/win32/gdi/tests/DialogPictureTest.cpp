// A dialog made from a template holding every kind of control, shown headless and read back
// through PrintWindow: checked at hand-chosen pixels, and pixel for pixel against its
// reference picture (tests/data/dialog-look.png; SD_UPDATE_PICTURES=1 writes it anew).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <png.h>

#include "GdiFixture.h"
#include "testing/PlatformTest.h"
#include "win32/ResourceBuilder.h"
#include "win32/controls.h"
#include "win32/dialog.h"
#include "win32/user.h"

// Named, so that its helpers stay apart when test sources compile in batches.
namespace dialog_picture_test {

// Control ids used both by dialogProc and by the checks. Controls given 0xFFFF in the template are
// never looked up.
constexpr WORD IDC_NAME = 10, IDC_LIST = 11, IDC_COMBO = 12, IDC_CHECK = 13, IDC_RADIO = 14,
               IDC_OFF = 15;

// Fills the controls on WM_INITDIALOG only and returns FALSE for every other message. The picture
// checks rely on this state: the name text, "Vinyl" selected, the box and radio checked, and
// Cancel disabled.
INT_PTR CALLBACK dialogProc(HWND dialog, UINT msg, WPARAM, LPARAM) {
    if (msg != WM_INITDIALOG) return FALSE;
    SetDlgItemTextA(dialog, IDC_NAME, "Shop front");
    HWND list = GetDlgItem(dialog, IDC_LIST);
    for (const char* s : {"Vinyl", "Paper", "Film"})
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    // The list box has no LBS_SORT, so index 0 is "Vinyl", the first string added.
    SendMessageA(list, LB_SETCURSEL, 0, 0);
    HWND combo = GetDlgItem(dialog, IDC_COMBO);
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Cutter"));
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
    CheckDlgButton(dialog, IDC_CHECK, BST_CHECKED);
    CheckDlgButton(dialog, IDC_RADIO, BST_CHECKED);
    // IDC_OFF is the Cancel button, and disabling it puts a greyed control in the picture.
    EnableWindow(GetDlgItem(dialog, IDC_OFF), FALSE);
    return TRUE; // the focus to the first control: the name field
}

// Writing and reading share this one path, so an update rewrites exactly the file the comparison
// reads. SD_TEST_DATA comes from the build.
std::string referencePath() {
    return std::string(SD_TEST_DATA) + "/dialog-look.png";
}

// Writes an 8-bit RGB PNG row by row, taking the red, green and blue of each COLORREF. It returns
// false when the file cannot be opened or when libpng raises an error. The setjmp branch is where
// that error jumps back to, and it frees the structures and closes the file. A failing fclose also
// counts as failure.
bool writePng(const std::string& path, const SdGdiImage& img) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(img.width), png_uint_32(img.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // One row buffer is reused for every row, 3 bytes per pixel; a width of 240 gives 720 bytes.
    std::vector<png_byte> row(std::size_t(img.width) * 3);
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            const COLORREF c = img.at(x, y);
            row[std::size_t(x) * 3] = GetRValue(c);
            row[std::size_t(x) * 3 + 1] = GetGValue(c);
            row[std::size_t(x) * 3 + 2] = GetBValue(c);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

// The picture as RGB values, or an empty image when it cannot be read.
SdGdiImage readPng(const std::string& path) {
    SdGdiImage img;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return img;
    // Setting the format after begin and before finish makes libpng convert the file to 3 bytes
    // per pixel, so PNG_IMAGE_SIZE is width * height * 3.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return img;
    img.width = int(image.width);
    img.height = int(image.height);
    // Packs each byte triple into a COLORREF in the same row-major order writePng wrote them. The
    // i + 2 bound stops before any partial triple.
    for (std::size_t i = 0; i + 2 < bytes.size(); i += 3)
        img.pixels.push_back(RGB(bytes[i], bytes[i + 1], bytes[i + 2]));
    return img;
}

class DialogPictureTest : public PlatformTest {
protected:
    // The display's change composer on the dialog: composed whole, then nothing when nothing
    // changed; a change in a field and in a check box composes little, and the kept picture
    // equals a whole composition.
    static void ComposeChanges(HWND dialog) {
        RECT r{};
        GetWindowRect(dialog, &r);
        const int w = int(r.right - r.left), h = int(r.bottom - r.top);
        // kept lasts across every compose() call, so each later call composes only the changes
        // onto the picture left by the one before.
        DibCanvas kept(w, h, 32);
        auto compose = [&] {
            SdGdiResetComposeCounts();
            EXPECT_TRUE(SdComposeWindowChanges(dialog, kept.dc.m_hDC, nullptr));
            return SdGdiComposeCounts().pixels;
        };
        auto keptIsWhole = [&] {
            DibCanvas whole(w, h, 32);
            SdComposeWindow(dialog, whole.dc.m_hDC);
            return kept.Read().pixels == whole.Read().pixels;
        };
        // The first call has nothing kept yet, so every pixel, w * h, is composed.
        EXPECT_EQ(compose(), w * h);
        EXPECT_EQ(compose(), 0) << "nothing changed";
        SetDlgItemTextA(dialog, IDC_NAME, "Shop");
        CheckDlgButton(dialog, IDC_CHECK, BST_UNCHECKED);
        const long long changed = compose();
        EXPECT_GT(changed, 0);
        // The two edits touch small controls, so fewer than a quarter of the pixels should be
        // composed again.
        EXPECT_LT(changed, w * h / 4);
        EXPECT_TRUE(keptIsWhole());
        SdForgetComposedWindow(dialog);
    }

    void TearDown() override {
        PlatformTest::TearDown();
        SdGdiResetTesting();
    }
};

TEST_F(DialogPictureTest, EveryControlKindInADialog) {
    sdrc::Bytes t =
        sdrc::dialog(WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_VISIBLE, 0, 0, 0, 160, 100, nullptr,
                     "Sign", 0, nullptr,
                     {
                         {WS_VISIBLE | SS_LEFT, 0, 6, 8, 30, 8, 0xFFFF, "Static", "&Name:"},
                         {WS_VISIBLE | ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER, WS_EX_CLIENTEDGE,
                          40, 6, 70, 12, IDC_NAME, "Edit", ""},
                         {WS_VISIBLE | BS_GROUPBOX, 0, 6, 22, 70, 44, 0xFFFF, "Button", "Material"},
                         {WS_VISIBLE | LBS_NOTIFY | WS_TABSTOP, WS_EX_CLIENTEDGE, 12, 32, 58, 30,
                          IDC_LIST, "ListBox", ""},
                         {WS_VISIBLE | CBS_DROPDOWNLIST | WS_TABSTOP, 0, 82, 24, 70, 14, IDC_COMBO,
                          "ComboBox", ""},
                         {WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 82, 42, 70, 10, IDC_CHECK,
                          "Button", "&Weed"},
                         {WS_VISIBLE | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 0, 82, 54, 70,
                          10, IDC_RADIO, "Button", "&Mirror"},
                         {WS_VISIBLE | SBS_HORZ, 0, 6, 70, 146, 8, 0xFFFF, "ScrollBar", ""},
                         {WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 0, 46, 82, 50, 14,
                          IDOK, "Button", "OK"},
                         {WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 0, 102, 82, 50, 14, IDC_OFF,
                          "Button", "Cancel"},
                     });
    // The bytes from sdrc::dialog are passed directly as a DLGTEMPLATE, so t must stay alive
    // through this call.
    HWND dialog = CreateDialogIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(t.data()),
                                             nullptr, dialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    RECT r{};
    GetWindowRect(dialog, &r);
    ASSERT_EQ(r.right - r.left, 240); // 160 dialog units of 6 / 4
    DibCanvas canvas(int(r.right - r.left), int(r.bottom - r.top));
    // Clearing to RGB(1, 2, 3) first gives any pixel PrintWindow leaves unpainted a colour that
    // none of the checks below expect.
    canvas.Clear(RGB(1, 2, 3));
    ASSERT_TRUE(PrintWindow(dialog, canvas.dc, 0));
    const SdGdiImage img = canvas.Read();

    // Properties that hold whatever the picture: the dialog's face, the default button's
    // black frame, the focused field's selected text, the checked box's mark.
    EXPECT_EQ(img.at(2, 2), GetSysColor(COLOR_3DFACE));
    RECT ok{};
    GetWindowRect(GetDlgItem(dialog, IDOK), &ok);
    // Screen coordinates become image coordinates by subtracting the dialog's origin, which lands
    // this check on the OK button's top-left pixel.
    EXPECT_EQ(img.at(int(ok.left - r.left), int(ok.top - r.top)), GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_NAME));
    // More than 100 highlight pixels shows the focused name field's text drawn selected.
    EXPECT_GT(countColor(img, GetSysColor(COLOR_HIGHLIGHT)), 100);
    RECT check{};
    GetWindowRect(GetDlgItem(dialog, IDC_CHECK), &check);
    EXPECT_EQ(img.at(int(check.left - r.left) + 6, int(check.top - r.top) + 8),
              GetSysColor(COLOR_WINDOWTEXT));

    // Only the first character is tested, so any value starting with '1' writes the reference and
    // returns before the comparison and the compose checks.
    if (const char* update = std::getenv("SD_UPDATE_PICTURES"); update && *update == '1') {
        ASSERT_TRUE(writePng(referencePath(), img));
        return;
    }
    const SdGdiImage reference = readPng(referencePath());
    // A missing or unreadable reference comes back as an empty image, whose zero width fails here
    // with the path in the message.
    ASSERT_EQ(reference.width, img.width) << referencePath();
    ASSERT_EQ(reference.height, img.height);
    int different = 0;
    // Every differing pixel is counted, but only the first five are reported, while the counter is
    // still 0 to 4.
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (img.at(x, y) != reference.at(x, y) && different++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << " differs from the reference";
    EXPECT_EQ(different, 0);
    // This runs last because it edits the name field and the check box, which would change the
    // picture compared above.
    ComposeChanges(dialog);
}

} // namespace dialog_picture_test
