/*
 * Runs the maintenance dialog through InstallerTree with scripted clicks, then checks the user's
 * Devices.ini and Devices.old. It also checks that files in the program folder stay untouched, and
 * what message boxes appear. Each script runs inside the open dialog, so it can check control
 * state between clicks. It can also write files itself, to stand for changes made while the dialog
 * is open. The last tests cover dialog texts read from Cutters.txt, and the program-choice dialog
 * shown when more than one program qualifies.
 */
#include <gtest/gtest.h>

#include "InstallerTree.h"

namespace {

using namespace sdtest;

class MaintenanceModeTest : public InstallerTree {};

// Hand-edited: comments, unknown keys, LF ends, hex values, the printer's own section, a
// look-alike name, and no line end at the end.
const std::string kHandEdited = "; my cutters\n"
                                "[Gamma]\n"
                                "Driver=cutdrv-flint.dll\n"
                                "Speed=1Ah ; hex\n"
                                "\n"
                                "[Universal Gamma]\n"
                                "Mine=1\n"
                                "[Gamma 2]\n"
                                "Unknown=kept\n"
                                "[Beta Cutter]\n"
                                "MaxX=12Ch";

// The user's file has three listed names, with [Universal Gamma] left out. Adding Alpha Cutter and
// removing Gamma keeps the count at three. Update is enabled only while changes are pending and is
// disabled again after it runs.
TEST_F(MaintenanceModeTest, AddRemoveUpdateQuitEditOnlyTheUsersFileAndOnlyThoseSections) {
    Write(UserData() + "Devices.ini", kHandEdited);
    Write(Program() + "Devices.ini", "[Shipped]\r\n");
    int status = RunMaintenance([](HWND d) {
        EXPECT_EQ(GetFocus(), GetDlgItem(d, IDC_QUIT));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDC_UPDATE)));
        EXPECT_EQ(SendDlgItemMessageA(d, IDC_INSTALLED_LIST, LB_GETCOUNT, 0, 0), 3);
        Select(d, IDC_MASTER_LIST, "Alpha Cutter");
        Click(d, IDC_ADD);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, IDC_UPDATE)));
        Select(d, IDC_INSTALLED_LIST, "Gamma");
        Click(d, IDC_REMOVE);
        Click(d, IDC_UPDATE);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDC_UPDATE)));
        EXPECT_EQ(SendDlgItemMessageA(d, IDC_INSTALLED_LIST, LB_GETCOUNT, 0, 0), 3);
        Click(d, IDC_QUIT);
    });
    EXPECT_EQ(status, 0);

    const std::string master = MasterFixture();
    // Cuts Alpha Cutter's section out of the master fixture, from its header up to and including
    // the LF before the blank line that precedes [Beta.
    const std::string alpha =
        master.substr(master.find("[Alpha"), master.find("\n\n[Beta") + 1 - master.find("[Alpha"));
    // Gamma's section goes along with its blank line. MaxX=12Ch gets the file's own LF end, then a
    // blank line, then Alpha's section.
    EXPECT_EQ(Read(UserData() + "Devices.ini"), "; my cutters\n"
                                                "[Universal Gamma]\n"
                                                "Mine=1\n"
                                                "[Gamma 2]\n"
                                                "Unknown=kept\n"
                                                "[Beta Cutter]\n"
                                                "MaxX=12Ch\n"
                                                "\n" +
                                                    alpha);
    // The backup is the hand-edited file exactly as it was before the update.
    EXPECT_EQ(Read(UserData() + "Devices.old"), kHandEdited);
    // Only the user's file is edited; the program folder gains neither a changed Devices.ini, a
    // Plot.ini nor a backup.
    EXPECT_EQ(Read(Program() + "Devices.ini"), "[Shipped]\r\n");
    EXPECT_FALSE(Read(Program() + "Plot.ini"));
    EXPECT_FALSE(Read(Program() + "Devices.old"));
}

