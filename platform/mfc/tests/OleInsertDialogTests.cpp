// The insert-object dialog: its preselected choice, the file choice, and an empty type list.

#include <gtest/gtest.h>

#include <string>

#include "mfc/COleInsertDialog.h"
#include "testing/DialogDriver.h"
#include "testing/PlatformTest.h"
#include "win32/controls.h"
#include "win32/user.h"
#include "win32/userdraw.h"
#include "win32/wingdi.h"

using OleInsertDialogTest = PlatformTest;

// The empty type list is explained, in words that show whole, with what to do instead.
TEST_F(OleInsertDialogTest, CreateNewIsPreselectedAndNoObjectTypeIsOffered) {
    // IOF_SELECTCREATENEW asks for Create New to be checked when the dialog opens, and the script
    // checks that state before it touches anything.
    COleInsertDialog dialog(IOF_SELECTCREATENEW);
    // The script is given the dialog's window and ends the dialog with the click on OK, so DoModal
    // below returns only after every check in it has run.
    SetDialogScriptForClass("COleInsertDialog", [](HWND hwnd) {
        EXPECT_EQ(::IsDlgButtonChecked(hwnd, SD_INSERT_CREATE_NEW), UINT(BST_CHECKED));
        EXPECT_EQ(::IsDlgButtonChecked(hwnd, SD_INSERT_FROM_FILE), UINT(BST_UNCHECKED));
        // A count of zero means no object type is offered at all, which is the case the note must
        // explain.
        EXPECT_EQ(::SendDlgItemMessageA(hwnd, SD_INSERT_TYPES, LB_GETCOUNT, 0, 0), 0);
        const HWND note = ::GetDlgItem(hwnd, SD_INSERT_NONE_NOTE);
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(::IsWindowVisible(note));
        char text[256] = {};
        // GetWindowTextA returns how many characters it read, and DrawTextA below measures exactly
        // those characters.
        const int length = ::GetWindowTextA(note, text, sizeof text);
        // rfind with a start position of 0 can only match at the front, so this checks that the
        // note begins with the phrase rather than merely containing it.
        EXPECT_EQ(std::string(text).rfind("No object types are installed", 0), 0u) << text;
        EXPECT_NE(std::string(text).find("paste or import"), std::string::npos) << text;
        RECT box{}, need{};
        ::GetClientRect(note, &box);
        // need keeps the note's width and a height of zero; DT_CALCRECT with DT_WORDBREAK wraps
        // the text to that width and grows need.bottom to the height the wrapped lines take.
        need.right = box.right;
        HDC dc = ::GetDC(note);
        // The note's own font goes into the DC so the measure matches what the note draws; the old
        // object is put back before the DC is released.
        const HGDIOBJ old =
            ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageA(note, WM_GETFONT, 0, 0)));
        ::DrawTextA(dc, text, length, &need, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        ::SelectObject(dc, old);
        ::ReleaseDC(note, dc);
        // A wrapped height taller than the note would cut off its last lines.
        EXPECT_LE(need.bottom, box.bottom) << "the note shows whole";
        EXPECT_LE(need.right, box.right);
        sdtest::Click(hwnd, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // With no type in the list, Create New comes back with an empty type name.
    EXPECT_EQ(dialog.GetSelectionType(), UINT(COleInsertDialog::createNewItem));
    EXPECT_TRUE(dialog.GetTypeName().IsEmpty());
}

TEST_F(OleInsertDialogTest, FromFileGivesTheTypedPath) {
    COleInsertDialog dialog(IOF_SELECTCREATENEW);
    SetDialogScriptForClass("COleInsertDialog", [](HWND hwnd) {
        sdtest::Click(hwnd, SD_INSERT_FROM_FILE);
        sdtest::Type(hwnd, SD_INSERT_FILE, "/tmp/picture.bmp");
        sdtest::Click(hwnd, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetSelectionType(), UINT(COleInsertDialog::insertFromFile));
    // The path comes back exactly as it was typed.
    EXPECT_EQ(std::string(LPCSTR(dialog.GetPathName())), "/tmp/picture.bmp");
}

TEST_F(OleInsertDialogTest, CancelLeavesNothingChosen) {
    // IOF_SELECTCREATEFROMFILE preselects From File instead of Create New.
    COleInsertDialog dialog(IOF_SELECTCREATEFROMFILE);
    SetDialogScriptForClass("COleInsertDialog", [](HWND hwnd) {
        EXPECT_EQ(::IsDlgButtonChecked(hwnd, SD_INSERT_FROM_FILE), UINT(BST_CHECKED));
        sdtest::Click(hwnd, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(dialog.GetPathName().IsEmpty());
}
