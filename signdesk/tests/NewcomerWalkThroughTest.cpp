// A first sign made as a newcomer makes it, on an X display under openbox: "OPEN NOW" in a
// bold face, welded, a 3 mm contour, cut to a file. Every step is a click, a key or typing
// sent through the XTEST extension from a thread of the test's own, while the program runs its
// own loops (modal dialogs included); a timer of the program's thread copies what the user
// sees (the status text, the active window, the design's objects) for the steps to wait on.
// The HP-GL written is read back: right-reading, every counter cut, the contour cut once.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <doc/CSignDoc.h>
#include <mfc/CPropertySheet.h>
#include <mfc/CStatusBar.h>
#include <model/CSign.h>
#include <model/CSignObj.h>
#include <pathkit/Path.h>
#include <testing/XvfbServer.h>
#include <texttool/TextToolIds.h>
#include <view/CSignView.h>
#include <view/SignViewIds.h>
#include <win32/DisplayBackend.h>
#include <win32/UserTesting.h>
#include <win32/WindowLook.h>
#include <win32/controls.h>

#include "ProgramWiring.h"
#include "SignAppFixture.h"

namespace {

using Polyline = std::vector<floatPoint>;

std::string WindowTitle(HWND hwnd) {
    char text[512] = {};
    ::GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

HWND Descendant(HWND parent, int id) {
    for (HWND c = ::GetWindow(parent, GW_CHILD); c != nullptr; c = ::GetWindow(c, GW_HWNDNEXT)) {
        if (::GetDlgCtrlID(c) == id) return c;
        if (HWND inner = Descendant(c, id)) return inner;
    }
    return nullptr;
}

// The shown button of that text among the window's descendants.
HWND Labelled(HWND parent, const std::string& text) {
    for (HWND c = ::GetWindow(parent, GW_CHILD); c != nullptr; c = ::GetWindow(c, GW_HWNDNEXT)) {
        char name[32] = {};
        ::GetClassNameA(c, name, sizeof name);
        if (std::string(name) == "Button" && WindowTitle(c) == text && ::IsWindowVisible(c))
            return c;
        if (HWND inner = Labelled(c, text)) return inner;
    }
    return nullptr;
}

POINT Middle(HWND hwnd) {
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// What the user sees, copied on the program's thread.
struct Seen {
    std::string status;
    std::string active;               // the active window's title
    std::string font;                 // the text bar's font list
    std::vector<std::string> objects; // the design's objects' classes
    bool menu = false;                // a menu is being worked
    bool fontListOpen = false;
    std::string size; // the text bar's size field
    bool sizeFocused = false;
    bool hasPoint = false;
    POINT onFirst{}; // a screen point on the first object's outline
    // Screen points: the tool buttons, the font list, the size field, the page, the status bar.
    POINT textTool{}, selectTool{}, fontList{}, sizeField{}, lineStart{}, statusBar{}, blank{},
        bandFrom{}, bandTo{}, lastTab{}, cutButton{};
};

class NewcomerWalkThroughTest : public SignAppTest {
protected:
    static void SetUpTestSuite() {
        if (!XvfbServer::Shared().WhyNot().empty()) return;
        if (std::system("command -v openbox >/dev/null 2>&1") != 0) {
            WhyNot() = "openbox is not installed";
            return;
        }
        xcb_connection_t* c = xcb_connect(XvfbServer::Shared().Name().c_str(), nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        Wm() = fork();
        if (Wm() == 0) {
            setenv("DISPLAY", XvfbServer::Shared().Name().c_str(), 1);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            _exit(127);
        }
        // Ready once it takes a window into its frame.
        const xcb_window_t trial = xcb_generate_id(c);
        const uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, trial, root, 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &structure);
        // A loaded machine may take many seconds to start it.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool framed = false;
        while (!framed && std::chrono::steady_clock::now() < end) {
            xcb_map_window(c, trial);
            xcb_flush(c);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
                framed = framed || (e->response_type & 0x7f) == XCB_REPARENT_NOTIFY;
                free(e);
            }
        }
        if (!framed) WhyNot() = "openbox did not start";
        xcb_destroy_window(c, trial);
        xcb_disconnect(c);
    }
    static void TearDownTestSuite() {
        if (Wm() <= 0) return;
        kill(Wm(), SIGTERM);
        waitpid(Wm(), nullptr, 0);
        Wm() = -1;
    }
    static pid_t& Wm() {
        static pid_t pid = -1;
        return pid;
    }
    static std::string& WhyNot() {
        static std::string why;
        return why;
    }

    void SetUp() override {
        SignAppTest::SetUp();
        if (!XvfbServer::Shared().WhyNot().empty()) GTEST_SKIP() << XvfbServer::Shared().WhyNot();
        if (!WhyNot().empty()) GTEST_SKIP() << WhyNot();
        char reason[256] = {};
        ASSERT_TRUE(SdConnectDisplay(XvfbServer::Shared().Name().c_str(), reason, sizeof reason))
            << reason;
        input = xcb_connect(XvfbServer::Shared().Name().c_str(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(input));
        root = xcb_setup_roots_iterator(xcb_get_setup(input)).data->root;
    }
    void TearDown() override {
        SdDisconnectDisplay();
        if (input != nullptr) xcb_disconnect(input);
        SignAppTest::TearDown();
    }

    // ---- on the program's thread

    static void CALLBACK Look(HWND, UINT, UINT_PTR, DWORD) {
        if (current != nullptr) current->Copy();
    }
    void Copy() {
        Seen s;
        if (CSignFrame* frame = Frame()) {
            if (CStatusBar* bar = frame->GetStatusBar()) {
                s.status = LPCSTR(bar->GetPaneText(0));
                s.statusBar = Middle(bar->m_hWnd);
            }
            s.textTool = Button(frame->signToolBar, SignViewIds::TextTool);
            s.selectTool = Button(frame->signToolBar, SignViewIds::SelectTool);
            if (HWND font = Descendant(frame->m_hWnd, IDC_TEXT_FONT)) {
                s.fontList = Middle(font);
                s.fontListOpen = ::SendMessageA(font, CB_GETDROPPEDSTATE, 0, 0) != 0;
            }
            if (HWND size = Descendant(frame->m_hWnd, IDC_TEXT_SIZE)) {
                s.sizeField = Middle(size);
                s.size = WindowTitle(size);
                s.sizeFocused = ::GetFocus() == size;
            }
            if (HWND font = Descendant(frame->m_hWnd, IDC_TEXT_FONT)) s.font = WindowTitle(font);
            if (auto* view = dynamic_cast<CSignView*>(frame->GetActiveView())) {
                RECT client{};
                ::GetClientRect(view->m_hWnd, &client);
                s.lineStart = POINT{client.right / 5, client.bottom / 2};
                ::ClientToScreen(view->m_hWnd, &s.lineStart);
                s.blank = POINT{client.right / 2, client.bottom * 7 / 8};
                ::ClientToScreen(view->m_hWnd, &s.blank);
                CSign& sheet = static_cast<CSignDoc*>(view->GetDocument())->m_sheet;
                for (int i = 0; i < sheet.GetSize(); ++i)
                    s.objects.push_back(sheet.GetObj(i)->GetRuntimeClass()->m_lpszClassName);
                if (sheet.GetSize() > 0)
                    s.hasPoint = PointOn(*view, sheet, *sheet.GetObj(0), s.onFirst);
            }
        }
        s.active = WindowTitle(::GetActiveWindow());
        // A sheet's last tab, where its row of tabs shows it.
        if (auto* sheet =
                dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(::GetActiveWindow())))
            if (HWND tabs = ::GetDlgItem(sheet->m_hWnd, 0x3020)) {
                HDC dc = ::GetDC(tabs);
                HGDIOBJ old =
                    ::SelectObject(dc, HGDIOBJ(::SendMessageA(sheet->m_hWnd, WM_GETFONT, 0, 0)));
                int x = 2, width = 0;
                for (int i = 0; i < sheet->GetPageCount(); ++i) {
                    const CString& caption = sheet->GetPage(i)->m_strCaption;
                    SIZE size{};
                    ::GetTextExtentPoint32A(dc, caption, caption.GetLength(), &size);
                    width = int(size.cx) + 12;
                    x += width;
                }
                if (old != nullptr) ::SelectObject(dc, old);
                ::ReleaseDC(tabs, dc);
                s.lastTab = POINT{x - width / 2, 10};
                ::ClientToScreen(tabs, &s.lastTab);
                // The Cut page's Cut button, once the page shows.
                HWND cut = Labelled(sheet->m_hWnd, "Cut");
                if (cut != nullptr && ::IsWindowVisible(cut)) s.cutButton = Middle(cut);
            }
        s.menu = SdMenuTrackingOwner() != nullptr;
        std::lock_guard<std::mutex> lock(seenMutex);
        seen = s;
    }
    static POINT Button(CToolBar& bar, UINT id) {
        CRect r;
        bar.GetItemRect(bar.CommandToIndex(id), &r);
        POINT p{r.CenterPoint().x, r.CenterPoint().y};
        ::ClientToScreen(bar.m_hWnd, &p);
        return p;
    }
    // The first point from the left of the object's box, half way up, where the object is hit.
    static bool PointOn(CSignView& view, CSign& sheet, CSignObj& obj, POINT& out) {
        const floatBBox box = *obj.GetBBox();
        const float y = (box.top + box.bottom) / 2;
        for (int i = 0; i <= 400; ++i) {
            floatPoint p(box.left + (box.right - box.left) * float(i) / 400, y);
            floatPoint q = p;
            if (sheet.HitTest(q, 0.5f, 0, 0) != &obj) continue;
            CPoint c;
            view.WorldToClient(p.x, p.y, c);
            out = POINT{c.x, c.y};
            ::ClientToScreen(view.m_hWnd, &out);
            return true;
        }
        return false;
    }

    // ---- on the user's thread

    Seen Now() {
        std::lock_guard<std::mutex> lock(seenMutex);
        return seen;
    }
    // Waits until the condition holds on what is seen (60 s at most: a loaded machine runs the
    // program slowly); records each new status.
    bool Until(const std::function<bool(const Seen&)>& holds, const char* what) {
        if (WaitFor(holds, std::chrono::seconds(60))) return true;
        const Seen s = Now();
        failures.push_back(std::string("waited in vain: ") + what + " (status \"" + s.status +
                           "\", active \"" + s.active + "\", keyboard on \"" + KeyboardOn() +
                           "\", face \"" + s.font + (s.fontListOpen ? "\" listed" : "\"") +
                           ", size \"" + s.size + "\")");
        return false;
    }
    // The same without a failure: false once the limit passed.
    bool WaitFor(const std::function<bool(const Seen&)>& holds, std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            const Seen s = Now();
            if (!s.status.empty() && (statuses.empty() || statuses.back() != s.status))
                statuses.push_back(s.status);
            if (holds(s)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    bool UntilStatus(const std::string& start) {
        return Until([&](const Seen& s) { return s.status.rfind(start, 0) == 0; }, start.c_str());
    }
    // The title of the top window the server sends the keys to ("" for none).
    std::string KeyboardOn() {
        xcb_get_input_focus_reply_t* focus =
            xcb_get_input_focus_reply(input, xcb_get_input_focus(input), nullptr);
        xcb_window_t w = focus != nullptr ? focus->focus : 0;
        free(focus);
        // The focus may be a child of the window that carries the title.
        while (w != XCB_NONE && w != XCB_INPUT_FOCUS_POINTER_ROOT && w != root) {
            xcb_get_property_reply_t* name = xcb_get_property_reply(
                input, xcb_get_property(input, 0, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 256),
                nullptr);
            std::string title;
            if (name != nullptr)
                title.assign(static_cast<const char*>(xcb_get_property_value(name)),
                             size_t(xcb_get_property_value_length(name)));
            free(name);
            if (!title.empty()) return title;
            xcb_query_tree_reply_t* tree =
                xcb_query_tree_reply(input, xcb_query_tree(input, w), nullptr);
            w = tree != nullptr ? tree->parent : XCB_NONE;
            free(tree);
        }
        return "";
    }
    // Waits until keys typed now reach the program's active window: the window manager gives
    // a new window the keyboard some time after the program showed it.
    bool UntilKeysReachTheActiveWindow() {
        return Until([&](const Seen& s) { return !s.active.empty() && KeyboardOn() == s.active; },
                     "the keyboard on the active window");
    }
    xcb_atom_t Atom(const char* name) {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
            input, xcb_intern_atom(input, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = r != nullptr ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(r);
        return atom;
    }
    // Whether the X window is one of this program's (its _NET_WM_PID).
    bool Ours(xcb_window_t w) {
        xcb_get_property_reply_t* pid = xcb_get_property_reply(
            input, xcb_get_property(input, 0, w, Atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1),
            nullptr);
        const bool ours =
            pid != nullptr && xcb_get_property_value_length(pid) == 4 &&
            *static_cast<const uint32_t*>(xcb_get_property_value(pid)) == uint32_t(getpid());
        free(pid);
        return ours;
    }
    // Whether the server sends keys now to a window of this program (or one inside it).
    bool KeyboardOnTheProgram() {
        xcb_get_input_focus_reply_t* focus =
            xcb_get_input_focus_reply(input, xcb_get_input_focus(input), nullptr);
        xcb_window_t w = focus != nullptr ? focus->focus : 0;
        free(focus);
        while (w != XCB_NONE && w != XCB_INPUT_FOCUS_POINTER_ROOT && w != root) {
            if (Ours(w)) return true;
            xcb_query_tree_reply_t* tree =
                xcb_query_tree_reply(input, xcb_query_tree(input, w), nullptr);
            w = tree != nullptr ? tree->parent : XCB_NONE;
            free(tree);
        }
        return false;
    }
    // Whether a window of this program with that title is among the window manager's.
    bool Managed(const std::string& title) {
        xcb_get_property_reply_t* list = xcb_get_property_reply(
            input,
            xcb_get_property(input, 0, root, Atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 1024),
            nullptr);
        bool found = false;
        if (list != nullptr) {
            const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(list));
            const int n = xcb_get_property_value_length(list) / 4;
            for (int i = 0; i < n && !found; ++i) {
                xcb_get_property_reply_t* name = xcb_get_property_reply(
                    input,
                    xcb_get_property(input, 0, ids[i], XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 256),
                    nullptr);
                found = name != nullptr &&
                        std::string(static_cast<const char*>(xcb_get_property_value(name)),
                                    size_t(xcb_get_property_value_length(name))) == title &&
                        Ours(ids[i]);
                free(name);
            }
        }
        free(list);
        return found;
    }
    void Move(POINT p) {
        xcb_test_fake_input(input, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, int16_t(p.x),
                            int16_t(p.y), 0);
        xcb_flush(input);
    }
    void Click(POINT p, int times = 1) {
        Move(p);
        for (int i = 0; i < times; ++i) {
            xcb_test_fake_input(input, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, root, 0, 0, 0);
            xcb_test_fake_input(input, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, root, 0, 0, 0);
        }
        xcb_flush(input);
        Sync();
    }
    void Sync() { free(xcb_get_input_focus_reply(input, xcb_get_input_focus(input), nullptr)); }
    xcb_keycode_t KeyCode(uint32_t keysym) {
        const xcb_setup_t* setup = xcb_get_setup(input);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
            input, xcb_get_keyboard_mapping(input, setup->min_keycode, uint8_t(count)), nullptr);
        xcb_keycode_t found = 0;
        if (map != nullptr) {
            const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
            for (int i = 0; i < count && found == 0; ++i)
                if (syms[i * map->keysyms_per_keycode] == keysym)
                    found = xcb_keycode_t(setup->min_keycode + i);
            free(map);
        }
        return found;
    }
    // The keys pressed in turn and let go in reverse: {kControl, 'a'} is Ctrl+A.
    void Keys(std::initializer_list<uint32_t> keysyms) {
        std::vector<xcb_keycode_t> codes;
        for (uint32_t sym : keysyms)
            codes.push_back(KeyCode(sym));
        for (xcb_keycode_t c : codes)
            xcb_test_fake_input(input, XCB_KEY_PRESS, c, XCB_CURRENT_TIME, root, 0, 0, 0);
        for (auto it = codes.rbegin(); it != codes.rend(); ++it)
            xcb_test_fake_input(input, XCB_KEY_RELEASE, *it, XCB_CURRENT_TIME, root, 0, 0, 0);
        xcb_flush(input);
        Sync();
    }
    // Text typed on the keyboard: capitals with Shift.
    void Type(const std::string& text) {
        for (char ch : text) {
            if (ch >= 'A' && ch <= 'Z')
                Keys({kShift, uint32_t(ch - 'A' + 'a')});
            else
                Keys({uint32_t(static_cast<unsigned char>(ch))});
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // Alt and the menu's letter, once the keys reach the program's window; once more if the
    // menu did not open within 20 s (the keys went astray), not sooner: a second press while
    // the first is still on its way would work the open menu.
    bool OpenMenu(uint32_t letter) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!UntilKeysReachTheActiveWindow()) return false;
            Keys({kAlt, letter});
            if (WaitFor([](const Seen& s) { return s.menu; }, std::chrono::seconds(20)))
                return true;
            std::printf("Alt+%c: again (status \"%s\", active \"%s\")\n", char(letter),
                        Now().status.c_str(), Now().active.c_str());
        }
        failures.push_back("the menu of Alt+" + std::string(1, char(letter)) + " did not open");
        return false;
    }

    // A menu's command by the keys: Alt and the menu's letter, then the item's. Once more when
    // the menu closed and what the command shows did not come within 20 s (the item's key
    // went astray); the last wait records the failure.
    bool MenuCommand(uint32_t menu, uint32_t item, const std::function<bool(const Seen&)>& shown,
                     const char* what) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!OpenMenu(menu)) return false;
            Keys({item});
            if (WaitFor(shown, std::chrono::seconds(20))) return true;
            if (Now().menu) break;
            std::printf("Alt+%c then %c: again (status \"%s\", active \"%s\")\n", char(menu),
                        char(item), Now().status.c_str(), Now().active.c_str());
        }
        return Until(shown, what);
    }
    bool MenuCommand(uint32_t menu, uint32_t item, const std::string& status) {
        return MenuCommand(
            menu, item, [&](const Seen& s) { return s.status.rfind(status, 0) == 0; },
            status.c_str());
    }

    static constexpr uint32_t kShift = 0xFFE1, kControl = 0xFFE3, kAlt = 0xFFE9, kReturn = 0xFF0D,
                              kDown = 0xFF54, kHome = 0xFF50, kNext = 0xFF56, kEscape = 0xFF1B;

    static NewcomerWalkThroughTest* current;
    xcb_connection_t* input = nullptr;
    xcb_window_t root = 0;
    std::mutex seenMutex;
    Seen seen;
    std::vector<std::string> statuses;
    std::vector<std::string> failures;
};

