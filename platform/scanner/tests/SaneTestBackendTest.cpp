// EZTW32.so on SANE's test scanner, with a configuration that names only it (no device is
// probed): each scan compared pixel for pixel with what scanimage writes for the same options
// (1-bit polarity, 16 bits, three passes, a hand scanner's unknown height); failing and
// cancelled scans, the dialogs worked as a user would.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <testing/DialogDriver.h>
#include <testing/PlatformTest.h>
#include <win32/DialogTesting.h>
#include <win32/kernel.h>
#include <win32/module.h>
#include <win32/wingdi.h>

#include "scanner/Eztw32.h"

namespace {

struct Pnm {
    char kind = 0; // '4', '5' or '6'
    int width = 0, height = 0, maxval = 1;
    std::vector<unsigned char> data;
};

// A PNM as scanimage writes it (comments in the header).
bool ReadPnm(const std::string& bytes, Pnm& out) {
    size_t at = 0;
    auto token = [&]() -> std::string {
        for (;;) {
            while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
            if (at < bytes.size() && bytes[at] == '#') {
                while (at < bytes.size() && bytes[at] != '\n') ++at;
                continue;
            }
            break;
        }
        const size_t from = at;
        while (at < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
        return bytes.substr(from, at - from);
    };
    const std::string magic = token();
    if (magic.size() != 2 || magic[0] != 'P') return false;
    out.kind = magic[1];
    out.width = std::stoi(token());
    out.height = std::stoi(token());
    if (out.kind != '4') out.maxval = std::stoi(token());
    ++at; // the one blank before the data
    out.data.assign(bytes.begin() + long(at), bytes.end());
    return true;
}

// The test backend keeps some of its buffers to the end of the process; it stays loaded here
// (a session's end would unload it) so that the leak check knows them as its own.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libsane-test.so\n";
}

// SANE reads its configuration folder once per process: one folder, naming only the test
// backend, serves every test and goes at the end.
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

class SaneTestBackend : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        config = SaneConfigFolder::Path();
        module = ::LoadLibraryA("EZTW32.dll");
        ASSERT_NE(module, nullptr);
        // Through a plain function pointer type, as every entry is called.
        auto entry = [this](WORD ordinal) {
            return reinterpret_cast<void (*)()>(::GetProcAddress(module, MAKEINTRESOURCEA(ordinal)));
        };
        auto named = [this](const char* name) {
            return reinterpret_cast<void (*)()>(::GetProcAddress(module, name));
        };
        selectSource = reinterpret_cast<EzSelectImageSourceFn>(entry(ScannerIds::SelectSource));
        hideUI = reinterpret_cast<EzSetHideUIFn>(entry(ScannerIds::SetHideUI));
        available = reinterpret_cast<EzIsAvailableFn>(entry(ScannerIds::IsAvailable));
        acquire = reinterpret_cast<EzAcquireNativeFn>(entry(ScannerIds::Acquire));
        unload = reinterpret_cast<EzUnloadSourceManagerFn>(entry(ScannerIds::Unload));
        setOption = reinterpret_cast<SdScannerSetOptionFn>(named(SD_SCANNER_SET_OPTION));
        calls = reinterpret_cast<SdScannerCallsFn>(named(SD_SCANNER_CALLS));
        ASSERT_TRUE(selectSource && hideUI && available && acquire && unload && setOption && calls);
        setOption(nullptr, nullptr);
    }
    void TearDown() override {
        if (unload) unload();
        SdClearDialogScripts();
        if (module) ::FreeLibrary(module);
        PlatformTest::TearDown();
    }

    // The options for both sides: name, value, and scanimage's spelling.
    struct Option {
        const char* name;
        const char* value;
    };
    HGLOBAL Scan(const std::vector<Option>& options) {
        for (const Option& o : options)
            setOption(o.name, o.value);
        hideUI(1);
        EXPECT_EQ(1, available());
        HGLOBAL picture = acquire(nullptr, 0);
        unload();
        return picture;
    }
    // scanimage's PNM for the same options on the same device.
    Pnm Reference(const std::vector<Option>& options) {
        std::string command = "SANE_CONFIG_DIR='" + config.string() + "' scanimage -d test:0 --format=pnm";
        for (const Option& o : options) {
            const std::string name = o.name;
            if (name == "br-x")
                command += std::string(" -x ") + o.value;
            else if (name == "br-y")
                command += std::string(" -y ") + o.value;
            else
                command += " --" + name + "='" + o.value + "'";
        }
        command += " 2>/dev/null";
        Pnm pnm;
        FILE* pipe = ::popen(command.c_str(), "r");
        EXPECT_NE(pipe, nullptr);
        if (pipe == nullptr) return pnm;
        std::string bytes;
        char buffer[65536];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            bytes.append(buffer, n);
        EXPECT_EQ(0, ::pclose(pipe)) << command;
        EXPECT_TRUE(ReadPnm(bytes, pnm)) << command;
        return pnm;
    }
    // The bitmap's pixels against the PNM's, as 8-bit grey or RGB (1 bit: 1 is black).
    void ExpectEqual(HGLOBAL block, const Pnm& pnm, const std::string& what) {
        ASSERT_NE(block, nullptr) << what;
        const auto* p = static_cast<const BYTE*>(GlobalLock(block));
        BITMAPINFOHEADER h;
        std::memcpy(&h, p, sizeof h);
        EXPECT_EQ(pnm.width, h.biWidth) << what;
        EXPECT_EQ(pnm.height, h.biHeight) << what;
        const int entries = h.biBitCount <= 8 ? 1 << h.biBitCount : 0;
        const auto* table = reinterpret_cast<const RGBQUAD*>(p + sizeof h);
        const BYTE* bits = p + sizeof h + size_t(entries) * 4;
        const long stride = ((h.biWidth * h.biBitCount + 31) / 32) * 4;
        const int wide = pnm.maxval > 255 ? 2 : 1;
        long mismatches = 0;
        for (int y = 0; y < pnm.height && y < h.biHeight; ++y) {
            const BYTE* row = bits + size_t(h.biHeight - 1 - y) * size_t(stride);
            for (int x = 0; x < pnm.width && x < h.biWidth; ++x) {
                int want[3], got[3];
                switch (pnm.kind) {
                case '4': {
                    const int bit = pnm.data[size_t(y) * size_t((pnm.width + 7) / 8) + size_t(x / 8)] >> (7 - x % 8) & 1;
                    want[0] = want[1] = want[2] = bit ? 0 : 255;
                    break;
                }
                case '5':
                    want[0] = want[1] = want[2] = pnm.data[(size_t(y) * size_t(pnm.width) + size_t(x)) * size_t(wide)];
                    break;
                default:
                    for (int c = 0; c < 3; ++c)
                        want[c] = pnm.data[((size_t(y) * size_t(pnm.width) + size_t(x)) * 3 + size_t(c)) * size_t(wide)];
                }
                if (h.biBitCount == 1) {
                    const RGBQUAD q = table[row[x / 8] >> (7 - x % 8) & 1];
                    got[0] = q.rgbRed, got[1] = q.rgbGreen, got[2] = q.rgbBlue;
                } else if (h.biBitCount == 8) {
                    const RGBQUAD q = table[row[x]];
                    got[0] = q.rgbRed, got[1] = q.rgbGreen, got[2] = q.rgbBlue;
                } else {
                    got[0] = row[3 * x + 2], got[1] = row[3 * x + 1], got[2] = row[3 * x];
                }
                if (std::memcmp(want, got, sizeof want) != 0) ++mismatches;
            }
        }
        EXPECT_EQ(0, mismatches) << what;
        GlobalUnlock(block);
        GlobalFree(block);
    }

    std::filesystem::path config;
    HMODULE module = nullptr;
    EzSelectImageSourceFn selectSource = nullptr;
    EzSetHideUIFn hideUI = nullptr;
    EzIsAvailableFn available = nullptr;
    EzAcquireNativeFn acquire = nullptr;
    EzUnloadSourceManagerFn unload = nullptr;
    SdScannerSetOptionFn setOption = nullptr;
    SdScannerCallsFn calls = nullptr;
};

