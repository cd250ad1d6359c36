// The program as a user meets it, from input to pixels: an Xvfb server of its own with openbox
// (when installed), the program's 1920 x 1080 window on it, real input through XTEST (keys,
// pointer moves and clicks) and each action timed from the input's sending until the last
// changed pixels reach the server (the DAMAGE extension's reports on the screen, taken as done
// once none has come for 40 ms while the program is idle). The design: lettering outlines
// (DejaVu Sans Bold, lines of 50 letters; the count is the second argument), a text of 3
// characters, one of 2,000 in 20 lines, a line of 100 characters on an arc and a path of 200
// nodes. The transparency slider is stepped by an arrow key. Per action the least, the median
// and the 95th percentile of the repetitions against the 16 ms frame, the median of the pixels
// reported changed, beside it a plain xcb client that answers the same input by putting an
// image of the same box into its own window (the floor of the server, the input and the
// pixels' way), and the least processor time the process spent from the input to the last
// damage (the program's own work, which a loaded machine does not stretch).
// The view itself, zoomed in twice from Fit about the window's middle (Ctrl+Plus): a click on
// a scroll bar's arrow, a Shift+wheel notch, a zoom in and out (Ctrl+Plus, Ctrl+Minus) and a
// drag step and drop of the object under the middle; with --design, on that design file alone.
//
//   signdesk_program_bench [repetitions] [outlines] [display number] [--design FILE]
//   SIGNDESK_BENCH_INTERVALS=FILE: the timed intervals written to FILE for a profile

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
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
#include <effects/FillMode.h>
#include <effects/TransparencyMode.h>
#include <mfc/CWinApp.h>
#include <mfc/CWinThread.h>
#include <model/CPathObj.h>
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
#include <texttool/TextMode.h>
#include <texttool/TextToolIds.h>
#include <view/CSignView.h>
#include <view/SignViewIds.h>
#include <win32/DialogTesting.h>
#include <win32/DisplayBackend.h>
#include <win32/module.h>
#include <win32/nls.h>
#include <win32/user.h>

#include "ProgramWiring.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr UINT SelectAllCommand = 32771;

// X keysyms of the keys the bench presses.
constexpr xcb_keysym_t KeyX = 0x78, KeyA = 0x61, KeyReturn = 0xff0d, KeyBackSpace = 0xff08,
                       KeyRight = 0xff53, KeyLeft = 0xff51, KeyControl = 0xffe3, KeyShift = 0xffe1,
                       KeyPadAdd = 0xffab, KeyPadSubtract = 0xffad;
// X pointer buttons: the wheel turned up and down.
constexpr uint8_t WheelUp = 4, WheelDown = 5;

double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double Seconds(Clock::time_point t) {
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

double Percentile(std::vector<double> v, int p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, v.size() * std::size_t(p) / 100)];
}

// The bench's own connection: it sends the input and hears the screen's damage.
struct Probe {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    uint8_t damageEvent = 0;
    xcb_keycode_t minKey = 8;
    int perCode = 0;
    std::vector<xcb_keysym_t> keysyms;