NewcomerWalkThroughTest* NewcomerWalkThroughTest::current = nullptr;

// ---- the HP-GL read back

// The knife's strokes of a relative HP-GL job (PU/PD with offsets), in plotter units.
std::vector<Polyline> Strokes(const std::string& job) {
    std::vector<Polyline> strokes;
    float x = 0, y = 0;
    bool down = false;
    std::regex step("P([UD])(-?[0-9]+),(-?[0-9]+);");
    for (auto it = std::sregex_iterator(job.begin(), job.end(), step); it != std::sregex_iterator();
         ++it) {
        const bool pd = (*it)[1] == "D";
        if (pd && !down) strokes.push_back(Polyline{floatPoint(x, y)});
        x += float(std::stol((*it)[2]));
        y += float(std::stol((*it)[3]));
        if (pd) strokes.back().push_back(floatPoint(x, y));
        down = pd;
    }
    return strokes;
}

// The design's cut: each outline's sub-paths as polylines, curves in 16 steps (mm).
std::vector<Polyline> Outlines(CSign& sheet) {
    std::vector<Polyline> out;
    for (int i = 0; i < sheet.GetSize(); ++i) {
        Path* path = sheet.GetObj(i)->GetPath();
        if (path == nullptr) continue;
        for (SubPath& sp : path->subPaths) {
            Polyline line;
            for (PathMember& m : sp.members) {
                if (line.empty()) line.push_back(m.start);
                if (!m.IsCurve()) {
                    line.push_back(m.end);
                    continue;
                }
                for (int k = 1; k <= 16; ++k) {
                    const float t = float(k) / 16, u = 1 - t;
                    const float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
                    line.emplace_back(a * m.start.x + b * m.ctrl1.x + c * m.ctrl2.x + d * m.end.x,
                                      a * m.start.y + b * m.ctrl1.y + c * m.ctrl2.y + d * m.end.y);
                }
            }
            out.push_back(std::move(line));
        }
    }
    return out;
}

