// The setup sheet of the template-language driver: what OK writes, what it refuses, and that
// the driver goes on with what was saved.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include <mfc/CWinApp.h>
#include <mfc/FrameworkStrings.h>
#include <testing/InputDriver.h>
#include <win32/KernelTesting.h>
#include <win32/controls.h>
#include <win32/help.h>
#include <win32/user.h>

#include "CoralTest.h"
#include "SheetScript.h"

namespace {

using namespace sheetscript;

// Page indexes as Type, Text, Click and Page take them.
constexpr int General = 0, Commands = 1, Serial = 2, Coordinates = 3;

// A comment line before the section, a comment and an unknown key inside it, and values in forms
// such as 1h, 0.10 and COM2:. The byte-for-byte comparisons prove that a save rewrites none of
// these.
const std::string kDevices = "; cutters\r\n"
                             "[Cutter]\r\n"
                             "Driver=cutdrv-coral.dll\r\n"
                             "Device=COM2:\r\n"
                             "MaxX=1000\r\n"
                             "NumberOfPens=1h\r\n"
                             "Accuracy=0.10\r\n"
                             "; keep this\r\n"
                             "Unknown=kept\r\n"
                             "FlowCtrl=2\r\n"
                             "MoveRel=PU#,#;\r\n"
                             "\r\n"
                             "[Other]\r\n"
                             "Driver=cutdrv-dune.dll\r\n";

// Replaces only the first match, and returns the text unchanged when `from` is absent. With an
// absent `from`, a row's expected file would silently equal its input.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    std::string::size_type at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

class SetupSheetTest : public CoralTest {
protected:
    // The section can be chosen, but every test here binds the default Cutter.
    PlotterDriver* Load(const std::string& bytes, const char* section = "Cutter") {
        ini_ = Path("Devices.ini");
        std::ofstream(ini_, std::ios::binary) << bytes;
        return Bind(section);
    }
    int RunSheet(PlotterDriver* driver, std::function<void(HWND)> script) {
        SetDialogScriptForClass("CSetupSheet", std::move(script));
        return driver->Setup(nullptr);
    }
};

// Each row works the sheet, then the file is compared byte for byte with what it must be.
TEST_F(SetupSheetTest, WritesExactlyTheChangedKeys) {
    // Each row gives a name for the trace, the file before, the script, the exact file after and
    // what Setup must return.
    struct Row {
        const char* what;
        std::string before;
        std::function<void(HWND)> script;
        std::string after;
        int result;
    };
    // A section without MaxX. The new key goes at the section's end, which here is also the end of
    // the file.
    const std::string sparse = "[Cutter]\r\nDriver=cutdrv-coral.dll\r\nDevice=LPT1\r\n";
    const Row rows[] = {
        {"change MaxX", kDevices,
         [](HWND s) {
             Type(s, General, 1003, "1200");
             Ok(s);
         },
         Replaced(kDevices, "MaxX=1000", "MaxX=1200"), 1},
        {"OK untouched", kDevices, [](HWND s) { Ok(s); }, kDevices, 1},
        {"Cancel after edits", kDevices,
         [](HWND s) {
             Type(s, General, 1003, "1500");
             Type(s, Commands, 1009, "IN;");
             Cancel(s);
         },
         kDevices, 0},
        {"RTS/CTS on FlowCtrl=2", kDevices,
         [](HWND s) {
             // FlowCtrl=2 stays as written. RTS/CTS=1 and XON/XOFF=1 are added after the section's
             // last key, before its blank line.
             Click(s, Serial, 550);
             Ok(s);
         },
         Replaced(kDevices, "MoveRel=PU#,#;\r\n", "MoveRel=PU#,#;\r\nRTS/CTS=1\r\nXON/XOFF=1\r\n"),
         1},
        {"sparse section and MaxX", sparse,
         [](HWND s) {
             Type(s, General, 1003, "2500");
             Ok(s);
         },
         sparse + "MaxX=2500\r\n", 1},
        {"rename", kDevices,
         [](HWND s) {
             // The old section stays untouched. A new section follows after a blank line, holding
             // the old keys in order plus MaxY=600 from 1004.
             Type(s, General, 1002, "Cutter 2");
             Type(s, General, 1004, "600");
             Ok(s);
         },
         kDevices + "\r\n[Cutter 2]\r\nDriver=cutdrv-coral.dll\r\nDevice=COM2:\r\nMaxX=1000\r\n"
                    "NumberOfPens=1h\r\nAccuracy=0.10\r\n; keep this\r\nUnknown=kept\r\n"
                    "FlowCtrl=2\r\nMoveRel=PU#,#;\r\nMaxY=600\r\n",
         1},
        {"template with blanks around it", kDevices,
         [](HWND s) {
             // A template with blanks at either end is written in quotes, so the blanks survive
             // being read back.
             Type(s, Commands, 1010, " PU; ");
             Ok(s);
         },
         Replaced(kDevices, "MoveRel=PU#,#;", "MoveRel=\" PU; \""), 1},
        {"same number written otherwise", kDevices,
         [](HWND s) {
             // 1024 shows Accuracy in hundredths, so "10.0" equals the 0.10 already held. The 1007
             // value also equals what is held, so OK changes no byte even though Setup gives 1.
             Type(s, General, 1024, "10.0");
             Type(s, General, 1007, "1");
             Ok(s);
         },
         kDevices, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The driver is loaded fresh from each row's own bytes, so no row sees another's writes.
        PlotterDriver* driver = Load(row.before);
        ASSERT_NE(driver, nullptr);
        EXPECT_EQ(RunSheet(driver, row.script), row.result);
        EXPECT_EQ(ReadFile(ini_), row.after);
    }
}

// Only Driver is present. The sheet must show the values the driver uses instead, and an OK
// without edits must not write those defaults into the file.
TEST_F(SetupSheetTest, ShowsWhatTheDriverUsesForAbsentKeys) {
    PlotterDriver* driver = Load("[Cutter]\r\nDriver=cutdrv-coral.dll\r\n");
    RunSheet(driver, [](HWND s) {
        EXPECT_EQ(Text(s, General, 1025), "0.5");  // ToolOffset
        EXPECT_EQ(Text(s, General, 1024), "20");   // Accuracy, hundredths
        EXPECT_EQ(Text(s, General, 1001), "LPT1"); // Device
        EXPECT_EQ(Text(s, General, 1003), "3000");
        EXPECT_EQ(Text(s, General, 1030), "mm/sec");
        EXPECT_EQ(Text(s, Serial, 1019), "2400"); // BaudRate 4
        EXPECT_EQ(Text(s, Serial, 1022), "1.5");  // StopBits 1
        EXPECT_EQ(Text(s, Serial, 1036), "60");
        EXPECT_EQ(Text(s, Commands, 1018), "PD#,#");
        // With no FlowCtrl key, RTS/CTS (550) is checked and 551 is not.
        EXPECT_TRUE(::IsDlgButtonChecked(Page(s, Serial), 550)) << "FlowCtrl 1 is RTS/CTS";
        EXPECT_FALSE(::IsDlgButtonChecked(Page(s, Serial), 551));
        Ok(s);
    });
    EXPECT_EQ(ReadFile(ini_), "[Cutter]\r\nDriver=cutdrv-coral.dll\r\n");
}

} // namespace

namespace {

// A field the driver does not take is hidden with its label: no label stands alone.
TEST_F(SetupSheetTest, AFieldLeftOutTakesItsLabelWithIt) {
    PlotterDriver* driver = Load("[Cutter]\r\nDriver=cutdrv-coral.dll\r\n");
    RunSheet(driver, [](HWND s) {
        HWND page = Page(s, General);
        int hidden = 0;
        // For each hidden Edit, the window just before it in child order is taken as its label and
        // must be hidden too. Class names are compared without regard to case.
        for (HWND w = ::GetWindow(page, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
            char kind[16] = {};
            ::GetClassNameA(w, kind, sizeof kind);
            if (strcasecmp(kind, "Edit") != 0 || ::IsWindowVisible(w)) continue;
            ++hidden;
            HWND label = ::GetWindow(w, GW_HWNDPREV);
            ASSERT_NE(label, nullptr);
            char text[64] = {};
            ::GetWindowTextA(label, text, sizeof text);
            EXPECT_FALSE(::IsWindowVisible(label)) << "label \"" << text << "\" stays";
        }
        // At least one hidden field is needed; otherwise the loop checked nothing.
        EXPECT_GT(hidden, 0) << "the driver takes every field: the test shows nothing";
        Ok(s);
    });
}

// Apply writes at once and the sheet goes on from what it wrote; Cancel afterwards writes
// nothing more and gives 0, but the driver has taken the applied keys.
TEST_F(SetupSheetTest, ApplyWritesAndTheSheetGoesOn) {
    PlotterDriver* driver = Load(kDevices);
    EXPECT_EQ(RunSheet(driver,
                       [](HWND s) {
                           // Apply saves MaxX=1200 and keeps the sheet open. A second Apply
                           // returns false while nothing has changed. The MaxY typed afterwards is
                           // dropped by Cancel, so Setup gives 0.
                           Type(s, General, 1003, "1200");
                           EXPECT_TRUE(Sheet(s)->PressButton(PSBTN_APPLYNOW));
                           EXPECT_TRUE(::IsWindowVisible(s));
                           // Nothing is left to apply until the next edit.
                           EXPECT_FALSE(Sheet(s)->PressButton(PSBTN_APPLYNOW));
                           Type(s, General, 1004, "700");
                           Cancel(s);
                       }),
              0);
    EXPECT_EQ(ReadFile(ini_), Replaced(kDevices, "MaxX=1000", "MaxX=1200"));
    // 1200 at the 40 per unit that turns MaxX=1000 into 40000 gives 48000, so Apply already
    // reloaded the driver.
    EXPECT_EQ(driver->maxX, 48000);
}

// A setup that saves the device under a new name tells the owner that name once, the last
// one when Apply saved under another before; the driver stays on its own section.
TEST_F(SetupSheetTest, ANewNameSavedIsToldToTheOwner) {
    struct Row {
        const char* what;
        std::function<void(HWND)> script;
        std::vector<std::string> told;
    };
    // The owner is told the trimmed name (" Shop Cutter "), nothing for "cutter" (the section's
    // own name in other case), nothing for a rename that Cancel drops, the applied name when
    // Cancel follows Apply, and only the last name when OK follows an applied rename.
    const Row rows[] = {
        {"renamed",
         [](HWND s) {
             Type(s, General, 1002, " Shop Cutter ");
             Ok(s);
         },
         {"Shop Cutter"}},
        {"same name",
         [](HWND s) {
             Type(s, General, 1002, "cutter");
             Type(s, General, 1004, "600");
             Ok(s);
         },
         {}},
        {"renamed, then cancelled",
         [](HWND s) {
             Type(s, General, 1002, "Shop Cutter");
             Cancel(s);
         },
         {}},
        {"applied, then cancelled",
         [](HWND s) {
             Type(s, General, 1002, "Shop Cutter");
             EXPECT_TRUE(Sheet(s)->PressButton(PSBTN_APPLYNOW));
             Cancel(s);
         },
         {"Shop Cutter"}},
        {"applied, then renamed again",
         [](HWND s) {
             Type(s, General, 1002, "Shop Cutter");
             EXPECT_TRUE(Sheet(s)->PressButton(PSBTN_APPLYNOW));
             Type(s, General, 1002, "Shop Cutter 2");
             Ok(s);
         },
         {"Shop Cutter 2"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Cleared for each row so the list holds only that row's reports.
        plotter_.savedAs.clear();
        PlotterDriver* driver = Load(kDevices);
        ASSERT_NE(driver, nullptr);
        RunSheet(driver, row.script);
        EXPECT_EQ(plotter_.savedAs, row.told);
        // maxX stays at 40000 from MaxX=1000 in every row, so even an applied rename leaves the
        // driver on its own section.
        EXPECT_EQ(driver->maxX, 40000) << "the driver keeps its own section (MaxX=1000)";
    }
}

// Tab from Name walks the General page's fields in order and Shift+Tab walks them back, each
// field's text selected on arrival: what is typed then replaces that field's text and nothing
// else. Port is a drop-down box, whose focus lies in its field; this driver takes no pause,
// force or acceleration, so the walk ends at the check box.
TEST_F(SetupSheetTest, TabAndShiftTabWalkTheGeneralPage) {
    PlotterDriver* driver = Load(kDevices);
    RunSheet(driver, [](HWND s) {
        HWND page = Page(s, General);
        // The expected focus order from Name to the check box; the backward walk reads the same
        // list in reverse.
        const std::vector<int> walk = {1002, 1001, 1006, 1005, 1003, 1004,
                                       1007, 1024, 1027, 1026, 1025, 1028};
        constexpr int kCheckBox = 1028;
        std::map<int, std::string> texts;
        // Holds the expected text of every field but the check box; after each step, all of them
        // are compared.
        for (int id : walk)
            if (id != kCheckBox) texts[id] = Text(s, General, id);
        // The page's control that holds the focus: a box for its field.
        auto focused = [page] {
            HWND focus = ::GetFocus();
            while (focus != nullptr && ::GetParent(focus) != page)
                focus = ::GetParent(focus);
            return focus != nullptr ? ::GetDlgCtrlID(focus) : 0;
        };
        int typed = 0;
        // Fields get 40, 41 and so on in the order visited. Because each field's text is selected
        // on arrival, typing replaces it, and every other field must keep its text. On the check
        // box, space must toggle it.
        auto typeInto = [&](int id) {
            if (id == kCheckBox) {
                const UINT before = ::IsDlgButtonChecked(page, id);
                sdtest::PressKey(VK_SPACE);
                EXPECT_NE(::IsDlgButtonChecked(page, id), before) << "space on the check box";
            } else {
                texts[id] = std::to_string(40 + typed++);
                sdtest::TypeText(texts[id]);
            }
            for (const auto& [other, text] : texts)
                EXPECT_EQ(Text(s, General, other), text) << "control " << other;
        };
        // Focus is placed on Name directly; from there only Tab and Shift+Tab move it.
        sdtest::FocusControl(page, walk.front());
        typeInto(walk.front());
        for (std::size_t i = 1; i < walk.size(); ++i) {
            sdtest::PressKey(VK_TAB);
            ASSERT_EQ(focused(), walk[i]) << "Tab from " << walk[i - 1];
            typeInto(walk[i]);
        }
        // Walks back from the last entry to the second, each Shift+Tab landing on the entry
        // before. Fields are typed into again, with new numbers.
        for (std::size_t i = walk.size() - 1; i > 0; --i) {
            sdtest::KeyDown(VK_SHIFT);
            sdtest::PressKey(VK_TAB);
            sdtest::KeyUp(VK_SHIFT);
            ASSERT_EQ(focused(), walk[i - 1]) << "Shift+Tab from " << walk[i];
            typeInto(walk[i - 1]);
        }
        Cancel(s);
    });
}

// The Port box (and its field) tells where the cut goes when the pointer rests on it, and F1
// on any page opens that page's section of the help's Cutter Setup page.
TEST_F(SetupSheetTest, ThePortBoxHasATipAndF1OpensThePagesHelp) {
    CWinApp app("signdesk");
    PlotterDriver* driver = Load(kDevices);
    EXPECT_EQ(
        RunSheet(driver,
                 [](HWND s) {
                     HWND page = Page(s, General);
                     HWND port = ::GetDlgItem(page, 1001);
                     ASSERT_NE(port, nullptr);
                     // Searches the desktop's child windows for a tooltip control owned by the
                     // page or the sheet; if there are several, the last one found is kept.
                     HWND tip = nullptr;
                     for (HWND w = ::GetWindow(::GetDesktopWindow(), GW_CHILD); w;
                          w = ::GetWindow(w, GW_HWNDNEXT)) {
                         char kind[32] = {};
                         ::GetClassNameA(w, kind, sizeof kind);
                         const HWND owner = ::GetWindow(w, GW_OWNER);
                         if (std::string(kind) == TOOLTIPS_CLASSA && (owner == page || owner == s))
                             tip = w;
                     }
                     EXPECT_NE(tip, nullptr) << "the general page has tips";
                     // Both the box and its child field must carry the tip. TTM_GETTEXTA finds the
                     // tool by the page as hwnd and the control as uId.
                     for (HWND over : {port, ::GetWindow(port, GW_CHILD)}) {
                         if (tip == nullptr) break;
                         char text[80] = {};
                         TOOLINFOA info{};
                         info.cbSize = sizeof info;
                         info.hwnd = page;
                         info.uId = reinterpret_cast<UINT_PTR>(over);
                         info.lpszText = text;
                         ::SendMessageA(tip, TTM_GETTEXTA, sizeof text,
                                        reinterpret_cast<LPARAM>(&info));
                         EXPECT_NE(std::string(text).find("Where the cut goes"), std::string::npos)
                             << text;
                     }
                     SdClearHelpLog();
                     // Each page index is paired with the context its F1 must log. The log is
                     // cleared first, so log.back() is the record of this press.
                     const std::pair<int, ULONG_PTR> pages[] = {{General, 0x20000 + 0x5000 + 201},
                                                                {Serial, 0x20000 + 0x5000 + 203}};
                     for (const auto& [index, context] : pages) {
                         Sheet(s)->SetActivePage(index);
                         sdtest::PressKey(s, VK_F1);
                         const std::vector<SdHelpRecord> log = SdHelpLog();
                         ASSERT_FALSE(log.empty());
                         EXPECT_EQ(log.back().data, context);
                     }
                     Cancel(s);
                 }),
        0);
}

} // namespace