    bool Open(const std::string& display, std::string& why) {
        c = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(c)) {
            why = "no connection to " + display;
            return false;
        }
        const xcb_setup_t* setup = xcb_get_setup(c);
        root = xcb_setup_roots_iterator(setup).data->root;
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c, &xcb_damage_id);
        if (damage == nullptr || !damage->present) {
            why = "the server has no DAMAGE extension";
            return false;
        }
        damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
        free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
        const xcb_damage_damage_t d = xcb_generate_id(c);
        xcb_damage_create(c, d, root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        minKey = setup->min_keycode;
        auto* map = xcb_get_keyboard_mapping_reply(
            c,
            xcb_get_keyboard_mapping(c, setup->min_keycode,
                                     uint8_t(setup->max_keycode - setup->min_keycode + 1)),
            nullptr);
        if (map == nullptr) {
            why = "no keyboard mapping";
            return false;
        }
        perCode = map->keysyms_per_keycode;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        keysyms.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(map));
        free(map);
        Sync();
        return true;
    }
    xcb_keycode_t Code(xcb_keysym_t sym) const {
        for (std::size_t i = 0; i < keysyms.size(); ++i)
            if (keysyms[i] == sym) return xcb_keycode_t(minKey + int(i) / perCode);
        return 0;
    }
    void Sync() { free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }
    void Key(xcb_keysym_t sym, bool down) {
        xcb_test_fake_input(c, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, Code(sym), XCB_CURRENT_TIME,
                            XCB_NONE, 0, 0, 0);
    }
    void Tap(xcb_keysym_t sym, bool control = false) {
        if (control) Key(KeyControl, true);
        Key(sym, true);
        Key(sym, false);
        if (control) Key(KeyControl, false);
    }
    void Motion(POINT p) {
        xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, int16_t(p.x),
                            int16_t(p.y), 0);
    }
    void Button(bool down, uint8_t button = 1) {
        xcb_test_fake_input(c, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, button,
                            XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }
    void Flush() { xcb_flush(c); }
    // Damage heard so far: the time of the last report and the pixels reported.
    int Drain(Clock::time_point& last, long& pixels) {
        int n = 0;
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            if ((e->response_type & 0x7f) == damageEvent) {
                auto* d = reinterpret_cast<xcb_damage_notify_event_t*>(e);
                pixels += long(d->area.width) * d->area.height;
                last = Clock::now();
                ++n;
            }
            free(e);
        }
        return n;
    }
};

Probe probe;

// Runs the program's loop once through what it has.
bool PumpProgram() {
    SdDisplayPump(0);
    bool any = false;
    MSG msg;
    for (int i = 0; i < 100000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        any = true;
        if (CWinThread* thread = AfxGetThread(); thread && thread->PreTranslateMessage(&msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return any;
}

struct Pixels {
    double ms = -1; // -1: nothing changed on the screen
    long area = 0;
    double cpuMs = 0; // the process's processor time from the input to the last damage
};

// The processor time this process has used, in milliseconds: under a loaded machine it tells
// the program's own work apart from the wait for a processor.
double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// After an input sent at `start`: runs `pump` (the program's loop, or nothing for the peer)
// and listens for damage until none has come for 40 ms while the pump is idle (5 s at most
// for the first, so that a slow answer is timed rather than missed; 10 s in all).
Pixels WaitForPixels(Clock::time_point start, const std::function<bool()>& pump) {
    Pixels result;
    Clock::time_point last = start, quietSince = Clock::now();
    long area = 0;
    bool any = false;
    const double cpuStart = CpuMs();
    double cpuLast = cpuStart;
    for (;;) {
        const bool busy = pump();
        if (probe.Drain(last, area) > 0) {
            any = true;
            quietSince = Clock::now();
            cpuLast = CpuMs();
        }
        if (busy) quietSince = Clock::now();
        const double quiet = Ms(quietSince, Clock::now());
        if (any ? quiet > 40 : Ms(start, Clock::now()) > 5000) break;
        if (Ms(start, Clock::now()) > 10000) break; // a program that never rests
        pollfd fd{xcb_get_file_descriptor(probe.c), POLLIN, 0};
        poll(&fd, 1, busy ? 0 : 1);
    }
    if (any) {
        result.ms = Ms(start, last);
        result.area = area;
        result.cpuMs = cpuLast - cpuStart;
    }
    return result;
}

// Lets the program finish what it is doing and the screen settle, untimed.
void Settle() {
    WaitForPixels(Clock::now(), PumpProgram);
}

// The peer: a plain xcb client in a process of its own with a 1920 x 1080 window that answers
// a key press or a button press by putting an image of the box last sent down its pipe.
struct Peer {
    pid_t pid = -1;
    int toPeer = -1, fromPeer = -1;

    static void Run(const std::string& display, int in, int out) {
        xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const xcb_window_t w = xcb_generate_id(c);
        const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_KEY_PRESS |
                                                            XCB_EVENT_MASK_BUTTON_PRESS |
                                                            XCB_EVENT_MASK_EXPOSURE};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 1920, 1080, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        const xcb_gcontext_t gc = xcb_generate_id(c);
        xcb_create_gc(c, gc, w, 0, nullptr);
        xcb_flush(c);
        int box[4] = {0, 0, 1, 1};
        uint32_t colour = 0x204080;
        std::vector<uint32_t> pixels;
        bool mapped = false;
        for (;;) {
            pollfd fds[2] = {{in, POLLIN, 0}, {xcb_get_file_descriptor(c), POLLIN, 0}};
            poll(fds, 2, -1);
            if (fds[0].revents) {
                char line[64] = {};
                if (read(in, line, sizeof line - 1) <= 0) break;
                if (std::strncmp(line, "map", 3) == 0 && !mapped) {
                    xcb_map_window(c, w);
                    mapped = true;
                } else {
                    std::sscanf(line, "%d %d %d %d", &box[0], &box[1], &box[2], &box[3]);
                }
                free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
                if (write(out, "k", 1) != 1) break;
            }
            while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
                const int type = e->response_type & 0x7f;
                if (type == XCB_KEY_PRESS || type == XCB_BUTTON_PRESS) {
                    colour ^= 0x5a5a5a;
                    const int width = std::max(1, box[2]), height = std::max(1, box[3]);
                    pixels.assign(std::size_t(width) * height, colour);
                    const int rows = std::max(1, 65536 / width); // requests of 256 KB
                    for (int y = 0; y < height; y += rows) {
                        const int h = std::min(rows, height - y);
                        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, gc, uint16_t(width),
                                      uint16_t(h), int16_t(box[0]), int16_t(box[1] + y), 0,
                                      screen->root_depth, uint32_t(width * h * 4),
                                      reinterpret_cast<const uint8_t*>(pixels.data() +
                                                                       std::size_t(y) * width));
                    }
                    xcb_flush(c);
                }
                free(e);
            }
            if (xcb_connection_has_error(c)) break;
        }
        xcb_disconnect(c);
    }
    bool Start(const std::string& display) {
        int down[2], up[2];
        if (pipe(down) != 0 || pipe(up) != 0) return false;
        pid = fork();
        if (pid == 0) {
            close(down[1]);
            close(up[0]);
            Run(display, down[0], up[1]);
            _exit(0);
        }
        close(down[0]);
        close(up[1]);
        toPeer = down[1];
        fromPeer = up[0];
        return pid > 0;
    }
    void Tell(const std::string& line) {
        if (write(toPeer, line.data(), line.size()) != ssize_t(line.size())) return;
        char ack;
        if (read(fromPeer, &ack, 1) != 1) return;
    }
    void Stop() {
        if (pid <= 0) return;
        close(toPeer);
        close(fromPeer);
        waitpid(pid, nullptr, 0);
    }
};