TEST_F(SaneTestBackend, ScansEqualScanimagesPictures) {
    const std::vector<std::vector<Option>> cases = {
        {{"mode", "Gray"}, {"depth", "1"}, {"test-picture", "Grid"}},
        {{"mode", "Gray"}, {"depth", "8"}, {"test-picture", "Grid"}},
        {{"mode", "Gray"}, {"depth", "16"}, {"test-picture", "Color pattern"}},
        {{"mode", "Color"}, {"depth", "8"}, {"test-picture", "Color pattern"}},
        {{"mode", "Color"}, {"depth", "16"}, {"test-picture", "Color pattern"}},
        {{"mode", "Color"}, {"three-pass", "yes"}, {"test-picture", "Color pattern"}},
        {{"mode", "Gray"}, {"hand-scanner", "yes"}, {"test-picture", "Grid"}},
    };
    for (std::vector<Option> options : cases) {
        options.push_back({"resolution", "50"});
        options.push_back({"br-x", "30"});
        options.push_back({"br-y", "20"});
        std::string what;
        for (const Option& o : options)
            what += std::string(o.name) + "=" + o.value + " ";
        const Pnm reference = Reference(options);
        setOption(nullptr, nullptr);
        ExpectEqual(Scan(options), reference, what);
        setOption(nullptr, nullptr);
    }
}

