// Every dialog of the program's resource modules (the program's, the cutter drivers', the
// cutter installer's and the job sheet's) shows its texts whole: each label, check box, radio
// button, push button and group caption measured in the dialog's font against its box.

#include <dlfcn.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <win32/controls.h>
#include <win32/dialog.h>
#include <win32/resource.h>
#include <win32/user.h>
#include <win32/userdraw.h>
#include <win32/wingdi.h>

#include <gtest/gtest.h>
#include <win32/ResourceTable.h>
#include <win32/module.h>

namespace {

// Win32's number for the dialog resource type; directory entries of any other type are passed
// over.
constexpr std::uint32_t kDialogType = 5;

// Answers TRUE only to WM_INITDIALOG so the dialog sets its default focus; every other message
// falls to default handling, so the dialog shows just its template's controls and texts.
INT_PTR CALLBACK QuietDialog(HWND, UINT msg, WPARAM, LPARAM) {
    return msg == WM_INITDIALOG ? TRUE : FALSE;
}

// The buffer starts zeroed, so a failed call gives an empty name.
std::string ClassOf(HWND hwnd) {
    char name[64] = {};
    ::GetClassNameA(hwnd, name, sizeof name);
    return name;
}

// Text past 511 characters is cut off here, so Cut measures only what was read.
std::string TextOf(HWND hwnd) {
    char text[512] = {};
    ::GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

// One memory DC, used by every Measure call, and a hidden owner window for the dialogs and the
// test's own controls; TearDown frees both.
class DialogTextFitTest : public ::testing::Test {
protected:
    void SetUp() override {
        dc = ::CreateCompatibleDC(nullptr);
        ASSERT_NE(dc, nullptr);
        owner = ::CreateWindowExA(0, "Static", "owner", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600,
                                  nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(owner, nullptr);
    }
    void TearDown() override {
        if (owner != nullptr) ::DestroyWindow(owner);
        if (dc != nullptr) ::DeleteDC(dc);
    }

    // The text's extent as the control paints it: its font (the default one without), '&'
    // taken as a mnemonic, wrapped within width when wrap is set.
    RECT Measure(HWND control, const std::string& text, int width, bool wrap) {
        // WM_GETFONT gives null when the control was never given a font; the stock GUI font stands
        // in for it then.
        HGDIOBJ font = reinterpret_cast<HGDIOBJ>(::SendMessageA(control, WM_GETFONT, 0, 0));
        HGDIOBJ old = ::SelectObject(dc, font ? font : ::GetStockObject(DEFAULT_GUI_FONT));
        // If selecting the control's font fails, the stock font is tried, so the measure never
        // runs without a chosen font.
        if (old == nullptr) old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
        // DT_CALCRECT only grows the bottom to the text's height; with a single line it also sets
        // the right edge to the line's width.
        RECT r{0, 0, width, 0};
        ::DrawTextA(dc, text.c_str(), int(text.size()), &r,
                    DT_CALCRECT | DT_EXPANDTABS | (wrap ? DT_WORDBREAK : DT_SINGLELINE));
        // Puts the DC's earlier font back, so no control's font stays selected in the shared DC.
        if (old != nullptr) ::SelectObject(dc, old);
        return r;
    }

    // What of the control's text does not fit its box; empty when all of it does.
    std::string Cut(HWND control) {
        const std::string text = TextOf(control);
        if (text.empty()) return "";
        const std::string cls = ClassOf(control);
        const DWORD style = DWORD(::GetWindowLongA(control, GWL_STYLE));
        RECT box{};
        ::GetClientRect(control, &box);
        // A client rectangle starts at (0, 0), so its right and bottom are the width and height.
        const int width = int(box.right), height = int(box.bottom);
        std::ostringstream why;
        if (cls == "Static") {
            const DWORD type = style & SS_TYPEMASK;
            // SS_LEFT, SS_CENTER and SS_RIGHT are 0 to 2; higher types draw no text to measure,
            // apart from SS_SIMPLE and SS_LEFTNOWORDWRAP, which draw one line.
            if (type > SS_RIGHT && type != SS_SIMPLE && type != SS_LEFTNOWORDWRAP) return "";
            // SS_CENTERIMAGE shows one line centred in height, so it is measured without wrapping.
            const bool wrap = type <= SS_RIGHT && !(style & SS_CENTERIMAGE);
            const RECT r = Measure(control, text, width, wrap);
            // The width in the report comes from an unwrapped measure, so it gives the whole
            // line's length, as in "250 x 32 in 200 x 16".
            if (r.right > width || (wrap && r.bottom > height))
                why << Measure(control, text, width, false).right << " x " << r.bottom << " in "
                    << width << " x " << height;
        } else if (cls == "Button") {
            const DWORD kind = style & BS_TYPEMASK;
            const bool check = kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX ||
                               kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON ||
                               kind == BS_3STATE || kind == BS_AUTO3STATE;
            const bool push = kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON;
            // The box and its gap beside a check's text; a caption stands 9 in from each end.
            const int room = check ? width - 13 - 4 : kind == BS_GROUPBOX ? width - 18 : width;
            // Owner-drawn and other button kinds are not measured and count as fitting.
            if (!check && !push && kind != BS_GROUPBOX) return "";
            const RECT r = Measure(control, text, room, (style & BS_MULTILINE) != 0);
            // Height is checked only for multiline buttons; a single-line button fails only on
            // width. A check box 150 wide has a room of 150 - 17 = 133.
            if (r.right > room || ((style & BS_MULTILINE) && r.bottom > height))
                why << r.right << " in " << room;
        }
        return why.str();
    }

    HDC dc = nullptr;
    HWND owner = nullptr;
};

// The resource modules of the program folder that hold dialogs.
std::vector<std::filesystem::path> Modules() {
    // The other modules are looked for in the folder that holds SIGNDESK_RES.
    const std::filesystem::path program = std::filesystem::path(SIGNDESK_RES).parent_path();
    std::vector<std::filesystem::path> modules{SIGNDESK_RES, program / "cutterman-res.so",
                                               program / "jobsheet-res.so"};
    for (const char* driver :
         {"amber", "beryl", "coral", "dune", "ember", "flint", "garnet", "heath"})
        modules.push_back(program / ("cutdrv-" + std::string(driver) + "-res.so"));
    return modules;
}

TEST_F(DialogTextFitTest, EveryDialogsTextsFitTheirBoxes) {
    std::ostringstream cut;
    int dialogs = 0, checked = 0;
    for (const std::filesystem::path& path : Modules()) {
        SCOPED_TRACE(path.string());
        // The library is opened twice: dlopen to read the resource directory symbol, LoadLibraryA
        // for the module handle that CreateDialogParamA takes.
        void* table = ::dlopen(path.c_str(), RTLD_NOW);
        ASSERT_NE(table, nullptr) << ::dlerror();
        const auto* directory =
            static_cast<const SdResourceDirectory*>(::dlsym(table, SD_RESOURCE_TABLE_SYMBOL));
        HINSTANCE module = ::LoadLibraryA(path.c_str());
        ASSERT_NE(directory, nullptr);
        ASSERT_NE(module, nullptr);
        for (std::uint32_t i = 0; i < directory->count; ++i) {
            const SdResourceEntry& entry = directory->entries[i];
            // Only dialogs named by a number are made; dialogs named by a string are skipped.
            if (entry.type != kDialogType || entry.name != nullptr) continue;
            ++dialogs;
            const std::string where =
                path.filename().string() + " dialog " + std::to_string(entry.id);
            HWND dialog =
                ::CreateDialogParamA(module, MAKEINTRESOURCEA(entry.id), owner, QuietDialog, 0);
            // A dialog that cannot be made is listed with the cut texts, so every other dialog is
            // still checked.
            if (dialog == nullptr) {
                cut << where << ": not made\n";
                continue;
            }
            // Only the dialog's direct children are walked; a control nested inside another is not
            // visited.
            for (HWND c = ::GetWindow(dialog, GW_CHILD); c != nullptr;
                 c = ::GetWindow(c, GW_HWNDNEXT)) {
                const std::string why = Cut(c);
                // Counts every child, including the ones Cut skips.
                ++checked;
                if (!why.empty())
                    cut << where << ", control " << ::GetDlgCtrlID(c) << " \"" << TextOf(c)
                        << "\": " << why << "\n";
            }
            ::DestroyWindow(dialog);
        }
        ::FreeLibrary(module);
        ::dlclose(table);
    }
    // These lower bounds keep the test from passing when few dialogs or controls were found.
    EXPECT_GT(dialogs, 80);
    EXPECT_GT(checked, 1000);
    EXPECT_EQ(cut.str(), "");
}

// The measure itself: a label one character too narrow is caught, a roomy one passes.
TEST_F(DialogTextFitTest, TheMeasureCatchesACutLabelAndPassesOneThatFits) {
    HWND label = ::CreateWindowExA(0, "Static", "Accuracy (1/100 mm):", WS_CHILD | SS_LEFT, 0, 0,
                                   400, 16, owner, nullptr, nullptr, nullptr);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(Cut(label), "");
    // Three pixels under the text's single-line width, the wrapped measure no longer fits the
    // 16-high box or its width.
    const int width = int(Measure(label, "Accuracy (1/100 mm):", 400, false).right);
    ::MoveWindow(label, 0, 0, width - 3, 16, FALSE);
    EXPECT_NE(Cut(label), "");
    HWND check =
        ::CreateWindowExA(0, "Button", "&Move the head onto each mark", WS_CHILD | BS_AUTOCHECKBOX,
                          0, 0, width, 16, owner, nullptr, nullptr, nullptr);
    ASSERT_NE(check, nullptr);
    ::MoveWindow(check, 0, 0,
                 int(Measure(check, "&Move the head onto each mark", 400, false).right) + 17, 16,
                 FALSE);
    EXPECT_EQ(Cut(check), "");
    ::MoveWindow(check, 0, 0,
                 int(Measure(check, "&Move the head onto each mark", 400, false).right) + 10, 16,
                 FALSE);
    // Adding only 10 leaves the text 7 pixels short of its room.
    EXPECT_NE(Cut(check), "");
}

} // namespace