// openbox on the server, ready once it frames a window.
pid_t StartWindowManager(const std::string& display) {
    if (std::system("command -v openbox >/dev/null 2>&1") != 0) return -1;
    const pid_t wm = fork();
    if (wm == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        _exit(127);
    }
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_window_t trial = xcb_generate_id(c);
    const uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, trial, root, 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &structure);
    const auto end = Clock::now() + std::chrono::seconds(10);
    bool framed = false;
    while (!framed && Clock::now() < end) {
        xcb_map_window(c, trial);
        xcb_flush(c);
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&fd, 1, 100);
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            framed = framed || (e->response_type & 0x7f) == XCB_REPARENT_NOTIFY;
            free(e);
        }
    }
    xcb_destroy_window(c, trial);
    xcb_disconnect(c);
    return wm;
}

// The lettering: text objects of 50 letters, one a line, as many as make the outlines; the
// lines keep to the height 40 lines of 10 mm letters take.
void AddLettering(CSignDoc* doc, const LetteringSettings& settings, CFontCache& cache,
                  int outlines) {
    const int rows = std::max(1, outlines / 50);
    const float scale = std::min(1.0f, 40.0f / float(rows));
    LetteringSettings s = settings;
    s.Style.size = 10 * scale;
    const char* const text = "SignsCutFromVinylOnTheShopFloorEveryDayOfTheWeekAB";
    for (int row = 0; row < rows; ++row) {
        auto* obj = new CTextObj(20, 40.0f + 12.0f * scale * float(row), nullptr, 0, 0);
        CTextLine* line = obj->GetLine(0);
        for (const char* c = text; *c; ++c)
            line->m_children.Add(MakeCharacter(std::uint16_t(*c), nullptr, obj, line, cache, s));
        obj->LayoutText(0);
        doc->AddObject(obj, FALSE, -1);
    }
}

