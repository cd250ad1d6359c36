// The program as a user meets it, on an Xvfb server of its own: a design of 2,000 outlines
// (DejaVu Sans Bold lettering, 40 lines of 50 letters; other counts by the second argument,
// the lines closer together) fitted to the page, then per action the time from the input to
// the server holding the repainted window (median and 95th percentile of the repetitions,
// against the 16 ms frame):
//   zoom click (the zoom tool, a click through XTEST), zoom back, fit page, a page of
//   scrolling (at four times fit page), a drag and drop of a text (press on a letter, 8
//   motions, release), select all and a move by the arrow key. Actions that did not do what
//   they time are counted on stderr.
//
//   signdesk_program_bench [repetitions] [outlines]

#include <unistd.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <app/AppSettings.h>
#include <app/CSignApp.h>
#include <app/CSignFrame.h>
#include <app/CSplashWnd.h>
#include <doc/CSignDoc.h>
#include <mfc/CWinApp.h>
#include <settings/ProgramFolders.h>
#include <settings/ProgramFoldersTesting.h>
#include <sheet/FrameworkModes.h>
#include <sheet/SheetIds.h>
#include <testing/XvfbServer.h>
#include <text/CCharacter.h>
#include <text/CTextLine.h>
#include <text/CTextObj.h>
#include <text/FontCache.h>
#include <text/LetteringSettings.h>
#include <view/CSignView.h>
#include <win32/DisplayBackend.h>
#include <win32/module.h>
#include <win32/user.h>

#include "ProgramWiring.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr UINT SelectAllCommand = 32771;

xcb_connection_t* probe = nullptr;
xcb_window_t root = 0;

// Dispatches what the layer has until nothing is left, then a round trip to the server,
// so the window's pixels have reached it.
void Settle() {
    for (int round = 0; round < 1000; ++round) {
        SdDisplayPump(0);
        MSG msg;
        bool any = false;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            any = true;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        SdDisplayPump(0);
        if (!any) break;
    }
    free(xcb_get_input_focus_reply(probe, xcb_get_input_focus(probe), nullptr));
}

void FakeMotion(POINT screen) {
    xcb_test_fake_input(probe, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, int16_t(screen.x),
                        int16_t(screen.y), 0);
}
void FakeButton(bool down) {
    xcb_test_fake_input(probe, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME,
                        XCB_NONE, 0, 0, 0);
}
// Input is read by the layer only when it arrives: wait for it.
void Deliver() {
    xcb_flush(probe);
    free(xcb_get_input_focus_reply(probe, xcb_get_input_focus(probe), nullptr));
}

struct Row {
    const char* name;
    std::vector<double> ms;
};

double Percentile(std::vector<double> v, int p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, v.size() * std::size_t(p) / 100)];
}

// The lettering: text objects of 50 letters, one a line, as many as make the outlines; the
// lines keep to the height 40 lines of 10 mm letters take.
void AddLettering(CSignDoc* doc, const AppSettings& appSettings, int outlines) {
    const int rows = std::max(1, outlines / 50);
    const float scale = std::min(1.0f, 40.0f / float(rows));
    LetteringSettings settings = appSettings.Lettering();
    settings.DefaultFont = "DejaVu Sans Bold";
    settings.Style.size = 10 * scale;
    const char* const text = "SignsCutFromVinylOnTheShopFloorEveryDayOfTheWeekAB";
    CFontCache cache;
    for (int row = 0; row < rows; ++row) {
        auto* obj = new CTextObj(20, 40.0f + 12.0f * scale * float(row), nullptr, 0, 0);
        CTextLine* line = obj->GetLine(0);
        for (const char* c = text; *c; ++c)
            line->m_children.Add(
                MakeCharacter(std::uint16_t(*c), nullptr, obj, line, cache, settings));
        obj->LayoutText(0);
        doc->AddObject(obj, FALSE, -1);
    }
}

