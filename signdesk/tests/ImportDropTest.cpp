// Files dropped on the program's main window, as the program is wired: each becomes one
// selected object in one undo step; a refused one adds nothing, shows why and beeps.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <doc/CSignDoc.h>
#include <model/CPathObj.h>
#include <model/CUndoStep.h>
#include <win32/shellapi.h>
#include <win32/user.h>

#include "ProgramWiring.h"
#include "SignAppFixture.h"

namespace {

class ImportDropTest : public SignAppTest {};

// Appends one record: a command byte, then the first four bytes of x and of y in the machine's own
// byte order, so with 4-byte floats each record takes 9 bytes.
void PutRecord(std::string& b, unsigned char cmd, float x, float y) {
    b.push_back(char(cmd));
    b.append(reinterpret_cast<const char*>(&x), 4);
    b.append(reinterpret_cast<const char*>(&y), 4);
}

TEST_F(ImportDropTest, ThreeDropsTheSecondRefused) {
    WireProgram(*app);
    ASSERT_TRUE(Start());
    auto* doc = dynamic_cast<CSignDoc*>(Frame()->GetActiveDocument());
    ASSERT_NE(doc, nullptr);
    // Both counts are taken before the drop, so the checks below hold whatever the freshly started
    // document already contains.
    const int before = doc->m_sheet.GetSize();
    const int steps = doc->GetStepCount();

    const std::filesystem::path dir = DataFolder() / "drops";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "a.wpf", std::ios::binary)
        << "Path Layer=1 Color=R0G0B255\r\nSubPath 0 0\r\n L 10 0\r\n L 10 10\r\n L 0 0\r\n"
           "EndSubPath\r\nEndPath\r\n";
    // The file opens with "RTC2" but holds no bitmap; it is the refused file of the three, and its
    // message is checked below.
    std::ofstream(dir / "b.rtc", std::ios::binary) << "RTC2 not a project bitmap";
    std::string records;
    // Three records make c.bez 27 bytes long; it is expected to become the last object added.
    PutRecord(records, 1, 0, 0);
    PutRecord(records, 2, 500, 0);
    PutRecord(records, 2, 500, 500);
    std::ofstream(dir / "c.bez", std::ios::binary) << records;
    const std::string a = (dir / "a.wpf").string(), b = (dir / "b.rtc").string(),
                      c = (dir / "c.bez").string();
    const char* paths[] = {a.c_str(), b.c_str(), c.c_str()};

    // Queues the answer for the single message box the refused file raises, so the drop does not
    // wait on it.
    PushMessageBoxAnswer(IDOK);
    SdResetBeeps();
    Frame()->SendMessage(WM_DROPFILES, WPARAM(SdMakeDropFiles(paths, 3, POINT{10, 10})));
    // SendMessage has run the drop handler already; pumping lets any messages it posted run before
    // the checks.
    PumpMessages();

    EXPECT_EQ(SdBeepCount(), 1);
    // Three files in, one refused: two objects added, at before and before + 1.
    ASSERT_EQ(doc->m_sheet.GetSize(), before + 2);
    CSignObj* last = doc->m_sheet.GetObj(before + 1);
    EXPECT_NE(dynamic_cast<CPathObj*>(last), nullptr);
    EXPECT_TRUE(last->m_bSelected);
    // Only the object from the last accepted file stays selected; the earlier one loses its
    // selection.
    EXPECT_FALSE(doc->m_sheet.GetObj(before)->m_bSelected);
    // One undo step per accepted file, so two, and the newest is named "Import".
    ASSERT_EQ(doc->GetStepCount(), steps + 2);
    EXPECT_STREQ(LPCSTR(doc->GetStep(steps + 1)->m_strName), "Import");
    const auto log = MessageBoxLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].text.find("not a bitmap saved by signdesk"), std::string::npos) << log[0].text;
    EXPECT_TRUE(doc->IsModified());
    // Clearing the flag keeps Exit from asking to save the changed document.
    doc->SetModifiedFlag(FALSE);
    Exit();
}

// Another window of the desktop is active when a file arrives: the program's window comes
// forward before the file is read.
TEST_F(ImportDropTest, ADropActivatesTheMainWindowFirst) {
    WireProgram(*app);
    ASSERT_TRUE(Start());
    auto* doc = dynamic_cast<CSignDoc*>(Frame()->GetActiveDocument());
    ASSERT_NE(doc, nullptr);
    const std::filesystem::path file = DataFolder() / "drop.wpf";
    std::ofstream(file, std::ios::binary)
        << "Path Layer=1 Color=R0G0B255\r\nSubPath 0 0\r\n L 10 0\r\n L 10 10\r\n L 0 0\r\n"
           "EndSubPath\r\nEndPath\r\n";
    HWND other = ::CreateWindowExA(0, "STATIC", "other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                                   nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    ::SetActiveWindow(other);
    ASSERT_EQ(::GetActiveWindow(), other);
    const std::string path = file.string();
    const char* paths[] = {path.c_str()};
    const int before = doc->m_sheet.GetSize();
    Frame()->SendMessage(WM_DROPFILES, WPARAM(SdMakeDropFiles(paths, 1, POINT{10, 10})));
    PumpMessages();
    // The drop itself must bring the main frame forward over the popup made active above.
    EXPECT_EQ(::GetActiveWindow(), Frame()->m_hWnd);
    EXPECT_EQ(doc->m_sheet.GetSize(), before + 1);
    ::DestroyWindow(other);
    doc->SetModifiedFlag(FALSE);
    Exit();
}

} // namespace
