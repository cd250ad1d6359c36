// The path library's errors end in the program's one home, wherever they come from: a command,
// a tool's mouse work, a paint, a weld of outlines past the library's limits. Each is told in
// words that say what could not be done and why, the design is as the newest undo step left it
// with its undo list whole, and the program goes on. The program is wired as it runs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <doc/CSignDoc.h>
#include <mfc/CArchive.h>
#include <mfc/CCmdUI.h>
#include <mfc/CMemFile.h>
#include <model/CPathObj.h>
#include <pathkit/Exceptions.h>
#include <select/SelectMode.h>
#include <select/WeldMode.h>
#include <sheet/COleOperatingMode.h>
#include <support/CPathLibraryException.h>
#include <testing/InputDriver.h>
#include <view/CSignView.h>

#include "ProgramWiring.h"
#include "SignAppFixture.h"

namespace {

constexpr UINT Paste = 57637; // "Paste" by its tip
constexpr const char* TooComplex =
    "The outlines are too complex: they need more points, contours or crossings than signdesk "
    "can hold.";

// A tool whose work changes the design, then meets the path library's limit: on Paste, on a
// press of the left button (holding the pointer) and, when asked, in every paint.
class LimitMode : public COleOperatingMode {
public:
    explicit LimitMode(CSignDoc& doc) : doc_(doc) {}
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pInfo) override {
        if (nID != Paste) return COleOperatingMode::OnCmdMsg(nID, nCode, pExtra, pInfo);
        if (nCode == CN_UPDATE_COMMAND_UI) {
            static_cast<CCmdUI*>(pExtra)->Enable(TRUE);
            return TRUE;
        }
        if (nCode != CN_COMMAND) return FALSE;
        if (pInfo == nullptr) ChangeThenFail();
        return TRUE;
    }
    BOOL OnLButtonDown(UINT, int, int) override {
        view->SetCapture();
        ChangeThenFail();
        return TRUE;
    }
    void OnDrawContent(CDC*, const floatTMatrix*) override {
        ++paints;
        if (paintFails) throw LimitCheckError();
    }
    bool paintFails = false;
    int paints = 0;

private:
    // Moves the first object, adds one, takes the last away; records nothing.
    void ChangeThenFail() {
        doc_.m_sheet.GetObj(0)->Transform(floatTMatrix(1, 0, 0, 1, 30, 0));
        auto* added = new CPathObj;
        added->m_path.MoveTo({0, 0});
        added->m_path.LineTo({5, 5});
        added->RefreshBBox();
        doc_.AddObject(added, TRUE, -1);
        CSignObj* last = doc_.m_sheet.GetObj(doc_.m_sheet.GetSize() - 2);
        doc_.m_sheet.RemoveAt(doc_.m_sheet.GetSize() - 2);
        delete last;
        throw LimitCheckError();
    }
    CSignDoc& doc_;
};

class LibraryErrorsTest : public SignAppTest {
protected:
    void SetUp() override {
        SignAppTest::SetUp();
        WireProgram(*app);
        ASSERT_TRUE(Start());
        ASSERT_NE(app->OpenDocumentFile((programDir / "Sample.wtp").string().c_str()), nullptr);
        sdtest::PumpInput();
        ASSERT_GE(Doc()->m_sheet.GetSize(), 2);
    }
    void TearDown() override {
        // What the tests changed is not saved: no question at the end.
        if (CSignDoc* doc = Doc()) doc->SetModifiedFlag(FALSE);
        Exit();
        SignAppTest::TearDown();
    }

    CSignView* View() const { return dynamic_cast<CSignView*>(Frame()->GetActiveView()); }
    CSignDoc* Doc() const { return View() != nullptr ? View()->GetSignDoc() : nullptr; }
    // The design as it would be stored.
    std::vector<BYTE> Design() const {
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            Doc()->m_sheet.Serialize(ar);
            ar.Close();
        }
        const auto size = std::size_t(file.GetLength());
        std::vector<BYTE> bytes(size);
        file.SeekToBegin();
        file.Read(bytes.data(), UINT(size));
        return bytes;
    }
    std::string LastMessage() const {
        const auto log = MessageBoxLog();
        return log.empty() ? std::string() : log.back().text;
    }
};