// With no user file yet, the shipped file is copied. The Add is never applied because Quit comes
// without Update, so the copy stays as shipped and no backup is made.
TEST_F(MaintenanceModeTest, TheFirstUseCopiesTheShippedFileAndQuitWritesNothing) {
    Write(Program() + "Devices.ini", "[Gamma]\r\nDriver=x\r\n");
    RunMaintenance([](HWND d) {
        Select(d, IDC_MASTER_LIST, "Alpha Cutter");
        Click(d, IDC_ADD);
        Click(d, IDC_QUIT);
    });
    EXPECT_EQ(Read(UserData() + "Devices.ini"), "[Gamma]\r\nDriver=x\r\n");
    EXPECT_FALSE(Read(UserData() + "Devices.old"));
}

// The update reads the file as it is when Update is clicked, so [Theirs] survives the first
// removal. Removing [Theirs] afterwards replaces the backup with the file as it was before that
// second update.
TEST_F(MaintenanceModeTest, AnUpdateKeepsSectionsThatAppearedMeanwhileAndRenewsTheBackup) {
    Write(UserData() + "Devices.ini", "[Gamma]\r\n[Beta Cutter]\r\n");
    RunMaintenance([this](HWND d) {
        Select(d, IDC_INSTALLED_LIST, "Gamma");
        Click(d, IDC_REMOVE);
        // Another program adds a section while the dialog is open.
        Write(UserData() + "Devices.ini", "[Gamma]\r\n[Beta Cutter]\r\n[Theirs]\r\nk=1\r\n");
        Click(d, IDC_UPDATE);
        EXPECT_EQ(Read(UserData() + "Devices.ini"), "[Beta Cutter]\r\n[Theirs]\r\nk=1\r\n");
        Select(d, IDC_INSTALLED_LIST, "Theirs");
        Click(d, IDC_REMOVE);
        Click(d, IDC_UPDATE);
        Click(d, IDC_QUIT);
    });
    EXPECT_EQ(Read(UserData() + "Devices.ini"), "[Beta Cutter]\r\n");
    // Each update that removed sections kept the file as it was before it.
    EXPECT_EQ(Read(UserData() + "Devices.old"), "[Beta Cutter]\r\n[Theirs]\r\nk=1\r\n");
}

TEST_F(MaintenanceModeTest, AMissingNameIsToldAndTheNextIsStillAdded) {
    Write(UserData() + "Devices.ini", "");
    Write(UserData() + "Devices.mst", "");
    // Answers the one message box that reports Gamma as missing.
    PushMessageBoxAnswer(IDOK);
    int status = RunMaintenance([this](HWND d) {
        Select(d, IDC_MASTER_LIST, "Gamma");
        Click(d, IDC_ADD);
        Select(d, IDC_MASTER_LIST, "Beta Cutter");
        Click(d, IDC_ADD);
        // The master list loses Gamma before the update.
        std::string master = MasterFixture();
        // Keeps only the part of the master that comes before [Gamma], so the name disappears
        // after it was added but before Update.
        WriteMaster(master.substr(0, master.find("[Gamma]")));
        Click(d, IDC_UPDATE);
        Click(d, IDC_QUIT);
    });
    std::string devices = *Read(UserData() + "Devices.ini");
    EXPECT_EQ(devices.find("[Gamma]"), std::string::npos);
    EXPECT_NE(devices.find("[Beta Cutter]"), std::string::npos);
    // Told, with the name, and the run does not end as a success.
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_EQ(MessageBoxLog()[0].text,
              "These cutters were not added, as Devices.mst holds no definition of them:\r\nGamma");
    EXPECT_EQ(MessageBoxLog()[0].caption, "Oops");
    // The run still ends, but with status 1 because one name could not be added.
    EXPECT_EQ(status, 1);
}