// A text of `lines` lines of `perLine` characters at (x, y).
CTextObj* AddText(CSignDoc* doc, const LetteringSettings& settings, CFontCache& cache, float x,
                  float y, int lines, int perLine) {
    static const char words[] = "Signs banners lettering vinyl cutter desk ";
    auto lineText = [&](int l) {
        std::string t;
        for (int k = 0; k < perLine; ++k)
            t += words[(l * 7 + k) % (sizeof words - 1)];
        return t;
    };
    auto* obj = new CTextObj(x, y, nullptr, 0, 0);
    CTextLine* first = obj->GetLine(0);
    for (char c : lineText(0))
        first->m_children.Add(
            MakeCharacter(std::uint16_t(c), nullptr, obj, first, cache, settings));
    obj->LayoutText(0);
    for (int l = 1; l < lines; ++l)
        AddTextLine(obj, lineText(l).c_str(), cache, 1.2f, settings);
    doc->AddObject(obj, FALSE, -1);
    return obj;
}

// A closed path of `nodes` corners on a circle.
CPathObj* AddPolygon(CSignDoc* doc, float cx, float cy, float r, int nodes) {
    auto* obj = new CPathObj;
    obj->SetColor(RGB(200, 60, 40));
    obj->SetOutlineColor(RGB(0, 0, 0));
    obj->SetLayer(1, 0);
    for (int i = 0; i < nodes; ++i) {
        const double a = 2 * M_PI * i / nodes;
        const float x = cx + r * float(std::cos(a)), y = cy + r * float(std::sin(a));
        if (i == 0)
            obj->m_path.MoveTo(floatPoint(x, y));
        else
            obj->m_path.LineTo(floatPoint(x, y));
    }
    obj->m_path.Close();
    doc->AddObject(obj, FALSE, -1);
    return obj;
}