double Distance(const Polyline& l, floatPoint p) {
    double best = 1e9;
    for (std::size_t i = 1; i < l.size(); ++i) {
        const double ax = l[i - 1].x, ay = l[i - 1].y, dx = l[i].x - ax, dy = l[i].y - ay;
        const double len = dx * dx + dy * dy;
        const double t =
            len > 0 ? std::clamp(((p.x - ax) * dx + (p.y - ay) * dy) / len, 0.0, 1.0) : 0;
        best = std::min(best, std::hypot(ax + t * dx - p.x, ay + t * dy - p.y));
    }
    return best;
}

struct Box {
    float left = 1e9f, bottom = 1e9f, right = -1e9f, top = -1e9f;
    void Add(floatPoint p) {
        left = std::min(left, p.x), right = std::max(right, p.x);
        bottom = std::min(bottom, p.y), top = std::max(top, p.y);
    }
};

// The eight turns and mirrors of the plane, in mm from plotter units (40 a millimetre).
floatPoint Turned(floatPoint p, int way) {
    const float x = p.x / 40, y = p.y / 40;
    floatPoint q = way & 1 ? floatPoint(y, x) : floatPoint(x, y);
    if (way & 2) q.x = -q.x;
    if (way & 4) q.y = -q.y;
    return q;
}
// Mirrored: an odd number of the swap and the two sign changes.
bool Mirrors(int way) {
    return ((way & 1) + ((way >> 1) & 1) + ((way >> 2) & 1)) % 2 == 1;
}

