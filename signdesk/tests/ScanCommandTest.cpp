// Scanning as the program is wired, on SANE's test scanner with a configuration that names
// only it: File > Acquire Image makes one selected bitmap object equal to scanimage's picture
// of the same options, placed at 150 pixels per inch, in its own step "Import"; traced with
// the exact preset it gives outlines of its black pixels; failing and cancelled scans add and
// say nothing, and the interface's session is ended every time.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <app/AppSettings.h>
#include <content/CBitmapObj.h>
#include <doc/CSignDoc.h>
#include <mfc/CWaitCursor.h>
#include <model/CPathObj.h>
#include <model/CUndoStep.h>
#include <testing/BoundedProgram.h>
#include <testing/DialogDriver.h>
#include <win32/DialogTesting.h>
#include <win32/module.h>

#include "PathArea.h"
#include "ProgramWiring.h"
#include "SignAppFixture.h"

namespace {

// The test backend keeps some buffers to the end of the process; it stays loaded so that the
// leak check knows them as its own.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libsane-test.so\n";
}

// SANE reads its configuration folder once per process: one folder for every test.
class SaneConfigFolder : public ::testing::Environment {
public:
    void SetUp() override {
        char pattern[] = "/tmp/sd-sane-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        Path() = pattern;
        std::ofstream(Path() / "dll.conf") << "test\n";
        setenv("SANE_CONFIG_DIR", Path().c_str(), 1);
        ::dlopen(SANE_BACKEND_DIR "/libsane-test.so.1", RTLD_NOW | RTLD_NODELETE);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(Path(), ignored);
    }
    static std::filesystem::path& Path() {
        static std::filesystem::path path;
        return path;
    }
};

const auto* const saneConfig = ::testing::AddGlobalTestEnvironment(new SaneConfigFolder);

} // namespace

// The test backend's reader thread asks for asynchronous cancellation, and the backend cancels
// it at the end of every pass: a cancel that lands inside malloc leaves the thread's heap
// locked, and the thread hangs as it ends, the scan with it. Deferred, the cancel ends the
// thread at its next write or sleep. The program exports this (signdesk/CMakeLists.txt), so
// that the backend's call comes here.
extern "C" __attribute__((visibility("default"))) int pthread_setcanceltype(int type, int* old) {
    static const auto real =
        reinterpret_cast<int (*)(int, int*)>(::dlsym(RTLD_NEXT, "pthread_setcanceltype"));
    (void)type;
    return real(PTHREAD_CANCEL_DEFERRED, old);
}