// The transparency tool's slider among the window's descendants.
HWND FindSlider(HWND parent) {
    for (HWND child = ::GetWindow(parent, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (::GetDlgCtrlID(child) == int(TransparencyIds::Slider) && ::IsWindowVisible(child))
            return child;
        if (HWND found = FindSlider(child)) return found;
    }
    return nullptr;
}

struct Row {
    std::string name;
    std::vector<double> ms;
    std::vector<double> area;
    std::vector<double> cpu;
    int misses = 0; // inputs after which nothing on the screen changed
    RECT box{};     // the changed pixels' box, for the peer
    std::vector<double> peer;
};

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    std::string design;
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "--design") == 0 && k + 1 < argc)
            design = std::filesystem::absolute(argv[++k]).string();
        else
            args.emplace_back(argv[k]);
    }
    if (!design.empty() && !std::filesystem::is_regular_file(design)) {
        std::fprintf(stderr, "no design file %s\n", design.c_str());
        return 1;
    }
    const int repetitions = args.size() > 0 ? std::max(3, std::atoi(args[0].c_str())) : 20;
    const int outlines = args.size() > 1 ? std::max(50, std::atoi(args[1].c_str())) : 2000;
    XvfbServer server(args.size() > 2 ? std::atoi(args[2].c_str()) : -1);
    if (!server.WhyNot().empty()) {
        std::fprintf(stderr, "no Xvfb: %s\n", server.WhyNot().c_str());
        return 1;
    }
    const pid_t wm = StartWindowManager(server.Name());
    if (wm <= 0) std::fprintf(stderr, "openbox is not installed: no window manager\n");
    Peer peer;
    peer.Start(server.Name());
    std::string why;
    if (!probe.Open(server.Name(), why)) {
        std::fprintf(stderr, "%s\n", why.c_str());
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

    auto app = std::make_unique<CSignApp>();
    WireProgram(*app);
    app->m_pszExeName = strdup("signdesk");
    if (!app->InitInstance()) {
        std::fprintf(stderr, "the program did not start\n");
        return 1;
    }
    if (CSplashWnd* splash = CurrentSplash()) splash->SendMessage(WM_TIMER, 1);
    auto* frame = dynamic_cast<CSignFrame*>(app->m_pMainWnd);
    frame->MoveWindow(0, 0, 1920, 1080);
    Settle();
    if (!design.empty()) {
        if (app->OpenDocumentFile(design.c_str()) == nullptr) {
            std::fprintf(stderr, "the design %s did not open\n", design.c_str());
            return 1;
        }
        Settle();
    }
    auto* view = static_cast<CSignView*>(frame->GetActiveView());
    auto* doc = static_cast<CSignDoc*>(view->GetDocument());
    LetteringSettings lettering = app->Settings().Lettering();
    lettering.DefaultFont = "DejaVu Sans Bold";
    lettering.Style.size = 10;
    CFontCache cache;
    CTextObj *shortText = nullptr, *longText = nullptr, *arcText = nullptr;
    CPathObj* polygon = nullptr;
    if (design.empty()) {
        doc->m_fDocWidth = 1000;
        doc->m_fDocHeight = 700;
        AddLettering(doc, lettering, cache, outlines);
        shortText = AddText(doc, lettering, cache, 30, 620, 1, 3);
        longText = AddText(doc, lettering, cache, 30, 600, 20, 99);
        arcText = AddText(doc, lettering, cache, 700, 150, 1, 100);
        polygon = AddPolygon(doc, 880, 600, 60, 200);
    }
    view->SendMessage(WM_COMMAND, ID_FIT_PAGE);
    view->Invalidate();
    Settle();

    // The program's window has the keyboard: a click on its status bar.
    CRect client;
    view->GetClientRect(&client);
    auto screenOf = [&](HWND hwnd, POINT p) {
        ::ClientToScreen(hwnd, &p);
        return p;
    };
    auto worldToScreen = [&](float x, float y) {
        CPoint c;
        view->WorldToClient(x, y, c);
        return screenOf(view->m_hWnd, POINT{c.x, c.y});
    };
    const POINT middle = screenOf(view->m_hWnd, client.CenterPoint());
    auto buttonPoint = [&](CToolBar& bar, UINT id) {
        CRect r;
        bar.GetItemRect(bar.CommandToIndex(id), &r);
        return screenOf(bar.m_hWnd, r.CenterPoint());
    };
    auto click = [&](POINT p) {
        probe.Motion(p);
        probe.Button(true);
        probe.Button(false);
        probe.Flush();
    };
    click(buttonPoint(frame->signToolBar, SignViewIds::SelectTool));
    Settle();
    view->SetFocus();
    Settle();

    // With SIGNDESK_BENCH_INTERVALS naming a file, each timed interval is written there (its
    // start and end on the monotonic clock, in seconds, and the row), for a profiler's samples
    // of the same clock (perf record -k mono) to be sorted by row.
    FILE* intervals = nullptr;
    if (const char* file = std::getenv("SIGNDESK_BENCH_INTERVALS")) intervals = std::fopen(file, "w");
    std::vector<Row> rows;
    auto row = [&](const std::string& name) -> Row& {
        for (Row& r : rows)
            if (r.name == name) return r;
        rows.emplace_back();
        rows.back().name = name;
        return rows.back();
    };
    // One timed input; the box of what changed is kept for the peer.
    auto timed = [&](const std::string& name, const std::function<void()>& input) {
        Settle();
        const auto start = Clock::now();
        input();
        probe.Flush();
        const Pixels p = WaitForPixels(start, PumpProgram);
        Row& r = row(name);
        if (p.ms < 0) {
            ++r.misses;
            return;
        }
        if (intervals != nullptr)
            std::fprintf(intervals, "%.6f %.6f %s\n", Seconds(start),
                         Seconds(start) + p.ms / 1000, name.c_str());
        r.ms.push_back(p.ms);
        r.area.push_back(double(p.area));
        r.cpu.push_back(p.cpuMs);
    };
    auto textTool = [&]() { return dynamic_cast<TextMode*>(view->mode); };
    // The caret into a text with the text tool, untimed.
    auto place = [&](CTextObj* on, int line, int pos) {
        if (textTool() == nullptr) view->SendMessage(WM_COMMAND, ID_TEXT_TOOL_COMMAND);
        TextMode* tool = textTool();
        if (tool == nullptr) return false;
        view->SetFocus();
        tool->EditObject(on);
        on->m_nCaretLine = line;
        on->m_nCaretPos = pos;
        on->m_nSelAnchor = on->m_nSelEnd = on->GetCaretTextIndex();
        tool->SyncFromCaret();
        view->Invalidate(TRUE);
        Settle();
        return true;
    };
    auto letterRow = [&](const std::string& name, CTextObj* on, int line, int pos) {
        if (!place(on, line, pos)) return;
        timed(name, [&] { probe.Tap(KeyX); });
        probe.Tap(KeyBackSpace);
        probe.Flush();
        Settle();
    };
    auto selectionTool = [&] {
        view->SendMessage(WM_COMMAND, SignViewIds::SelectTool);
        Settle();
    };

    // The view zoomed in twice from Fit about the middle; a scroll bar's arrow, Shift+wheel,
    // Ctrl+Plus and Ctrl+Minus, and the object under the middle dragged by 20 pixels and
    // dropped. Directions alternate so that the view and the object stay where they were.
    auto viewActions = [&](int i) {
        selectionTool();
        view->SendMessage(WM_COMMAND, ID_FIT_PAGE);
        view->SetFocus();
        probe.Motion(middle);
        probe.Flush();
        Settle();
        for (int k = 0; k < 2; ++k) {
            probe.Tap(KeyPadAdd, true);
            probe.Flush();
            Settle();
        }
        // The view's own bars lie right of and below its client area, their arrows at the
        // ends: the vertical one's when it is shown, else the horizontal one's.
        CRect area;
        view->GetClientRect(&area);
        const POINT topRight = screenOf(view->m_hWnd, POINT{area.right, area.top});
        const POINT bottomLeft = screenOf(view->m_hWnd, POINT{area.left, area.bottom});
        const POINT bottomRight = screenOf(view->m_hWnd, POINT{area.right, area.bottom});
        POINT arrow;
        if (view->GetStyle() & WS_VSCROLL) {
            const int bar = ::GetSystemMetrics(SM_CXVSCROLL),
                      end = ::GetSystemMetrics(SM_CYVSCROLL);
            arrow = i % 2 ? POINT{topRight.x + bar / 2, topRight.y + end / 2}
                          : POINT{bottomRight.x + bar / 2, bottomRight.y - end / 2};
        } else {
            const int bar = ::GetSystemMetrics(SM_CYHSCROLL),
                      end = ::GetSystemMetrics(SM_CXHSCROLL);
            arrow = i % 2 ? POINT{bottomLeft.x + end / 2, bottomLeft.y + bar / 2}
                          : POINT{bottomRight.x - end / 2, bottomRight.y + bar / 2};
        }
        probe.Motion(arrow);
        probe.Flush();
        Settle();
        timed("view: scroll bar arrow click", [&] {
            probe.Button(true);
            probe.Button(false);
        });
        probe.Motion(middle);
        probe.Flush();
        Settle();
        timed("view: Shift+wheel notch", [&] {
            probe.Key(KeyShift, true);
            probe.Button(true, i % 2 ? WheelUp : WheelDown);
            probe.Button(false, i % 2 ? WheelUp : WheelDown);
            probe.Key(KeyShift, false);
        });
        timed("view: zoom in (Ctrl+Plus)", [&] { probe.Tap(KeyPadAdd, true); });
        timed("view: zoom out (Ctrl+Minus)", [&] { probe.Tap(KeyPadSubtract, true); });
        // The object under the middle, selected, pressed inside its box and dragged.
        CRect inView;
        view->GetClientRect(&inView);
        floatPoint centre;
        view->ClientToWorld(inView.CenterPoint().x, inView.CenterPoint().y, centre);
        const float pick = 3 / std::max(1e-6f, std::fabs(view->worldToDevice.m11));
        CSignObj* target = doc->m_sheet.HitTest(centre, pick, 1, 2);
        if (target == nullptr && doc->m_sheet.GetSize() > 0) target = doc->m_sheet.GetObj(0);
        if (target == nullptr) {
            ++row("view: drag step").misses;
            return;
        }
        doc->m_sheet.UnselectAll();
        target->Select();
        doc->m_sheet.UpdateSelection();
        view->Invalidate(FALSE);
        Settle();
        probe.Button(true);
        probe.Motion(POINT{middle.x + 3, middle.y});
        probe.Flush();
        Settle();
        const int dx = i % 2 ? -20 : 20;
        timed("view: drag step", [&] { probe.Motion(POINT{middle.x + dx, middle.y}); });
        timed("view: drop", [&] { probe.Button(false); });
        doc->m_sheet.UnselectAll();
        doc->m_sheet.UpdateSelection();
        view->Invalidate(FALSE);
        Settle();
    };

    for (int i = 0; i < repetitions && !design.empty(); ++i)
        viewActions(i);
    for (int i = 0; i < repetitions && design.empty(); ++i) {
        viewActions(i);
        // Views: the zoom tool's click in the middle, the View bar's Zoom Back and Fit Page.
        selectionTool();
        click(buttonPoint(frame->toolBar, ID_ZOOM_TOOL));
        Settle();
        probe.Motion(middle);
        probe.Flush();
        Settle();
        timed("zoom in (zoom tool click)", [&] {
            probe.Button(true);
            probe.Button(false);
        });
        // The zoom tool again (it gives way to the selection after a click), the same point.
        click(buttonPoint(frame->toolBar, ID_ZOOM_TOOL));
        Settle();
        probe.Motion(middle);
        probe.Flush();
        Settle();
        timed("second zoom in (zoom tool click)", [&] {
            probe.Button(true);
            probe.Button(false);
        });
        const POINT back = buttonPoint(frame->toolBar, ID_ZOOM_BACK);
        probe.Motion(back);
        probe.Flush();
        Settle();
        // Back to the first zoom untimed: the timed step goes back from it to the page.
        probe.Button(true);
        probe.Button(false);
        probe.Flush();
        Settle();
        timed("zoom back (View bar)", [&] {
            probe.Button(true);
            probe.Button(false);
        });
        view->ZoomToBox(
            floatBBox(0, doc->m_fDocHeight / 2, doc->m_fDocWidth / 2, doc->m_fDocHeight));
        const POINT fit = buttonPoint(frame->toolBar, ID_FIT_PAGE);
        probe.Motion(fit);
        probe.Flush();
        Settle();
        timed("fit page (View bar)", [&] {
            probe.Button(true);
            probe.Button(false);
        });

        // The selection: all by Ctrl+A, moved by an arrow key, nothing selected again.
        view->SetFocus();
        timed("select all (Ctrl+A)", [&] { probe.Tap(KeyA, true); });
        timed("move the selection by a key", [&] { probe.Tap(i % 2 ? KeyLeft : KeyRight); });
        doc->m_sheet.UnselectAll();
        doc->m_sheet.UpdateSelection();
        view->Invalidate(FALSE);

        // A drag of the polygon: pressed on its middle, a step, the drop.
        doc->m_sheet.UnselectAll();
        polygon->Select();
        doc->m_sheet.UpdateSelection();
        view->Invalidate(FALSE);
        const POINT on = worldToScreen(880, 600 - 59);
        probe.Motion(on);
        probe.Flush();
        Settle();
        probe.Button(true);
        probe.Motion(POINT{on.x + 3, on.y});
        probe.Flush();
        Settle();
        const int dx = i % 2 ? -20 : 20;
        timed("drag step", [&] { probe.Motion(POINT{on.x + dx, on.y}); });
        timed("drop", [&] { probe.Button(false); });

        // A node of the polygon dragged with the node tool.
        view->SendMessage(WM_COMMAND, SignViewIds::NodeEditTool);
        Settle();
        const POINT node = worldToScreen(880 + 60, 600); // the first corner
        probe.Motion(node);
        probe.Flush();
        Settle();
        probe.Button(true);
        probe.Motion(POINT{node.x + 2, node.y});
        probe.Flush();
        Settle();
        timed("node drag step", [&] { probe.Motion(POINT{node.x + 12, node.y + 6}); });
        probe.Motion(node);
        probe.Button(false);
        probe.Flush();
        Settle();
        // A step of the transparency tool's slider by the arrow key, the polygon selected.
        selectionTool();
        doc->m_sheet.UnselectAll();
        polygon->Select();
        doc->m_sheet.UpdateSelection();
        view->SendMessage(WM_COMMAND, FillIds::TransparencyTool);
        Settle();
        if (HWND slider = FindSlider(frame->m_hWnd)) {
            RECT r;
            ::GetWindowRect(slider, &r);
            click(POINT{r.left + 4 + (i % 2) * 8, (r.top + r.bottom) / 2});
            Settle();
            timed("transparency slider step (key)", [&] { probe.Tap(i % 2 ? KeyLeft : KeyRight); });
        } else {
            ++row("transparency slider step (key)").misses;
        }
        selectionTool();

        // Keys typed in texts, each taken back by Backspace.
        letterRow("key: end of a 3-character text", shortText, 0, 3);
        letterRow("key: end of a 2,000-character text", longText, 19,
                  longText->GetLine(19)->GetCount());
        letterRow("key: middle of a line", longText, 10, 50);
        if (place(longText, 10, 50)) {
            timed("key: Enter", [&] { probe.Tap(KeyReturn); });
            probe.Tap(KeyBackSpace);
            probe.Flush();
            Settle();
        }
        if (place(longText, 10, 51)) {
            timed("key: Backspace", [&] { probe.Tap(KeyBackSpace); });
            probe.Tap(KeyX);
            probe.Flush();
            Settle();
        }
        if (i == 0 && place(longText, 12, 50)) view->SendMessage(WM_COMMAND, ID_TEXT_ALIGN_CENTRE);
        letterRow("key: a centred line", longText, 12, 50);
        if (i == 0 && place(arcText, 0, 50)) {
            SdSetDialogScript(IDD_ARC_TEXT, [](HWND dialog) {
                ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                               LPARAM(::GetDlgItem(dialog, IDOK)));
            });
            view->SendMessage(WM_COMMAND, ID_TEXT_FIT_TO_ARC);
            SdClearDialogScripts();
            arcText = textTool() ? textTool()->EditedText() : arcText;
        }
        letterRow("key: on an arc", arcText, 0, 50);
        selectionTool();
        view->SendMessage(WM_COMMAND, ID_FIT_PAGE);
        Settle();
    }

    // The peer answers the same kind of input with an image of each row's median box.
    peer.Tell("map\n");
    const POINT peerMiddle{960, 540};
    probe.Motion(peerMiddle);
    probe.Flush();
    WaitForPixels(Clock::now(), [] { return false; });
    for (Row& r : rows) {
        if (r.area.empty()) continue;
        const double area = Percentile(r.area, 50);
        const int side = std::max(1, std::min(1080, int(std::sqrt(area))));
        const int width = std::min(1920, std::max(1, int(area / side)));
        peer.Tell(std::to_string(0) + " " + std::to_string(0) + " " + std::to_string(width) + " " +
                  std::to_string(side) + "\n");
        const bool key = r.name.rfind("key", 0) == 0 || r.name.rfind("select", 0) == 0 ||
                         r.name.rfind("move", 0) == 0;
        for (int i = 0; i < repetitions; ++i) {
            const auto start = Clock::now();
            if (key) {
                probe.Tap(KeyX);
            } else {
                probe.Button(true);
                probe.Button(false);
            }
            probe.Flush();
            const Pixels p = WaitForPixels(start, [] { return false; });
            if (p.ms >= 0) r.peer.push_back(p.ms);
        }
    }

    const std::string what = design.empty() ? std::to_string(outlines) + " outlines"
                                            : std::filesystem::path(design).filename().string();
    std::printf("%-38s %9s %9s %9s %7s %11s %10s %9s %9s\n", ("action (" + what + ")").c_str(),
                "least ms", "median ms", "p95 ms", "frame", "pixels", "peer ms", "missed",
                "least cpu");
    for (const Row& r : rows) {
        const double p95 = Percentile(r.ms, 95);
        std::printf("%-38s %9.2f %9.2f %9.2f %7s %11.0f %10.2f %9d %9.2f\n", r.name.c_str(),
                    Percentile(r.ms, 0), Percentile(r.ms, 50), p95,
                    r.ms.empty() ? "-"
                    : p95 <= 16  ? "within"
                                 : "over",
                    Percentile(r.area, 50), Percentile(r.peer, 50), r.misses,
                    Percentile(r.cpu, 0));
    }
    if (intervals != nullptr) std::fclose(intervals);
    doc->SetModifiedFlag(FALSE);
    frame->SendMessage(WM_CLOSE);
    Settle();
    app->ExitInstance();
    SdDisconnectDisplay();
    peer.Stop();
    xcb_disconnect(probe.c);
    if (wm > 0) {
        kill(wm, SIGTERM);
        waitpid(wm, nullptr, 0);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
