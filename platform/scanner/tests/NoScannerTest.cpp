// EZTW32.so on a machine where SANE finds no device (a configuration that names no backend):
// a scan tells the user that no scanner was found and gives nothing; the chooser says so in
// place of its list's label and offers nothing to select. A process of its own: SANE reads
// its configuration folder once per process.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <testing/DialogDriver.h>
#include <testing/PlatformTest.h>
#include <win32/DialogTesting.h>
#include <win32/controls.h>
#include <win32/module.h>
#include <win32/user.h>

#include "scanner/Eztw32.h"

namespace {

// SANE keeps its configuration folder's name to the end of the process; the library stays
// loaded (the interface would unload it) so that the leak check knows the block as its own.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libsane.so\n";
}

class NoScanner : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        const std::filesystem::path config = DataFolder() / "sane";
        std::filesystem::create_directories(config);
        std::ofstream(config / "dll.conf") << "# no backend\n";
        setenv("SANE_CONFIG_DIR", config.c_str(), 1);
        ::dlopen("libsane.so.1", RTLD_NOW | RTLD_NODELETE);
        module = ::LoadLibraryA("EZTW32.dll");
        ASSERT_NE(module, nullptr);
        auto entry = [this](WORD ordinal) {
            return reinterpret_cast<void (*)()>(
                ::GetProcAddress(module, MAKEINTRESOURCEA(ordinal)));
        };
        selectSource = reinterpret_cast<EzSelectImageSourceFn>(entry(ScannerIds::SelectSource));
        hideUI = reinterpret_cast<EzSetHideUIFn>(entry(ScannerIds::SetHideUI));
        available = reinterpret_cast<EzIsAvailableFn>(entry(ScannerIds::IsAvailable));
        acquire = reinterpret_cast<EzAcquireNativeFn>(entry(ScannerIds::Acquire));
        unload = reinterpret_cast<EzUnloadSourceManagerFn>(entry(ScannerIds::Unload));
        ASSERT_TRUE(selectSource && hideUI && available && acquire && unload);
    }
    void TearDown() override {
        if (unload) unload();
        SdClearDialogScripts();
        if (module) ::FreeLibrary(module);
        unsetenv("SANE_CONFIG_DIR");
        PlatformTest::TearDown();
    }
    HMODULE module = nullptr;
    EzSelectImageSourceFn selectSource = nullptr;
    EzSetHideUIFn hideUI = nullptr;
    EzIsAvailableFn available = nullptr;
    EzAcquireNativeFn acquire = nullptr;
    EzUnloadSourceManagerFn unload = nullptr;
};

TEST_F(NoScanner, AScanSaysThatNoScannerWasFoundAndTheChooserOffersNone) {
    // As the program's Acquire Image calls the entries.
    for (int hide : {0, 1}) {
        const size_t boxes = MessageBoxLog().size();
        hideUI(hide);
        EXPECT_EQ(1, available());
        PushMessageBoxAnswer(IDOK);
        EXPECT_EQ(nullptr, acquire(nullptr, 0));
        unload();
        ASSERT_EQ(MessageBoxLog().size(), boxes + 1) << hide;
        EXPECT_EQ(MessageBoxLog().back().text, ScannerIds::NoScannerText);
        EXPECT_EQ(MessageBoxLog().back().caption, ScannerIds::AcquireCaption);
    }
    EXPECT_TRUE(SdDialogLog().empty()) << "no acquire dialog without a device";

    SdSetDialogScriptForClass("#32770", [&](HWND dialog) {
        EXPECT_EQ(0, ::SendDlgItemMessageA(dialog, 100, LB_GETCOUNT, 0, 0));
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, IDOK)));
        char label[128] = {};
        ::GetDlgItemTextA(dialog, 103, label, sizeof label);
        EXPECT_STREQ(label, ScannerIds::NoScannerText);
        sdtest::Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(0, selectSource(nullptr));
    ASSERT_EQ(SdDialogLog().size(), 1u);
}

} // namespace
