// The path library's errors end in the program's one home, wherever they come from: a command,
// a tool's mouse work, a paint, a weld of outlines past the library's limits. Each is told in
// words that say what could not be done and why, the design is as the newest undo step left it
// with its undo list whole, and the program goes on. The program is wired as it runs.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <doc/CSignDoc.h>
#include <mfc/CArchive.h>
#include <mfc/CCmdUI.h>
#include <mfc/CMemFile.h>
#include <mfc/FrameworkIds.h>
#include <model/CPathObj.h>
#include <output/COutlineDlg.h>
#include <pathkit/AbortHandler.h>
#include <pathkit/Exceptions.h>
#include <pathkit/MemberPairsTesting.h>
#include <select/SelectMode.h>
#include <select/WeldMode.h>
#include <sheet/COleOperatingMode.h>
#include <support/CPathLibraryException.h>
#include <testing/DialogDriver.h>
#include <testing/InputDriver.h>
#include <view/CSignView.h>
#include <win32/UserTesting.h>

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

// Break apart, then Outline at 0.1 mm as one object, of a comb of 1,796 teeth, a star of 300
// points 6e28 mm across at 1e30, a comb of 700 teeth 1e13 times its size at 5e15 and an empty
// object. Uniting the outlines works at the accuracy that the extent of all of them allows, some
// 1e23 mm: each comb lies within it, and every member of one meets every member of the other,
// 20 million pairs. The search stops at the path library's limit of pairs, holding no more,
// however many teeth the combs have; Outline says why it could not be done, and the design stays
// as Break apart left it, with its undo. Escape stops the same work, saying nothing.
class OutlineTest : public LibraryErrorsTest {
protected:
    void SetUp() override {
        LibraryErrorsTest::SetUp();
        CSignDoc* doc = Doc();
        while (doc->m_sheet.GetSize() > 0) {
            CSignObj* obj = doc->m_sheet.GetObj(0);
            doc->m_sheet.RemoveAt(0);
            delete obj;
        }
        Add(Comb(1796), 1, 0);
        Add(Star(300), 3e28f, 1e30f);
        Add(Comb(700), 1e13f, 5e15f);
        Add(new CPathObj, 1, 0);
        doc->RecordStep("Combs");
        Frame()->SendMessage(WM_COMMAND, SelectIds::SelectAll, 0);
        Frame()->SendMessage(WM_COMMAND, SelectIds::BreakApart, 0);
        sdtest::PumpInput();
        ASSERT_EQ(doc->m_sheet.GetSize(), 3) << "the empty object has no pieces";
    }

    static CPathObj* Comb(int teeth) {
        auto* o = new CPathObj;
        Path& p = o->m_path;
        p.MoveTo({0, 0});
        for (int i = 0; i < teeth; ++i) {
            const float x = float(i) * 2;
            p.LineTo({x, 10});
            p.LineTo({x + 1, 10});
            p.LineTo({x + 1, 0});
            p.LineTo({x + 2, 0});
        }
        p.LineTo({float(teeth) * 2, -2});
        p.LineTo({0, -2});
        p.LineTo({0, 0});
        p.ClosePath();
        return o;
    }
    static CPathObj* Star(int points) {
        constexpr double Pi = 3.14159265358979323846;
        auto* o = new CPathObj;
        Path& p = o->m_path;
        for (int k = 0; k < 2 * points; ++k) {
            const double a = Pi * k / points, r = k % 2 ? 0.5 : 1;
            const floatPoint q(float(r * std::cos(a)), float(r * std::sin(a)));
            if (k == 0) {
                p.MoveTo(q);
            } else {
                p.LineTo(q);
            }
        }
        p.LineTo({1, 0});
        p.ClosePath();
        return o;
    }
    // Scaled by s and moved by (at, at), with a black fill.
    void Add(CPathObj* o, float s, float at) {
        o->m_path.Transform(floatTMatrix(s, 0, 0, s, at, at));
        o->m_path.Prepare();
        o->SetColor(RGB(0, 0, 0));
        o->RefreshBBox();
        Doc()->AddObject(o, FALSE, -1);
    }
    // Outline at 0.1 mm, one contour, with Escape pressed as it starts when asked.
    void Outline(bool escape) {
        SetDialogScript(COutlineDlg::IDD, [escape](HWND d) {
            sdtest::Type(d, 2600, "0.1");
            sdtest::Type(d, 2601, "1");
            sdtest::Click(d, IDOK);
            if (escape) ::PostMessageA(nullptr, WM_KEYDOWN, VK_ESCAPE, 0);
        });
        Frame()->SendMessage(WM_COMMAND, SelectIds::Outline, 0);
        sdtest::PumpInput();
    }
};

TEST_F(OutlineTest, OutlinesThatMeetPastTheLimitOfPairsAreToldAndChangeNothing) {
    CSignDoc* doc = Doc();
    const std::vector<BYTE> before = Design();
    const int steps = doc->GetStepCount();
    SdResetMemberPairsPeak();
    PushMessageBoxAnswer(IDOK);
    Outline(false);
    EXPECT_EQ(LastMessage(), std::string("Outline could not be done. ") + TooComplex +
                                 "\nThe design is as it was before.");
    EXPECT_EQ(SdMemberPairsPeak(), SdMemberPairsLimit()) << "held no more than the limit";
    EXPECT_EQ(Design(), before);
    EXPECT_EQ(doc->GetStepCount(), steps);
    EXPECT_EQ(DefAbortHandler, nullptr);

    // The newest step is undone and redone as before.
    Frame()->SendMessage(WM_COMMAND, ID_EDIT_UNDO, 0);
    sdtest::PumpInput();
    EXPECT_EQ(doc->GetStepCount(), steps - 1);
    Frame()->SendMessage(WM_COMMAND, ID_EDIT_REDO, 0);
    sdtest::PumpInput();
    EXPECT_EQ(doc->GetStepCount(), steps);
    EXPECT_EQ(Design(), before);
    EXPECT_EQ(MessageBoxLog().size(), 1u);
}

TEST_F(OutlineTest, EscapeStopsTheUnitingOfTheOutlines) {
    CSignDoc* doc = Doc();
    const std::vector<BYTE> before = Design();
    const int steps = doc->GetStepCount();
    SdResetBeeps();
    SdResetMemberPairsPeak();
    Outline(true);
    EXPECT_EQ(SdBeepCount(), 1);
    EXPECT_LT(SdMemberPairsPeak(), SdMemberPairsLimit());
    EXPECT_TRUE(MessageBoxLog().empty());
    EXPECT_EQ(std::string(LPCSTR(Frame()->GetStatusBar()->GetPaneText(0))), "Cancelled.");
    EXPECT_EQ(Design(), before);
    EXPECT_EQ(doc->GetStepCount(), steps);
    EXPECT_EQ(DefAbortHandler, nullptr);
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
