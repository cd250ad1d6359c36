/*
 * Runs modal dialogs on the calling thread. run pushes the dialog onto a thread-local stack, which
 * innermost reads. It then plays the dialog's script and pumps messages until the ended callback
 * says so or the window is gone, and reports the outcome through SdFinishModalDialog.
 * attachPending gives the object waiting in sdwnd::state().creatingDialog to the first window its
 * dialog procedure sees. placeAfterInit centres and clamps a top-level dialog after WM_INITDIALOG,
 * and openHelpOnF1 turns a bare F1 into a help request. A file-scope initializer installs
 * preTranslate as the dialog message filter.
 */
#include "ModalLoop.h"

#include <algorithm>
#include <vector>

#include "WndState.h"
#include "mfc/CException.h"
#include "mfc/CWinApp.h"
#include "mfc/CWinThread.h"
#include "mfc/CWnd.h"
#include "mfc/FrameworkIds.h"
#include "win32/DialogTesting.h"
#include "win32/Screen.h"
#include "win32/UserTesting.h"
#include "win32/dialog.h"
#include "win32/help.h"

namespace {

// The test drivers pump dialogs as this loop does: PreTranslateMessage first.
bool preTranslate(MSG& msg) {
    CWinThread* thread = AfxGetThread();
    return thread != nullptr ? thread->PreTranslateMessage(&msg) != FALSE
                             : CWnd::WalkPreTranslateTree(nullptr, &msg) != FALSE;
}

// The comma expression makes the filter registration run during this file's static initialization.
const bool filterSet = (SdSetDialogMessageFilter(preTranslate), true);

// The modal windows running on this thread, innermost last.
thread_local std::vector<HWND> running;

} // namespace

namespace sdmodal {

CWnd* attachPending(HWND hWnd) {
    CWnd* pending = sdwnd::state().creatingDialog;
    if (pending == nullptr) return nullptr;
    // The pending object is cleared before subclassing, so only the first window gets it, whether
    // or not subclassing succeeds.
    sdwnd::state().creatingDialog = nullptr;
    return pending->SubclassWindow(hWnd) ? pending : nullptr;
}

bool openHelpOnF1(const MSG* msg, UINT helpId) {
    if (msg == nullptr || msg->message != WM_KEYDOWN || msg->wParam != WPARAM(VK_F1)) return false;
    // Shift+F1 and the others with a modifier are not this key.
    for (int modifier : {VK_SHIFT, VK_CONTROL, VK_MENU})
        if (::GetKeyState(modifier) < 0) return false;
    // The key counts as taken even when no application exists to open the help.
    if (CWinApp* app = AfxGetApp()) app->WinHelp(HID_BASE_RESOURCE + helpId, HELP_CONTEXT);
    return true;
}

void placeAfterInit(HWND dialog, const RECT& made) {
    if (!::IsWindow(dialog)) return;
    const DWORD style = DWORD(::GetWindowLongA(dialog, GWL_STYLE));
    // Child dialogs are left where their parent put them.
    if (style & WS_CHILD) return;
    RECT now{};
    ::GetWindowRect(dialog, &now);
    const int width = int(now.right - now.left), height = int(now.bottom - now.top);
    int x = int(now.left), y = int(now.top);
    const RECT work = SdGetScreen().workArea;
    // Only a dialog still at its creation position is centred. One moved during WM_INITDIALOG
    // keeps its place, and so does one whose template has DS_ABSALIGN.
    if (!(style & DS_ABSALIGN) && now.left == made.left && now.top == made.top) {
        RECT around = work;
        HWND owner = ::GetWindow(dialog, GW_OWNER);
        if (owner == nullptr) owner = ::GetParent(dialog);
        // The owner's top-level ancestor is used, so a dialog owned by a control centres on the
        // window holding that control.
        if (owner != nullptr) owner = ::GetAncestor(owner, GA_ROOT);
        if (owner != nullptr && ::IsWindowVisible(owner) && !::IsIconic(owner))
            ::GetWindowRect(owner, &around);
        // E.g. an owner spanning x 0..800 and a dialog 300 wide give x = 400 - 150 = 250.
        x = int(around.left + around.right) / 2 - width / 2;
        y = int(around.top + around.bottom) / 2 - height / 2;
    }
    // The right edge is clamped first and then the left, so a dialog wider than the work area
    // starts at work.left. E.g. work 0..1024, width 300, x 900 gives min(900, 724) = 724.
    x = std::max(int(work.left), std::min(x, int(work.right) - width));
    y = std::max(int(work.top), std::min(y, int(work.bottom) - height));
    // The window is not moved when nothing changed.
    if (x != now.left || y != now.top)
        ::SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND innermost() {
    return running.empty() ? nullptr : running.back();
}

int run(HWND dialog, int templateId, const char* className, const std::function<bool()>& ended,
        const std::function<void(int)>& end, const std::function<int()>& result) {
    // The guard keeps the dialog on the stack for the whole loop and pops it when run returns or
    // unwinds, so innermost stops naming it afterwards.
    struct Running {
        explicit Running(HWND d) { running.push_back(d); }
        ~Running() { running.pop_back(); }
    } runningNow(dialog);
    // A destroyed window also ends the loop, since no message could end the dialog any more.
    auto done = [&] { return ended() || !::IsWindow(dialog); };
    const char* failure = nullptr;
    // A dialog whose script could not run is cancelled before any message is pumped.
    if (!done() && !SdRunModalDialogScript(dialog, templateId, className)) end(IDCANCEL);
    CWinThread* thread = AfxGetThread();
    while (!done()) {
        // If this count is unchanged after GetMessageA fails, the quit is posted again so that
        // outer loops also see it.
        const int idleBefore = SdIdleQuitCount();
        MSG msg{};
        // GetMessageA returns 0 for WM_QUIT and -1 on error; in both cases pumping stops.
        if (::GetMessageA(&msg, nullptr, 0, 0) <= 0) {
            // Nothing can end the dialog any more: it is cancelled; a real quit goes on.
            if (SdIdleQuitCount() == idleBefore) ::PostQuitMessage(int(msg.wParam));
            failure = "the script left the dialog open";
            end(IDCANCEL);
            break;
        }
        try {
            // A message the pre-translation takes never reaches the dialog's keyboard handling.
            // Without a thread object, the tree walk starts at the dialog.
            const bool taken = thread != nullptr ? thread->PreTranslateMessage(&msg)
                                                 : CWnd::WalkPreTranslateTree(dialog, &msg);
            if (!taken && !::IsDialogMessageA(dialog, &msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageA(&msg);
            }
        } catch (...) {
            // What a pre-translation or a timer procedure lets out; the dialog goes on.
            sdwnd::handOverException(SdCurrentException(), msg);
        }
    }
    // result is asked only when ended is true; a window that vanished without ending gives
    // IDCANCEL.
    const int value = ended() ? result() : IDCANCEL;
    SdFinishModalDialog(dialog, value, failure);
    return value;
}

} // namespace sdmodal
