#pragma once
// The program's own view on a new design, with the selection tools and the stripe, shadow and
// measuring tools registered: what the tests of these tools drive through mouse, keys,
// commands and fields.

#include <mfc/CDocTemplate.h>
#include <mfc/CStatusBar.h>
#include <mfc/CToolBar.h>
#include <model/CPathObj.h>
#include <pathkit/MemberPairsTesting.h>
#include <select/SelectMode.h>
#include <support/BusyIndicator.h>
#include <support/CFilterEdit.h>
#include <support/MeasureFields.h>
#include <view/SignViewIds.h>

#include "EffectViewFixture.h"

// The frame's busy prompts, with Escape pressed at one poll of the abort handler.
class EscapeAtPoll : public BusyIndicator {
public:
    EscapeAtPoll(BusyIndicator* frame, HWND view, int at) : frame(frame), view(view), at(at) {}
    void StartBusyIndicator() override { frame->StartBusyIndicator(); }
    void ShowBusyPrompt() override { frame->ShowBusyPrompt(); }
    void StepBusyIndicator() override {
        if (++polls == at) ::PostMessageA(view, WM_KEYDOWN, VK_ESCAPE, 1);
        frame->StepBusyIndicator();
    }
    void EndBusyIndicator() override { frame->EndBusyIndicator(); }
    BusyIndicator* frame;
    HWND view;
    int at;
    int polls = 0;
};

// A small limit of the path library's searches for pairs of members, for its lifetime.
class SmallPairsLimit {
public:
    explicit SmallPairsLimit(std::size_t pairs = 8) { SdSetMemberPairsLimit(pairs); }
    ~SmallPairsLimit() { SdSetMemberPairsLimit(0); }
    SmallPairsLimit(const SmallPairsLimit&) = delete;
    SmallPairsLimit& operator=(const SmallPairsLimit&) = delete;
};

class StripeToolsTest : public effecttest::EffectViewFixture {
protected:
    void RegisterTools() override { RegisterStripeTools(registrar); }
    const char* AppName() const override { return "Stripe Tools Test"; }

    void Drag(floatPoint from, floatPoint to, UINT keys = 0) {
        SdAdvanceFakeClock(1000);
        if (keys & MK_CONTROL) sdtest::KeyDown(VK_CONTROL);
        if (keys & MK_SHIFT) sdtest::KeyDown(VK_SHIFT);
        sdtest::Drag(view->m_hWnd, At(from.x, from.y), At(to.x, to.y));
        if (keys & MK_SHIFT) sdtest::KeyUp(VK_SHIFT);
        if (keys & MK_CONTROL) sdtest::KeyUp(VK_CONTROL);
    }
    // Types the text into the field and leaves it.
    void Type(CFilterEdit& field, const char* text) {
        field.SetWindowText(text);
        view->mode->OnCmdMsg(UINT(field.GetDlgCtrlID()), int(EN_KILLFOCUS), nullptr, nullptr);
    }
    std::string Text(CWnd& field) {
        CString text;
        field.GetWindowText(text);
        return std::string(LPCSTR(text));
    }
    std::string Status() { return std::string(LPCSTR(frame->GetStatusBar()->GetPaneText(0))); }
    // A plain path object: the rectangle from (x0, y0) to (x1, y1), selected with the others.
    CPathObj* AddRectangle(float x0, float y0, float x1, float y1) {
        auto* obj = new CPathObj;
        Path& p = obj->m_path;
        p.Append(PC_MOVETO, x0, y0);
        p.Append(x1, y0);
        p.Append(x1, y1);
        p.Append(x0, y1);
        p.Close();
        p.ClosePath();
        p.Prepare();
        obj->RefreshBBox();
        obj->UpdateStamp();
        obj->Select();
        doc->m_sheet.Add(obj);
        doc->m_sheet.CountLayerObjects();
        doc->m_sheet.RefreshBounds(1);
        doc->m_sheet.UpdateSelection();
        doc->RecordStep("Test objects");
        return obj;
    }
};
