/*
 * Gives each test a fresh folder under TMPDIR, or /tmp, as XDG_CONFIG_HOME and clears message-box
 * and dialog scripts first. At the end it fails the test for message boxes shown without an
 * answer, modal dialogs without a script or with a failure, and unused answers, unless the
 * matching allow flag is set. It then resets the platform's clipboard, user, module, memory and
 * GDI test state, removes a fake clock, restores the environment and deletes the folder. The other
 * members forward to the platform's Sd functions.
 */
#include "testing/PlatformTest.h"

#include <cstdlib>
#include <string>
#include <system_error>
#include <unistd.h>

#include "win32/ClipboardTesting.h"
#include "win32/DialogTesting.h"
#include "win32/GdiTesting.h"
#include "win32/KernelTesting.h"
#include "win32/ModuleTesting.h"
#include "win32/user.h"

void PlatformTest::SetUp() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/sdtest-XXXXXX";
    // FAIL returns from SetUp, leaving dataFolder_ empty so TearDown deletes nothing.
    if (!mkdtemp(pattern.data())) FAIL() << "cannot make a data folder from " << pattern;
    dataFolder_ = pattern;
    // The old value is kept so TearDown can put it back, or unset the variable when there was
    // none.
    if (const char* home = std::getenv("XDG_CONFIG_HOME")) {
        hadConfigHome_ = true;
        savedConfigHome_ = home;
    }
    setenv("XDG_CONFIG_HOME", dataFolder_.c_str(), 1);
    SdClearMessageBoxes();
    SdClearDialogScripts();
}

void PlatformTest::TearDown() {
    if (!allowUnscripted_) {
        for (const SdMessageBoxRecord& box : SdMessageBoxLog())
            if (!box.scripted)
                ADD_FAILURE() << "message box shown without a scripted answer: \"" << box.caption
                              << "\": " << box.text;
    }
    if (!allowUnscriptedDialogs_) {
        for (const SdDialogRecord& dialog : SdDialogLog())
            if (!dialog.scripted || !dialog.failure.empty())
                ADD_FAILURE() << "modal dialog \"" << dialog.caption << "\" (template "
                              << dialog.templateId << ", class " << dialog.className << ") "
                              << (dialog.scripted ? dialog.failure : "ran without a script");
    }
    // A failure when answers pushed with PushMessageBoxAnswer were never taken.
    if (!allowUnused_ && SdPendingMessageBoxAnswers() > 0)
        ADD_FAILURE() << SdPendingMessageBoxAnswers() << " scripted message-box answer(s) unused";

    SdResetClipboard();
    SdResetUserState();
    SdResetModuleTesting();
    SdResetMemoryTesting();
    SdGdiResetTesting();
    if (SdFakeClockInstalled()) SdRemoveFakeClock();

    if (hadConfigHome_)
        setenv("XDG_CONFIG_HOME", savedConfigHome_.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    if (tempChanged_) {
        if (hadTemp_)
            setenv("TMPDIR", savedTemp_.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    std::error_code ignored;
    if (!dataFolder_.empty()) std::filesystem::remove_all(dataFolder_, ignored);
}

// TMPDIR is saved only on the first call; each call makes a new folder, temp, then temp2, temp3
// and so on, and points TMPDIR at it.
std::filesystem::path PlatformTest::UsePrivateTempFolder() {
    if (!tempChanged_) {
        const char* tmp = std::getenv("TMPDIR");
        hadTemp_ = tmp != nullptr;
        if (tmp) savedTemp_ = tmp;
        tempChanged_ = true;
    }
    std::filesystem::path folder = dataFolder_ / "temp";
    for (int n = 2; std::filesystem::exists(folder); ++n)
        folder = dataFolder_ / ("temp" + std::to_string(n));
    std::filesystem::create_directories(folder);
    setenv("TMPDIR", folder.c_str(), 1);
    return folder;
}

void PlatformTest::PushMessageBoxAnswer(int answer) {
    SdPushMessageBoxAnswer(answer);
}

std::vector<SdMessageBoxRecord> PlatformTest::MessageBoxLog() const {
    return SdMessageBoxLog();
}

// Like PumpDialog but through TranslateMessage and DispatchMessageA, so key messages yield WM_CHAR
// and go to window procedures.
int PlatformTest::PumpMessages(int limit) {
    MSG msg;
    int count = 0;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(int(msg.wParam)); // leave it for the loop that should see it
            break;
        }
        if (++count > limit) {
            ADD_FAILURE() << "the message queue did not run dry after " << limit << " messages";
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return count;
}

void PlatformTest::FailHeapRequests(int count, int after) {
    SdFailHeapRequests(count, after);
}

void PlatformTest::FailGlobalRequests(int count, int after) {
    SdFailGlobalRequests(count, after);
}

void PlatformTest::SetDialogScript(int templateId, SdDialogScript script) {
    SdSetDialogScript(templateId, std::move(script));
}

void PlatformTest::SetDialogScriptForClass(const std::string& className, SdDialogScript script) {
    SdSetDialogScriptForClass(className, std::move(script));
}

std::vector<SdDialogRecord> PlatformTest::DialogLog() const {
    return SdDialogLog();
}