// A screen point on a letter of the first line, found by the sheet's own hit test.
bool PointOnLettering(CSignView* view, CSignDoc* doc, POINT& screen) {
    CSignObj* first = doc->m_sheet.GetSize() > 0 ? doc->m_sheet.GetObj(0) : nullptr;
    const floatBBox* box = first ? first->GetBBox() : nullptr;
    if (box == nullptr) return false;
    for (int j = 1; j < 16; ++j)
        for (int i = 1; i < 64; ++i) {
            floatPoint p(box->left + (box->right - box->left) * float(i) / 256,
                         box->bottom + (box->top - box->bottom) * float(j) / 16);
            floatPoint probe = p;
            if (doc->m_sheet.HitTest(probe, 0.3f, 1, 0) == nullptr) continue; // near a contour
            CPoint c;
            view->WorldToClient(p.x, p.y, c);
            view->ClientToScreen(&c);
            screen = c;
            return true;
        }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    const int repetitions = argc > 1 ? std::max(3, std::atoi(argv[1])) : 30;
    const int outlines = argc > 2 ? std::max(50, std::atoi(argv[2])) : 2000;
    XvfbServer server;
    if (!server.WhyNot().empty()) {
        std::fprintf(stderr, "no Xvfb: %s\n", server.WhyNot().c_str());
        return 1;
    }
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("program-bench-" + std::to_string(getpid()));
    const std::filesystem::path programDir = folder / "program";
    std::filesystem::create_directories(programDir);
    std::filesystem::create_symlink(SIGNDESK_RES, programDir / "signdesk.so");
    std::filesystem::copy(APP_DATA_DIR, programDir, std::filesystem::copy_options::recursive);
    ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    SdSetShellProgramDir((programDir.string() + "/").c_str());

    char reason[256] = {};
    if (!SdConnectDisplay(server.Name().c_str(), reason, sizeof reason)) {
        std::fprintf(stderr, "%s\n", reason);
        return 1;
    }
    probe = xcb_connect(server.Name().c_str(), nullptr);
    root = xcb_setup_roots_iterator(xcb_get_setup(probe)).data->root;

    WireProgram();
    auto app = std::make_unique<CSignApp>();
    app->m_pszExeName = strdup("signdesk");
    if (!app->InitInstance()) {
        std::fprintf(stderr, "the program did not start\n");
        return 1;
    }
    if (CSplashWnd* splash = CurrentSplash()) splash->SendMessage(WM_TIMER, 1);
    auto* frame = dynamic_cast<CSignFrame*>(app->m_pMainWnd);
    frame->MoveWindow(0, 0, 1600, 1000);
    Settle();
    auto* view = static_cast<CSignView*>(frame->GetActiveView());
    auto* doc = static_cast<CSignDoc*>(view->GetDocument());
    AddLettering(doc, app->Settings(), outlines);
    view->SendMessage(WM_COMMAND, ID_FIT_PAGE);
    view->Invalidate();
    Settle();

    CRect client;
    view->GetClientRect(&client);
    CPoint middle = client.CenterPoint();
    view->ClientToScreen(&middle);

    auto time = [&](const std::function<void()>& act) {
        const auto start = Clock::now();
        act();
        Settle();
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };

    Row zoomIn{"zoom click (zoom tool)", {}}, zoomBack{"zoom back", {}}, fit{"fit page", {}},
        scroll{"scroll a page", {}}, drop{"drag and drop one object", {}},
        selectAll{"select all", {}}, nudge{"move the selection by a key", {}};
    // The zoom tool is a temporary one: it ends after its click, the selection tool is back.
    auto zoomToolOff = [&] {
        return view->mode == nullptr || !view->mode->IsKindOf(RUNTIME_CLASS(COleZoomMode));
    };
    int zoomMisses = 0, scrollMisses = 0, dropMisses = 0;
    for (int i = 0; i < repetitions; ++i) {
        view->SendMessage(WM_COMMAND, ID_FIT_PAGE);
        Settle();
        view->SendMessage(WM_COMMAND, ID_ZOOM_TOOL);
        Settle();
        FakeMotion(middle);
        Deliver();
        Settle();
        zoomIn.ms.push_back(time([&] {
            FakeButton(true);
            FakeButton(false);
            Deliver();
        }));
        if (!zoomToolOff()) ++zoomMisses;
        zoomBack.ms.push_back(time([&] { view->SendMessage(WM_COMMAND, ID_ZOOM_BACK); }));
        fit.ms.push_back(time([&] { view->SendMessage(WM_COMMAND, ID_FIT_PAGE); }));

        // A page down where there is something to scroll: the page's top left quarter.
        CSignDoc* d = doc;
        view->ZoomToBox(floatBBox(0, d->m_fDocHeight * 3 / 4, d->m_fDocWidth / 4, d->m_fDocHeight));
        Settle();
        const int scrolledBefore = view->GetScrollPosition().y;
        scroll.ms.push_back(time([&] { view->SendMessage(WM_VSCROLL, SB_PAGEDOWN); }));
        if (view->GetScrollPosition().y == scrolledBefore) ++scrollMisses;
        view->SendMessage(WM_COMMAND, ID_FIT_PAGE);
        Settle();

        // The first line's text, pressed on a letter, dragged 40 px and dropped, back the next
        // time.
        POINT from{};
        if (!zoomToolOff() || !PointOnLettering(view, doc, from)) {
            ++dropMisses;
            continue;
        }
        // The tool moves what is selected: the text is selected first (a click there now
        // would make the press a double click).
        doc->m_sheet.UnselectAll();
        doc->m_sheet.GetObj(0)->Select();
        doc->m_sheet.UpdateSelection();
        view->Invalidate(FALSE);
        FakeMotion(from);
        Deliver();
        Settle();
        const floatBBox before = *doc->m_sheet.GetObj(0)->GetBBox();
        drop.ms.push_back(time([&] {
            FakeButton(true);
            for (int k = 1; k <= 8; ++k)
                FakeMotion(POINT{from.x + 5 * k * (i % 2 ? -1 : 1), from.y});
            FakeButton(false);
            Deliver();
        }));
        if (doc->m_sheet.GetObj(0)->GetBBox()->left == before.left) ++dropMisses;
        selectAll.ms.push_back(time([&] { frame->SendMessage(WM_COMMAND, SelectAllCommand); }));
        nudge.ms.push_back(time([&] {
            view->SendMessage(WM_KEYDOWN, i % 2 ? VK_LEFT : VK_RIGHT, 0);
            view->SendMessage(WM_KEYUP, i % 2 ? VK_LEFT : VK_RIGHT, 0);
        }));
        view->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(2, 2)); // nothing selected again
        view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
        Settle();
    }
    if (zoomMisses + scrollMisses + dropMisses > 0)
        std::fprintf(stderr,
                     "actions that did not do what they time: %d zoom clicks that left the zoom "
                     "tool on, %d page downs that did not scroll, %d drops that moved nothing\n",
                     zoomMisses, scrollMisses, dropMisses);

    const std::string title =
        "action (" + std::to_string(doc->m_sheet.GetSize() * 50) + " outlines)";
    std::printf("%-32s %10s %10s %10s\n", title.c_str(), "median ms", "p95 ms", "frame");
    for (const Row* r : {&zoomIn, &zoomBack, &fit, &scroll, &drop, &selectAll, &nudge}) {
        const double median = Percentile(r->ms, 50), p95 = Percentile(r->ms, 95);
        std::printf("%-32s %10.2f %10.2f %10s\n", r->name, median, p95,
                    p95 <= 16 ? "within" : "over");
    }
    doc->SetModifiedFlag(FALSE);
    frame->SendMessage(WM_CLOSE);
    Settle();
    app->ExitInstance();
    SdDisconnectDisplay();
    xcb_disconnect(probe);
    std::filesystem::remove_all(folder);
    return 0;
}
