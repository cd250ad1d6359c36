// The OLE editing tool in the program's view, with a scripted in-place item (no object
// server runs here): the in-place window follows zoom and scroll over the object's box; a
// click closes the item (saving it when changed) or takes its user interface away, records
// "OLE editing", and the selection tool follows.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <effects/OLEMode.h>
#include <foreign/COleObj.h>
#include <mfc/CDocTemplate.h>
#include <pathkit/PathDraw.h>
#include <select/SelectMode.h>
#include <support/PrivateMessages.h>
#include <testing/CompoundImage.h>
#include <view/SignViewHooks.h>
#include <win32/controls.h>

#include "EffectViewFixture.h"

namespace {

// An item's storage whose cached picture says it is w x 2500 (0.01 mm).
std::vector<std::uint8_t> ItemBlock(std::uint32_t w) {
    return sdtest::MakeCompoundImage(
        {{"\x02OlePres000", sdtest::MakePresentationStream(8, w, 2500, {})}});
}

// An item whose state and changed flag a test sets, logging what it is told.
class TestItem : public CMPCntrItem {
public:
    explicit TestItem(COleDocument* doc) : CMPCntrItem(doc) {}
    void Set(UINT state, BOOL modified) {
        m_nItemState = state;
        m_bModified = modified;
    }
    void OnChange(OLE_NOTIFICATION code, DWORD param) override {
        CMPCntrItem::OnChange(code, param);
        log.push_back(code == OLE_SAVED           ? "saved"
                      : code == OLE_CHANGED_STATE ? "state " + std::to_string(param)
                                                  : "changed");
    }
    std::vector<std::string> log;
};

// The item in place, as a server would make it.
class ScriptedInPlace : public InPlaceItem {
public:
    BOOL IsUIActive() const override { return uiActive; }
    CWnd* GetInPlaceWindow() override { return nullptr; }
    void SetItemRects() override {}
    void Close() override {}
    CObject* GetClientItem() override { return item; }
    void SetItemPosition(const CRect& position) override { positions.push_back(position); }
    void DeactivateUI() override { ++deactivated; }

    CObject* item = nullptr;
    BOOL uiActive = TRUE;
    std::vector<CRect> positions;
    int deactivated = 0;
};

class OLEModeTest : public effecttest::EffectViewFixture {
protected:
    void SetUp() override {
        unsnapped = false;
        appName = AppName();
        ToolViewTest::SetUp();
        if (HasFatalFailure()) return;
        RegisterSelectTools(registrar);
        SignViewHooks& hooks = ProgramServices().view;
        hooks.containerItem = OleContainerItem;
        hooks.oleMode = MakeOLEMode;
        hooks.doVerb = [this](CObject*, int verb, CSignView&) { verbs.push_back(verb); };
        hooks.inPlaceActiveItem = [this](CSignDoc&, CSignView&) -> InPlaceItem* {
            return inPlaceOn ? &inPlace : nullptr;
        };
        // Each click a second after the last (the fixture's clock): none is taken for a
        // double click.
        OpenDesign(1000, 700);
        if (HasFatalFailure()) return;

        // A 50 x 25 mm object at (40, 60), selected alone.
        item = new TestItem(doc);
        item->SetStoredBlock(ItemBlock(5000));
        obj = new COleObj(item);
        floatTMatrix move;
        move.dx = 40;
        move.dy = 60;
        obj->Transform(move);
        obj->RefreshBBox();
        doc->AddObject(obj, TRUE, -1);
        doc->RecordStep("Open");
        inPlace.item = item;
    }
    const char* AppName() const override { return "OLE Editing Test"; }
    // The object opens as the view opens it; the tool starts on its item.
    OLEMode* Open() {
        EXPECT_EQ(view->SendMessage(WM_EDITOLEOBJECT), 1);
        sdtest::PumpInput();
        auto* mode = dynamic_cast<OLEMode*>(view->mode);
        EXPECT_NE(mode, nullptr);
        if (mode != nullptr) {
            EXPECT_EQ(mode->m_pItem, item);
        }
        return mode;
    }
    CRect Mapped() const {
        floatTMatrix m;
        view->GetWorldToClientMatrix(m);
        floatBBox box = *obj->GetBBox();
        CRect r;
        ::Transform(m, box, r);
        r.NormalizeRect();
        return r;
    }