namespace {

constexpr UINT Acquire = 32910, SelectSource = 32911;
constexpr float PixelSize = 25.4f / 150;

struct Option {
    const char* name;
    const char* value;
};

class ScanCommandTest : public SignAppTest {
protected:
    void SetUp() override {
        SignAppTest::SetUp();
        WireProgram(*app);
        ASSERT_TRUE(Start());
        doc = dynamic_cast<CSignDoc*>(Frame()->GetActiveDocument());
        ASSERT_NE(doc, nullptr);
        // The program's own load of the interface: the same module and state.
        module = ::LoadLibraryA("EZTW32.dll");
        ASSERT_NE(module, nullptr);
        setOption = reinterpret_cast<void (*)(const char*, const char*)>(
            reinterpret_cast<void (*)()>(::GetProcAddress(module, "SdScannerSetOption")));
        calls = reinterpret_cast<const char* (*)()>(
            reinterpret_cast<void (*)()>(::GetProcAddress(module, "SdScannerCalls")));
        ASSERT_TRUE(setOption && calls);
        setOption(nullptr, nullptr);
    }
    void TearDown() override {
        SdClearDialogScripts();
        if (doc != nullptr) doc->SetModifiedFlag(FALSE);
        Exit();
        if (module != nullptr) ::FreeLibrary(module);
        SignAppTest::TearDown();
    }
    // The options set, the acquire dialog answered with `button`, the command sent.
    void Scan(const std::vector<Option>& options, int button = IDOK) {
        for (const Option& o : options)
            setOption(o.name, o.value);
        SdSetDialogScriptForClass("#32770", [button](HWND dialog) {
            char caption[64] = {};
            ::GetWindowTextA(dialog, caption, sizeof caption);
            EXPECT_STREQ("Scan", caption);
            sdtest::Click(dialog, button);
        });
        Frame()->SendMessage(WM_COMMAND, Acquire, 0);
        PumpMessages();
    }
    // scanimage's picture of the same options: kind, size, samples.
    struct Pnm {
        char kind = 0;
        int width = 0, height = 0;
        std::vector<unsigned char> data;
    };
    Pnm Reference(const std::vector<Option>& options) {
        std::string command = "scanimage -d test:0 --format=pnm";
        for (const Option& o : options) {
            const std::string name = o.name;
            command += name == "br-x"   ? std::string(" -x ") + o.value
                       : name == "br-y" ? std::string(" -y ") + o.value
                                        : " --" + name + "='" + o.value + "'";
        }
        command += " 2>/dev/null";
        Pnm pnm;
        // scanimage runs the test backend's reader thread too, which can hang it as it ends
        // (asynchronous cancellation): one that overran its bound is asked again.
        std::string bytes;
        int status = -1;
        for (int attempt = 0; attempt < 3 && status != 0; ++attempt) {
            BoundedProgram scanimage(command, 60);
            while (!scanimage.Ended())
                ::usleep(20000);
            status = scanimage.Status();
            bytes = scanimage.Output();
        }
        EXPECT_EQ(0, status) << command;
        // "P4\n# comment\nW H\n[maxval\n]" then the samples.
        size_t at = 0;
        auto line = [&] {
            std::string l;
            do {
                const size_t end = bytes.find('\n', at);
                l = bytes.substr(at, end - at);
                at = end + 1;
            } while (!l.empty() && l[0] == '#');
            return l;
        };
        const std::string magic = line();
        pnm.kind = magic.size() == 2 ? magic[1] : 0;
        std::sscanf(line().c_str(), "%d %d", &pnm.width, &pnm.height);
        if (pnm.kind != '4') line();
        pnm.data.assign(bytes.begin() + long(at), bytes.end());
        return pnm;
    }