// Error and cancel statuses in the middle of a scan are read from scripted devices
// (ScanReaderTest): SANE's test backend can hang in its reader thread when a running scan is
// cancelled, as the end of a failed read must do.

TEST_F(SaneTestBackend, TheAcquireDialogSetsModeAndResolutionAndItsCancelScansNothing) {
    int shown = 0;
    SdSetDialogScriptForClass("#32770", [&](HWND dialog) {
        char caption[64] = {};
        ::GetWindowTextA(dialog, caption, sizeof caption);
        EXPECT_STREQ(ScannerIds::AcquireCaption, caption);
        if (++shown == 1) {
            sdtest::Click(dialog, IDCANCEL);
            return;
        }
        EXPECT_TRUE(sdtest::Select(dialog, 101, "Color"));
        sdtest::Type(dialog, 102, "25");
        sdtest::Click(dialog, IDOK);
    });
    hideUI(0);
    EXPECT_EQ(nullptr, acquire(nullptr, 0));
    EXPECT_EQ(1, shown);
    setOption("br-x", "40");
    setOption("br-y", "20");
    HGLOBAL picture = acquire(nullptr, 0);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(2, shown);
    const auto* h = static_cast<const BITMAPINFOHEADER*>(GlobalLock(picture));
    EXPECT_EQ(24, h->biBitCount);
    // 40 by 20 mm at 25 dpi.
    EXPECT_NEAR(39, h->biWidth, 1);
    EXPECT_NEAR(20, h->biHeight, 1);
    GlobalUnlock(picture);
    GlobalFree(picture);
}

TEST_F(SaneTestBackend, TheChooserListsTheDevicesAndKeepsTheOneChosen) {
    SdSetDialogScriptForClass("#32770", [&](HWND dialog) {
        char caption[64] = {};
        ::GetWindowTextA(dialog, caption, sizeof caption);
        EXPECT_STREQ(ScannerIds::ChooserCaption, caption);
        EXPECT_EQ(2, ::SendDlgItemMessageA(dialog, 100, LB_GETCOUNT, 0, 0));
        ::SendDlgItemMessageA(dialog, 100, LB_SETCURSEL, 1, 0);
        sdtest::Click(dialog, IDOK);
    });
    EXPECT_EQ(1, selectSource(nullptr));
    SdClearDialogScripts();
    SdSetDialogScriptForClass("#32770", [&](HWND dialog) {
        // The kept device is the one shown selected.
        EXPECT_EQ(1, ::SendDlgItemMessageA(dialog, 100, LB_GETCURSEL, 0, 0));
        sdtest::Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(0, selectSource(nullptr));
}

} // namespace