    TestItem* item = nullptr;
    COleObj* obj = nullptr;
    ScriptedInPlace inPlace;
    bool inPlaceOn = true;
    std::vector<int> verbs;
};

} // namespace

TEST_F(OLEModeTest, InPlaceWindowFollowsZoomAndScroll) {
    Open();
    EXPECT_EQ(verbs, (std::vector<int>{-2}));
    const struct {
        const char* what;
        void (*act)(CSignView*);
    } steps[] = {
        {"zoom in",
         [](CSignView* v) {
             const CPoint p(300, 200);
             v->ZoomAt(2.0f, &p);
         }},
        {"scroll down", [](CSignView* v) { v->SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0); }},
        {"scroll right", [](CSignView* v) { v->SendMessage(WM_HSCROLL, SB_PAGEDOWN, 0); }},
        {"zoom out",
         [](CSignView* v) {
             const CPoint p(100, 100);
             v->ZoomAt(0.5f, &p);
         }},
    };
    CRect before = Mapped();
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const size_t count = inPlace.positions.size();
        step.act(view);
        sdtest::PumpInput();
        ASSERT_GT(inPlace.positions.size(), count);
        EXPECT_EQ(inPlace.positions.back(), Mapped());
        EXPECT_NE(Mapped(), before); // the view did move
        before = Mapped();
    }
    // Nothing in place: nothing placed.
    inPlaceOn = false;
    const size_t count = inPlace.positions.size();
    const CPoint p(200, 200);
    view->ZoomAt(2.0f, &p);
    sdtest::PumpInput();
    EXPECT_EQ(inPlace.positions.size(), count);
}

// A click anywhere: the item in place loses its menus and bars (it stays open), another item
// is closed, saved first when changed; either way one step "OLE editing" and the selection
// tool after it. Command 32821 of the tool's bar ends it the same way.
TEST_F(OLEModeTest, AClickEndsTheEditingAndTheSelectionToolFollows) {
    struct Case {
        const char* what;
        bool inPlace;
        BOOL uiActive;
        UINT state;
        BOOL modified;
        bool byCommand;
        int deactivated;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"in place, menus shown", true, TRUE, COleClientItem::activeUIState, FALSE, false, 1, {}},
        {"in place, menus gone", true, FALSE, COleClientItem::activeState, FALSE, false, 0, {}},
        {"open and changed",
         false,
         FALSE,
         COleClientItem::openState,
         TRUE,
         false,
         0,
         {"saved", "state 1"}},
        {"open, unchanged", false, FALSE, COleClientItem::openState, FALSE, false, 0, {"state 1"}},
        {"bar command",
         false,
         FALSE,
         COleClientItem::openState,
         TRUE,
         true,
         0,
         {"saved", "state 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OLEMode* mode = Open();
        ASSERT_NE(mode, nullptr);
        inPlaceOn = c.inPlace;
        inPlace.uiActive = c.uiActive;
        inPlace.deactivated = 0;
        item->Set(c.state, c.modified);
        // What the server changed while the object was open.
        item->SetStoredBlock(ItemBlock(1000 + 100 * int(&c - cases)));
        item->Set(c.state, c.modified);
        item->log.clear();
        const int steps = doc->GetStepCount();
        if (c.byCommand) {
            view->SendMessage(WM_COMMAND, OLEModeIds::Refresh, 0);
        } else {
            SdAdvanceFakeClock(1000);
            const CPoint p(500, 400);
            sdtest::Click(view->m_hWnd, p.x, p.y);
        }
        sdtest::PumpInput();
        EXPECT_EQ(inPlace.deactivated, c.deactivated);
        EXPECT_EQ(item->log, c.log);
        EXPECT_EQ(doc->GetStepCount(), steps + 1);
        EXPECT_EQ(LastStep(), "OLE editing");
        ASSERT_NE(view->mode, nullptr);
        EXPECT_TRUE(view->mode->IsKindOf(RUNTIME_CLASS(SelectMode)));
        EXPECT_EQ(doc->m_sheet.GetSize(), 1);
    }
}
