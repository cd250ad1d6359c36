// The program as a user meets it, on an Xvfb server of its own: a design of 2,000 outlines
// (DejaVu Sans Bold lettering, 40 lines of 50 letters) fitted to the page, then per action the
// time from the input to the server holding the repainted window (median and 95th
// percentile of the repetitions, against the 16 ms frame):
//   zoom click (the zoom tool, a click through XTEST), zoom back, fit page, a page of
//   scrolling, a drag and drop of one object (press, 8 motions, release), select all and a
//   move by the arrow key.
//
//   signdesk_program_bench [repetitions]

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

// The lettering: 40 text objects of 50 letters, 2,000 outlines.
void AddLettering(CSignDoc* doc, const AppSettings& appSettings) {
    LetteringSettings settings = appSettings.Lettering();
    settings.DefaultFont = "DejaVu Sans Bold";
    settings.Style.size = 10;
    const char* const text = "SignsCutFromVinylOnTheShopFloorEveryDayOfTheWeekAB";
    CFontCache cache;
    for (int row = 0; row < 40; ++row) {
        auto* obj = new CTextObj(20, 40.0f + 12.0f * float(row), nullptr, 0, 0);
        CTextLine* line = obj->GetLine(0);
        for (const char* c = text; *c; ++c)
            line->m_children.Add(MakeCharacter(std::uint16_t(*c), nullptr, obj, line, cache,
                                               settings));
        obj->LayoutText(0);
        doc->AddObject(obj, FALSE, -1);
    }
}

} // namespace

int main(int argc, char** argv) {
    const int repetitions = argc > 1 ? std::max(3, std::atoi(argv[1])) : 30;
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
    AddLettering(doc, app->Settings());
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
        zoomBack.ms.push_back(time([&] { view->SendMessage(WM_COMMAND, ID_ZOOM_BACK); }));
        view->SendMessage(WM_COMMAND, ID_ZOOM_TOOL); // the tool off again
        Settle();
        fit.ms.push_back(time([&] { view->SendMessage(WM_COMMAND, ID_FIT_PAGE); }));
        view->SendMessage(WM_COMMAND, ID_ZOOM_TOOL);
        Settle();
        FakeMotion(middle);
        FakeButton(true);
        FakeButton(false);
        Deliver();
        Settle();
        view->SendMessage(WM_COMMAND, ID_ZOOM_TOOL);
        Settle();
        scroll.ms.push_back(time([&] { view->SendMessage(WM_VSCROLL, SB_PAGEDOWN); }));
        view->SendMessage(WM_COMMAND, ID_FIT_PAGE);
        Settle();

        // A point an eighth into the page, on the lettering: dragged 40 px, back next time.
        const POINT from{middle.x - client.Width() / 2 + client.Width() / 8,
                         middle.y - client.Height() / 2 + client.Height() / 8};
        FakeMotion(from);
        Deliver();
        Settle();
        drop.ms.push_back(time([&] {
            FakeButton(true);
            for (int k = 1; k <= 8; ++k)
                FakeMotion(POINT{from.x + 5 * k * (i % 2 ? -1 : 1), from.y});
            FakeButton(false);
            Deliver();
        }));
        selectAll.ms.push_back(time([&] { frame->SendMessage(WM_COMMAND, SelectAllCommand); }));
        nudge.ms.push_back(time([&] {
            view->SendMessage(WM_KEYDOWN, i % 2 ? VK_LEFT : VK_RIGHT, 0);
            view->SendMessage(WM_KEYUP, i % 2 ? VK_LEFT : VK_RIGHT, 0);
        }));
        view->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(2, 2)); // nothing selected again
        view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
        Settle();
    }

    std::printf("%-32s %10s %10s %10s\n", "action (2,000 outlines)", "median ms", "p95 ms",
                "frame");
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