    CSignDoc* doc = nullptr;
    HMODULE module = nullptr;
    void (*setOption)(const char*, const char*) = nullptr;
    const char* (*calls)() = nullptr;
};

const std::vector<Option> lineart = {{"mode", "Gray"},     {"depth", "1"}, {"test-picture", "Grid"},
                                     {"resolution", "50"}, {"br-x", "30"}, {"br-y", "20"}};

TEST_F(ScanCommandTest, ALineartScanIsOneSelectedBitmapInItsOwnStepAndTracesToItsBlackPixels) {
    const Pnm reference = Reference(lineart);
    ASSERT_EQ('4', reference.kind);
    const int objects = doc->m_sheet.GetSize(), steps = doc->GetStepCount();
    Scan(lineart);
    EXPECT_STREQ("44,35,2,46,", calls());
    ASSERT_EQ(objects + 1, doc->m_sheet.GetSize());
    auto* bitmap = dynamic_cast<CBitmapObj*>(doc->m_sheet.GetObj(objects));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_TRUE(bitmap->m_bSelected);
    ASSERT_EQ(steps + 1, doc->GetStepCount());
    EXPECT_STREQ("Import", LPCSTR(doc->GetStep(steps)->m_strName));
    CDib& image = bitmap->bitmap->image;
    ASSERT_EQ(reference.width, image.GetWidth());
    ASSERT_EQ(reference.height, image.GetHeight());
    EXPECT_NEAR(reference.width * PixelSize, bitmap->m_bbClip.right - bitmap->m_bbClip.left, 1e-3);
    EXPECT_NEAR(reference.height * PixelSize, bitmap->m_bbClip.top - bitmap->m_bbClip.bottom, 1e-3);
    // Pixel for pixel, 1 black in both; the black pixels' count and box.
    long black = 0, mismatches = 0;
    int minX = reference.width, maxX = -1, minY = reference.height, maxY = -1;
    const int rowBytes = (reference.width + 7) / 8;
    for (int y = 0; y < reference.height; ++y)
        for (int x = 0; x < reference.width; ++x) {
            const bool ink = (reference.data[size_t(y * rowBytes + x / 8)] >> (7 - x % 8)) & 1;
            BYTE rgb[3];
            image.GetRGB(x, y, rgb);
            if ((rgb[0] == 0) != ink) ++mismatches;
            if (!ink) continue;
            ++black;
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    EXPECT_EQ(0, mismatches);
    ASSERT_GT(black, 0);

    // The trace tool on it, with the exact preset, accepted.
    Settings().VectSettings = "0,0,0,0,5,5,0,0,0,0,0,0,0,";
    CWnd* view = Frame()->GetActiveView();
    ASSERT_NE(view, nullptr);
    view->SendMessage(WM_COMMAND, 32854, 0);
    view->SendMessage(WM_COMMAND, 32874, 0);
    PushMessageBoxAnswer(IDYES);
    view->SendMessage(WM_COMMAND, 32788, 0);
    PumpMessages();
    ASSERT_EQ(objects + 2, doc->m_sheet.GetSize());
    auto* path = dynamic_cast<CPathObj*>(doc->m_sheet.GetObj(objects + 1));
    ASSERT_NE(path, nullptr);
    const double pixelArea = double(PixelSize) * PixelSize;
    EXPECT_NEAR(double(black) * pixelArea, std::fabs(SignedArea(path->m_path)), 1e-3);
    const floatBBox& box = path->m_path.accBox;
    const float top = reference.height * PixelSize;
    EXPECT_NEAR(minX * PixelSize, box.left, 1e-3);
    EXPECT_NEAR((maxX + 1) * PixelSize, box.right, 1e-3);
    EXPECT_NEAR(top - (maxY + 1) * PixelSize, box.bottom, 1e-3);
    EXPECT_NEAR(top - minY * PixelSize, box.top, 1e-3);
    ASSERT_EQ(steps + 2, doc->GetStepCount());
    EXPECT_STREQ("Vectorize", LPCSTR(doc->GetStep(steps + 1)->m_strName));

    // Undo takes the trace, then the scan, one step each.
    Frame()->SendMessage(WM_COMMAND, ID_EDIT_UNDO, 0);
    EXPECT_EQ(objects + 1, doc->m_sheet.GetSize());
    Frame()->SendMessage(WM_COMMAND, ID_EDIT_UNDO, 0);
    EXPECT_EQ(objects, doc->m_sheet.GetSize());
}

TEST_F(ScanCommandTest, AThreePassColourScanEqualsScanimagesPicture) {
    const std::vector<Option> colour = {
        {"mode", "Color"},    {"three-pass", "yes"}, {"test-picture", "Color pattern"},
        {"resolution", "50"}, {"br-x", "20"},        {"br-y", "10"}};
    const Pnm reference = Reference(colour);
    ASSERT_EQ('6', reference.kind);
    const int objects = doc->m_sheet.GetSize();
    Scan(colour);
    ASSERT_EQ(objects + 1, doc->m_sheet.GetSize());
    auto* bitmap = dynamic_cast<CBitmapObj*>(doc->m_sheet.GetObj(objects));
    ASSERT_NE(bitmap, nullptr);
    CDib& image = bitmap->bitmap->image;
    ASSERT_EQ(reference.width, image.GetWidth());
    ASSERT_EQ(reference.height, image.GetHeight());
    long mismatches = 0;
    for (int y = 0; y < reference.height; ++y)
        for (int x = 0; x < reference.width; ++x) {
            BYTE rgb[3];
            image.GetRGB(x, y, rgb);
            const unsigned char* want = &reference.data[size_t((y * reference.width + x) * 3)];
            // GetRGB gives blue, green, red.
            if (rgb[2] != want[0] || rgb[1] != want[1] || rgb[0] != want[2]) ++mismatches;
        }
    EXPECT_EQ(0, mismatches);
}

TEST_F(ScanCommandTest, FailedAndCancelledScansAddAndSayNothing) {
    const int objects = doc->m_sheet.GetSize(), steps = doc->GetStepCount();
    struct Case {
        const char* name;
        std::vector<Option> options;
        int button;
    };
    // A device error or cancel mid-scan is read from scripted devices (ScanReaderTest): SANE's
    // test backend can hang in its reader thread when a running scan is cancelled.
    const Case cases[] = {
        {"dialog cancelled", {{"mode", "Gray"}}, IDCANCEL},
    };
    for (const Case& c : cases) {
        setOption(nullptr, nullptr);
        Scan(c.options, c.button);
        EXPECT_STREQ("44,35,2,46,", calls()) << c.name;
        EXPECT_EQ(objects, doc->m_sheet.GetSize()) << c.name;
        EXPECT_EQ(steps, doc->GetStepCount()) << c.name;
    }
    EXPECT_TRUE(MessageBoxLog().empty());
}

// The interface's dialogs stand in the middle of the main window, wherever it is.
TEST_F(ScanCommandTest, SelectScannerRunsTheChooserAndNothingElse) {
    Frame()->SetWindowPos(nullptr, 230, 170, 700, 520, SWP_NOZORDER | SWP_NOACTIVATE);
    RECT frame{};
    Frame()->GetWindowRect(&frame);
    SdSetDialogScriptForClass("#32770", [&frame](HWND dialog) {
        char caption[64] = {};
        ::GetWindowTextA(dialog, caption, sizeof caption);
        EXPECT_STREQ("Select Scanner", caption);
        RECT shown{};
        ::GetWindowRect(dialog, &shown);
        EXPECT_NEAR((shown.left + shown.right) / 2, (frame.left + frame.right) / 2, 1);
        EXPECT_NEAR((shown.top + shown.bottom) / 2, (frame.top + frame.bottom) / 2, 1);
        sdtest::Click(dialog, IDOK);
    });
    const int steps = doc->GetStepCount();
    Frame()->SendMessage(WM_COMMAND, SelectSource, 0);
    EXPECT_STREQ("38,", calls());
    EXPECT_EQ(steps, doc->GetStepCount());

    // The acquire dialog too.
    RECT scan{};
    SdSetDialogScriptForClass("#32770", [&scan](HWND dialog) {
        ::GetWindowRect(dialog, &scan);
        sdtest::Click(dialog, IDCANCEL);
    });
    Frame()->SendMessage(WM_COMMAND, Acquire, 0);
    PumpMessages();
    EXPECT_NEAR((scan.left + scan.right) / 2, (frame.left + frame.right) / 2, 1);
    EXPECT_NEAR((scan.top + scan.bottom) / 2, (frame.top + frame.bottom) / 2, 1);
}

// What the program showed while the interface looked for scanners.
struct SearchSeen {
    int searches = 0;
    std::string status;
    int waitCursors = 0;
    HCURSOR cursor = nullptr;
};
SearchSeen& Seen() {
    static SearchSeen seen;
    return seen;
}
CStatusBar* SearchStatusBar = nullptr;

// Looking for scanners may take seconds: meanwhile the wait cursor shows and the status bar
// says what happens; after the command the tool's text and the cursor are back.
TEST_F(ScanCommandTest, WhileTheInterfaceLooksForScannersTheProgramSaysSo) {
    auto setHook = reinterpret_cast<void (*)(void (*)())>(
        reinterpret_cast<void (*)()>(::GetProcAddress(module, "SdScannerSetSearchHook")));
    ASSERT_NE(setHook, nullptr);
    SearchStatusBar = &Frame()->statusBar;
    setHook([] {
        SearchSeen& seen = Seen();
        ++seen.searches;
        seen.status = LPCSTR(SearchStatusBar->GetPaneText(0));
        seen.waitCursors = SdWaitCursorCount();
        seen.cursor = ::GetCursor();
    });
    const HCURSOR arrow = ::LoadCursorA(nullptr, IDC_ARROW);
    const struct {
        UINT command;
        const char* status;
    } cases[] = {
        {SelectSource, "Looking for scanners..."},
        {Acquire, "Looking for a scanner and scanning..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        setOption(nullptr, nullptr);
        Seen() = SearchSeen{};
        ::SetCursor(arrow);
        const std::string before = LPCSTR(Frame()->statusBar.GetPaneText(0));
        SdSetDialogScriptForClass("#32770", [](HWND dialog) { sdtest::Click(dialog, IDCANCEL); });
        Frame()->SendMessage(WM_COMMAND, c.command, 0);
        PumpMessages();
        EXPECT_EQ(Seen().searches, 1);
        EXPECT_EQ(Seen().status, c.status);
        EXPECT_EQ(Seen().waitCursors, 1);
        EXPECT_EQ(Seen().cursor, ::LoadCursorA(nullptr, IDC_WAIT));
        EXPECT_EQ(std::string(LPCSTR(Frame()->statusBar.GetPaneText(0))), before);
        EXPECT_EQ(SdWaitCursorCount(), 0);
        EXPECT_EQ(::GetCursor(), arrow);
    }
    setHook(nullptr);
}

} // namespace