// Removing Gamma also removes its printer's header, which leaves the file empty. Adding Gamma
// again appends to that empty file, so the result starts with the CR LF blank line of an empty
// file.
TEST_F(MaintenanceModeTest, APrintersHeaderOfTheRemovedNameGoesAndTheCutterIsAddedAgain) {
    const std::string twin = *Read(SD_TEST_DATA_DIR "/r3-device-list-protected-twin-after.ini");
    Write(UserData() + "Devices.ini", twin);
    int status = RunMaintenance([this](HWND d) {
        Select(d, IDC_INSTALLED_LIST, "Gamma");
        Click(d, IDC_REMOVE);
        Click(d, IDC_UPDATE);
        EXPECT_EQ(Read(UserData() + "Devices.ini"), "");
        EXPECT_EQ(SendDlgItemMessageA(d, IDC_INSTALLED_LIST, LB_GETCOUNT, 0, 0), 0);
        Select(d, IDC_MASTER_LIST, "Gamma");
        Click(d, IDC_ADD);
        Click(d, IDC_UPDATE);
        EXPECT_EQ(SendDlgItemMessageA(d, IDC_INSTALLED_LIST, LB_GETCOUNT, 0, 0), 1);
        Click(d, IDC_QUIT);
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Read(UserData() + "Devices.ini"),
              "\r\n[Gamma]\nDriver=cutdrv-flint.dll\nDevice=out.plt\n");
    // The backup still holds the file as it was before the removal.
    EXPECT_EQ(Read(UserData() + "Devices.old"), twin);
}

// The master's only listed name is Gamma, and its section is copied from the first plain [Gamma]
// header, not from the printer's header before it. The installed list then shows Mine and Gamma.
TEST_F(MaintenanceModeTest, AListedNameBehindAPrintersHeaderIsCopied) {
    WriteMaster(*Read(SD_TEST_DATA_DIR "/r3-device-list-protected-twin-first.ini"));
    Write(UserData() + "Devices.ini", "[Mine]\r\n");
    int status = RunMaintenance([](HWND d) {
        EXPECT_EQ(SendDlgItemMessageA(d, IDC_MASTER_LIST, LB_GETCOUNT, 0, 0), 1);
        Select(d, IDC_MASTER_LIST, "Gamma");
        Click(d, IDC_ADD);
        Click(d, IDC_UPDATE);
        EXPECT_EQ(SendDlgItemMessageA(d, IDC_INSTALLED_LIST, LB_GETCOUNT, 0, 0), 2);
        Click(d, IDC_QUIT);
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Read(UserData() + "Devices.ini"), "[Mine]\r\n\r\n[Gamma]\r\nk=2\r\n");
    EXPECT_TRUE(MessageBoxLog().empty());
}

TEST_F(MaintenanceModeTest, MissingMasterListClosesTheDialog) {
    std::filesystem::remove(Program() + "Devices.mst");
    PushMessageBoxAnswer(IDOK);
    // The dialog must never open; the only thing expected is the box about the missing master,
    // answered with OK.
    int status = RunMaintenance([](HWND) { ADD_FAILURE() << "the dialog should have closed"; });
    EXPECT_EQ(status, 0);
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_EQ(MessageBoxLog()[0].text, "Plotter definition file missing\r\n:Program will close");
    AllowUnscriptedDialogs();
}

// Cutters.txt lines of the form "N:text" set texts by number: 1 is the caption and 4 the Add
// button. Text after the colon is kept as is, leading blank included. A number the file lacks
// gives an empty text, so Quit shows nothing. A missing file gives the defaults and a "Missing
// File" box.
TEST_F(MaintenanceModeTest, TextsComeFromTheFileOrTheDefaults) {
    struct Case {
        const char* what;
        const char* file; // null: none
        const char* caption;
        const char* add;
        const char* quit;
    } cases[] = {
        {"missing", nullptr, "Cutter Update / remover", "ADD >>", "Quit"},
        {"partial", "1:Mine\n4: Add\n", "Mine", " Add", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Scripts and message boxes are cleared for each case, since both cases run within one
        // test.
        SdClearDialogScripts();
        SdClearMessageBoxes();
        std::filesystem::remove(Program() + "Cutters.txt");
        if (c.file) Write(Program() + "Cutters.txt", c.file);
        Write(UserData() + "Devices.ini", "");
        if (!c.file) PushMessageBoxAnswer(IDOK);
        RunMaintenance([&](HWND d) {
            EXPECT_EQ(TextOf(d, IDC_ADD), c.add);
            EXPECT_EQ(TextOf(d, IDC_QUIT), c.quit);
            char caption[128];
            GetWindowTextA(d, caption, sizeof caption);
            EXPECT_STREQ(caption, c.caption);
            Click(d, IDC_QUIT);
        });
        if (!c.file) {
            ASSERT_EQ(MessageBoxLog().size(), 1u);
            EXPECT_EQ(MessageBoxLog()[0].caption, "Missing File");
        }
    }
}

TEST_F(MaintenanceModeTest, SeveralProgramsAskOnceAndTheAnswerNamesTheDataFolder) {
    // Two programs qualify, signdesk and letterer. plotview is never offered, and signdesk_tests
    // has no .so file beside it, so it is not offered either.
    MakeProgram(Program() + "letterer");
    Write(Program() + "letterer.so", "");
    MakeProgram(Program() + "plotview"); // never a candidate
    Write(Program() + "plotview.so", "");
    MakeProgram(Program() + "signdesk_tests"); // no resource module: no candidate
    Write(DataFolder().string() + "/letterer/Devices.ini", "[Gamma]\r\n");
    int asked = 0;
    SetDialogScriptForClass(kSelectProgramClass, [&](HWND d) {
        ++asked;
        EXPECT_EQ(SendDlgItemMessageA(d, IDC_PROGRAM_LIST, LB_GETCOUNT, 0, 0), 2);
        Select(d, IDC_PROGRAM_LIST, "letterer");
        Click(d, IDC_PROGRAM_NEXT);
    });
    RunMaintenance([](HWND d) {
        Select(d, IDC_INSTALLED_LIST, "Gamma");
        Click(d, IDC_REMOVE);
        Click(d, IDC_UPDATE);
        Click(d, IDC_QUIT);
    });
    // The choice is asked once, and the update edits letterer's data folder only. No user
    // Devices.ini is created for signdesk.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Read(DataFolder().string() + "/letterer/Devices.ini"), "");
    EXPECT_FALSE(Read(UserData() + "Devices.ini"));
}

// Closing the choice with WM_CLOSE keeps the first sorted entry, letterer. That is why the
// installed list shows the single Gamma from letterer's file.
TEST_F(MaintenanceModeTest, ClosingTheProgramChoiceAnotherWayKeepsTheFirstEntry) {
    MakeProgram(Program() + "letterer");
    Write(Program() + "letterer.so", "");
    Write(DataFolder().string() + "/letterer/Devices.ini", "[Gamma]\r\n");
    SetDialogScriptForClass(kSelectProgramClass, [](HWND d) {
        // Entries show sorted, and the first one is the answer before anything is chosen.
        EXPECT_EQ(SendDlgItemMessageA(d, IDC_PROGRAM_LIST, LB_GETCURSEL, 0, 0), 0);
        char caption[64];
        GetWindowTextA(d, caption, sizeof caption);
        EXPECT_STREQ(caption, "Select Program");
        SendMessageA(d, WM_CLOSE, 0, 0);
    });
    RunMaintenance([](HWND d) {
        EXPECT_EQ(SendDlgItemMessageA(d, IDC_INSTALLED_LIST, LB_GETCOUNT, 0, 0), 1);
        Click(d, IDC_QUIT);
    });
}

} // namespace