TEST_F(NewcomerWalkThroughTest, OpenNowInABoldFaceWeldedContouredAndCutToAFile) {
    // The shipped HP-GL cutter, its port a file, as Setup sets it.
    const std::filesystem::path job = DataFolder() / "sign.plt";
    {
        std::ifstream in(SHIPPED_DEVICES);
        std::stringstream text;
        text << in.rdbuf();
        std::string devices = text.str();
        const size_t at = devices.find("Device=COM1");
        ASSERT_NE(at, std::string::npos);
        devices.replace(at, 11, "Device=" + job.string());
        std::ofstream(std::string(GetDataFilePath("Devices.ini"))) << devices;
    }
    // The dialogs and messages are answered on the display, as the user answers them.
    AllowUnscriptedDialogs();
    AllowUnscriptedMessageBoxes();
    WireProgram(*app);
    ASSERT_TRUE(Start());
    auto* frame = dynamic_cast<CSignFrame*>(Frame());
    ASSERT_NE(frame, nullptr);
    auto* view = dynamic_cast<CSignView*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    frame->SetWindowPos(nullptr, 0, 0, 1400, 900, SWP_NOZORDER);
    current = this;
    const UINT_PTR timer = ::SetTimer(frame->m_hWnd, 0x5EE, 50, &Look);
    ASSERT_NE(timer, 0u);
    std::atomic<bool> done{false}, back{false};
    // A step that waited in vain: the dialogs and menus still open are closed.
    auto Bail = [&] {
        for (int i = 0; i < 6 && (Now().menu || Now().active.find("signdesk") == std::string::npos);
             ++i) {
            Keys({kEscape});
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        done.store(true);
        // A window the steps left open keeps the program's thread in its loop: Escape until
        // the thread is back.
        for (int i = 0; i < 40 && !back.load(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            if (!back.load()) Keys({kEscape});
        }
    };
    std::thread user([&] {
        // The window is up and says what to do.
        if (!UntilStatus("No object selected")) return Bail();
        Click(Now().statusBar); // the window manager gives it the keyboard
        // The text tool: how a line starts.
        Click(Now().textTool);
        if (!UntilStatus("Double-click where a line of text starts")) return Bail();
        // A bold face from the font list, by the mouse and the keys.
        if (!Until([&](const Seen& s) { return !s.font.empty(); }, "the font list")) {
            return Bail();
        }
        Click(Now().fontList);
        // Down through the faces until the bold one shows (it lies below the current one).
        // One key at a time, once the list is open (its box has the focus) and the keys reach
        // the window: a key on its way when the next goes would pass the face, one read before
        // the click gave the box the focus goes to the page, and one sent before the window
        // manager gave the window the keyboard is lost.
        if (!Until([](const Seen& s) { return s.fontListOpen; }, "the open face list"))
            return Bail();
        if (!UntilKeysReachTheActiveWindow()) return Bail();
        for (int i = 0; i < 50 && Now().font != "DejaVu Sans Bold"; ++i) {
            const std::string before = Now().font;
            Keys({kDown});
            if (!Until([&](const Seen& s) { return s.font != before; }, "the next face"))
                return Bail();
        }
        Keys({kReturn});
        if (!Until([](const Seen& s) { return s.font == "DejaVu Sans Bold" && !s.fontListOpen; },
                   "the bold face"))
            return Bail();
        // The size: 40 mm letters.
        Click(Now().sizeField);
        if (!Until([](const Seen& s) { return s.sizeFocused; }, "the size field")) return Bail();
        Type("40");
        Keys({kReturn});
        if (!Until([](const Seen& s) { return s.size == "40"; }, "the size")) return Bail();
        // A double-click starts the line; the two words typed.
        Click(Now().lineStart, 2);
        if (!UntilStatus("Type the text")) return Bail();
        Type("OPEN NOW");
        // The selection tool ends the typing.
        Click(Now().selectTool);
        if (!UntilStatus("1 lettering selected")) return Bail();
        // Arrange > Weld, then the lettering itself: its letters become one path.
        if (!MenuCommand('a', 'w', "Click the object to weld the selection onto")) return Bail();
        if (!Until([](const Seen& s) { return s.hasPoint; }, "a point on the lettering"))
            return Bail();
        Click(Now().onFirst);
        if (!Until([](const Seen& s) { return s.objects == std::vector<std::string>{"CPathObj"}; },
                   "the welded path"))
            return Bail();
        // The weld says it is done; the selection tool and a click select the result.
        if (!UntilStatus("Done.")) return Bail();
        Click(Now().selectTool);
        if (!Until(
                [](const Seen& s) {
                    return s.status.rfind("Select the objects", 0) != 0 &&
                           s.status.rfind("Done.", 0) != 0;
                },
                "the selection tool"))
            return Bail();
        Click(Now().onFirst);
        if (!UntilStatus("1 path object selected")) return Bail();
        if (!MenuCommand(
                'a', 'o', [](const Seen& s) { return s.active == "Outline"; },
                "the Outline dialog"))
            return Bail();
        if (!UntilKeysReachTheActiveWindow()) return Bail();
        Type("3");
        Keys({kReturn});
        if (!Until([](const Seen& s) { return s.objects.size() == 2; }, "the contour"))
            return Bail();
        // Everything selected and cut: Ctrl+A, Ctrl+K, the Cut page, its Cut button.
        Click(Now().blank); // a click on the page: nothing selected, the keys to the page
        if (!UntilStatus("No object selected")) return Bail();
        // Edit > Select All.
        if (!MenuCommand('e', 'a', "2 objects selected")) return Bail();
        // File > Cut Design...
        if (!MenuCommand(
                'f', 'c', [](const Seen& s) { return s.active == "Cut"; }, "the Cut sheet"))
            return Bail();
        // Its last page, Cut, and the page's Cut button.
        if (!Until([](const Seen& s) { return s.lastTab.x > 0; }, "the sheet's tabs"))
            return Bail();
        Click(Now().lastTab);
        if (!Until([](const Seen& s) { return s.cutButton.x > 0; }, "the Cut page")) return Bail();
        Click(Now().cutButton);
        if (!Until([](const Seen& s) { return s.active != "Cut"; }, "the cut's message"))
            return Bail();
        // The end of the cut taken, the sheet closed.
        if (!UntilKeysReachTheActiveWindow()) return Bail();
        Keys({kReturn});
        Until([](const Seen& s) { return s.active == "Cut"; }, "the sheet again");
        UntilKeysReachTheActiveWindow();
        Keys({kEscape});
        Until([](const Seen& s) { return s.active != "Cut"; }, "the sheet closed");
        Bail();
    });
    while (!done.load()) {
        SdDisplayPump(20);
        PumpMessages();
    }
    back.store(true);
    user.join();
    ::KillTimer(frame->m_hWnd, timer);
    current = nullptr;
    std::ostringstream seenInOrder;
    for (const std::string& s : statuses)
        seenInOrder << "  " << s << "\n";
    std::printf("The status texts in order:\n%s", seenInOrder.str().c_str());
    for (const std::string& f : failures)
        ADD_FAILURE() << f << "\nstatus texts:\n" << seenInOrder.str();
    ASSERT_TRUE(failures.empty());

    // The cut read back.
    std::ifstream in(job, std::ios::binary);
    ASSERT_TRUE(in.good()) << job;
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::vector<Polyline> strokes = Strokes(bytes.str());
    CSign& sheet = static_cast<CSignDoc*>(view->GetDocument())->m_sheet;
    const std::vector<Polyline> outlines = Outlines(sheet);
    ASSERT_GE(outlines.size(), 11u); // 7 letters, 3 counters, a contour
    Box design, cut;
    for (const Polyline& l : outlines)
        for (floatPoint p : l)
            design.Add(p);
    // Placed on the design by the middles of their boxes: the share of the strokes' points
    // that lie on the design's outlines.
    const floatPoint middle((design.left + design.right) / 2, (design.bottom + design.top) / 2);
    auto placed = [&](floatPoint p, int way) {
        Box b;
        for (const Polyline& s : strokes)
            for (floatPoint q : s)
                b.Add(Turned(q, way));
        const floatPoint q = Turned(p, way);
        return floatPoint(q.x - (b.left + b.right) / 2 + middle.x,
                          q.y - (b.bottom + b.top) / 2 + middle.y);
    };
    auto onOutline = [&](floatPoint p) {
        for (const Polyline& l : outlines)
            if (Distance(l, p) < 0.3) return true;
        return false;
    };
    int best = -1;
    double bestShare = 0, mirroredShare = 0;
    for (int way = 0; way < 8; ++way) {
        int on = 0, n = 0;
        for (const Polyline& s : strokes)
            for (std::size_t i = 0; i < s.size(); i += 5, ++n)
                on += onOutline(placed(s[i], way)) ? 1 : 0;
        const double share = n > 0 ? double(on) / n : 0;
        if (Mirrors(way)) mirroredShare = std::max(mirroredShare, share);
        if (share > bestShare) bestShare = share, best = way;
    }
    ASSERT_GE(best, 0);
    // Right-reading: the strokes lie on the design unmirrored, and no mirror fits.
    EXPECT_FALSE(Mirrors(best)) << "way " << best;
    EXPECT_GT(bestShare, 0.9);
    EXPECT_LT(mirroredShare, 0.9);
    // Each outline, the letters, their counters and the contour, is cut by exactly one stroke.
    for (std::size_t k = 0; k < outlines.size(); ++k) {
        int cuts = 0;
        for (const Polyline& s : strokes) {
            bool on = s.size() > 2;
            for (std::size_t i = 0; i < s.size() && on; ++i)
                on = Distance(outlines[k], placed(s[i], best)) < 0.3;
            cuts += on ? 1 : 0;
        }
        EXPECT_EQ(cuts, 1) << "outline " << k << " of " << outlines.size();
    }
    // What else the knife cuts: at most the weeding box round the whole design.
    int boxes = 0;
    for (const Polyline& s : strokes) {
        int off = 0;
        Box b;
        for (floatPoint p : s) {
            off += onOutline(placed(p, best)) ? 0 : 1;
            b.Add(placed(p, best));
        }
        if (off == 0) continue;
        const bool around = s.size() == 5 && b.left < design.left && b.right > design.right &&
                            b.bottom < design.bottom && b.top > design.top &&
                            b.right - b.left < design.right - design.left + 5;
        boxes += around ? 1 : 0;
        if (!around)
            ADD_FAILURE() << "a stroke of " << s.size() << " points off the design, "
                          << b.right - b.left << " x " << b.top - b.bottom << " mm";
    }
    EXPECT_LE(boxes, 1);
    // Closed without saving the sign.
    SdPushMessageBoxAnswer(IDNO);
    AllowUnusedMessageBoxAnswers();
    Exit();
}

// The program started after a run that ended with its design open: the question about the
// copy shows during the start, with the start-up picture, and Escape, pressed once the question
// is on the screen and the window manager has given the keyboard to a window of the program,
// cancels it at once, as on every message box. The copy stays for the next start.
TEST_F(NewcomerWalkThroughTest, EscapeCancelsTheQuestionAtStart) {
    const std::filesystem::path data = std::string(GetDataFolder());
    std::filesystem::create_directories(data);
    std::filesystem::copy_file(programDir / "Sample.wtp", data / "AutoSave.wtp");
    AllowUnscriptedDialogs();
    AllowUnscriptedMessageBoxes();
    WireProgram(*app);
    std::atomic<bool> back{false};
    bool lost = false;
    std::thread user([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!back.load() && std::chrono::steady_clock::now() < end &&
               !(Managed("signdesk") && KeyboardOnTheProgram()))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (back.load()) return;
        Keys({kEscape});
        const auto answered = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!back.load() && std::chrono::steady_clock::now() < answered)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (back.load()) return;
        // The key went astray: Escape again until the question goes.
        lost = true;
        for (int i = 0; i < 60 && !back.load(); ++i) {
            Keys({kEscape});
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    });
    const BOOL started = app->InitInstance();
    back.store(true);
    user.join();
    ASSERT_TRUE(started);
    EXPECT_FALSE(lost) << "the first Escape did not reach the question";
    const auto log = MessageBoxLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_FALSE(log[0].scripted);
    EXPECT_EQ(log[0].answer, IDCANCEL);
    EXPECT_TRUE(std::filesystem::exists(data / "AutoSave.wtp"));
    if (CSplashWnd* splash = CurrentSplash()) splash->SendMessage(WM_TIMER, 1);
    Exit();
}

} // namespace