TEST_F(LibraryErrorsTest, ACommandAToolsPressAndAPaintThatMeetTheLimitAreToldAndChangeNothing) {
    CSignDoc* doc = Doc();
    const std::vector<BYTE> before = Design();
    const int steps = doc->GetStepCount();
    const DWORD newest = doc->GetNewestStepId();
    auto* mode = new LimitMode(*doc);
    View()->InstallMode(mode);
    const std::string asBefore = "\nThe design is as it was before.";

    PushMessageBoxAnswer(IDOK);
    EXPECT_NO_THROW(Frame()->SendMessage(WM_COMMAND, Paste, 0));
    sdtest::PumpInput();
    EXPECT_EQ(LastMessage(), std::string("Paste could not be done. ") + TooComplex + asBefore);
    EXPECT_EQ(Design(), before);
    EXPECT_EQ(doc->GetStepCount(), steps);
    EXPECT_EQ(doc->GetNewestStepId(), newest);

    PushMessageBoxAnswer(IDOK);
    sdtest::Click(View()->m_hWnd, 300, 200);
    EXPECT_EQ(LastMessage(),
              std::string("What you did could not be finished. ") + TooComplex + asBefore);
    EXPECT_EQ(::GetCapture(), nullptr) << "the message can be answered with the mouse";
    EXPECT_EQ(Design(), before);
    EXPECT_EQ(doc->GetStepCount(), steps);

    // A paint that fails is told once, not at each paint after it, and changes nothing.
    mode->paintFails = true;
    PushMessageBoxAnswer(IDOK);
    const int paintsBefore = mode->paints;
    for (int i = 0; i < 3; ++i) {
        View()->Invalidate();
        View()->UpdateWindow();
    }
    EXPECT_EQ(mode->paints, paintsBefore + 3);
    EXPECT_EQ(LastMessage(), std::string("Part of the design cannot be drawn. ") + TooComplex);
    EXPECT_EQ(MessageBoxLog().size(), 3u);
    EXPECT_EQ(Design(), before);

    // The program goes on: the design paints, and undo takes back the last recorded step.
    mode->paintFails = false;
    View()->Invalidate();
    View()->UpdateWindow();
    Frame()->SendMessage(WM_COMMAND, ID_EDIT_UNDO, 0);
    sdtest::PumpInput();
    EXPECT_EQ(MessageBoxLog().size(), 3u);
}

// Two combs whose teeth point away from each other: their union would have about 65,600
// members in one contour, more than a contour holds. The weld tool's click on one, the other
// selected, says why it could not weld, and the design stays as it was.
TEST_F(LibraryErrorsTest, AWeldPastTheContourLimitIsToldAndChangesNothing) {
    CSignDoc* doc = Doc();
    while (doc->m_sheet.GetSize() > 0) {
        CSignObj* obj = doc->m_sheet.GetObj(0);
        doc->m_sheet.RemoveAt(0);
        delete obj;
    }
    auto comb = [&](float y, float dir) {
        auto* o = new CPathObj;
        Path& p = o->m_path;
        const int teeth = 8200;
        p.MoveTo({0, y});
        for (int i = 0; i < teeth; ++i) {
            const float x = float(i) * 2;
            p.LineTo({x, y + dir * 10});
            p.LineTo({x + 1, y + dir * 10});
            p.LineTo({x + 1, y});
            p.LineTo({x + 2, y});
        }
        const float end = float(teeth) * 2;
        p.LineTo({end, y - dir * 2});
        p.LineTo({0, y - dir * 2});
        p.LineTo({0, y});
        p.ClosePath();
        p.Prepare();
        o->SetColor(RGB(0, 0, 0));
        o->RefreshBBox();
        doc->AddObject(o, FALSE, -1);
        return o;
    };
    CPathObj* up = comb(100, 1);
    CPathObj* down = comb(99, -1);
    doc->RecordStep("Combs");
    down->Select();
    doc->m_sheet.UpdateSelection();
    const std::vector<BYTE> before = Design();
    const int steps = doc->GetStepCount();

    Frame()->SendMessage(WM_COMMAND, SelectIds::WeldFirst, 0);
    sdtest::PumpInput();
    ASSERT_NE(dynamic_cast<WeldMode*>(View()->mode), nullptr);
    // Close up on the combs' left ends, where they overlap.
    View()->ZoomToBox(floatBBox(-5, 30, 90, 115));
    sdtest::PumpInput();
    CPoint at;
    View()->WorldToClient(10, 105, at); // on a tooth of the upper comb, clear of the other
    PushMessageBoxAnswer(IDOK);
    sdtest::Click(View()->m_hWnd, at.x, at.y);
    EXPECT_EQ(LastMessage(), std::string("What you did could not be finished. ") + TooComplex +
                                 "\nThe design is as it was before.");
    EXPECT_EQ(Design(), before);
    EXPECT_EQ(doc->GetStepCount(), steps);
    EXPECT_EQ(doc->m_sheet.GetObj(0), up) << "the clicked object is the one it was";
}

// A design that meets the path library's limits as it is read (a font other than the one it
// was made with can lay a welded frame out otherwise) is refused naming the file and the
// reason, as a save that meets them is.
TEST_F(LibraryErrorsTest, ALibraryLimitMetWhileOpeningOrSavingNamesTheFileAndTheReason) {
    CSignDoc& doc = *Doc();
    CPathLibraryException tooComplex(CPathLibraryException::tooComplex);
    tooComplex.m_bAutoDelete = FALSE;
    PushMessageBoxAnswer(IDOK);
    PushMessageBoxAnswer(IDOK);
    doc.ReportSaveLoadException("/home/me/sign.wtp", &tooComplex, FALSE, 0);
    doc.ReportSaveLoadException("/home/me/sign.wtp", &tooComplex, TRUE, 0);
    const auto log = MessageBoxLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].text, std::string("/home/me/sign.wtp cannot be opened. ") + TooComplex);
    EXPECT_EQ(log[1].text, std::string("/home/me/sign.wtp cannot be saved. ") + TooComplex);
}

} // namespace
