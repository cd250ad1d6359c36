/*
 * Wraps native window handles in CWnd objects and sends each message through them, with all shared
 * bookkeeping in sdwnd::state(): the permanent handle-to-object map, owned temporary wrappers, the
 * message being handled, a temp-map lock count, the object being created and a set of failure
 * keys. AfxWndProc is the procedure of registered classes; it finds the window's object, or
 * attaches the one CreateEx is making, and calls AfxCallWndProc. AfxCallWndProc records the
 * message, locks the temporary maps and runs WindowProc. OnWndMsg then tries commands,
 * notifications, the message map and finally reflection to a child's object, and DefWindowProc
 * takes the rest. Exceptions become reports instead of leaving the procedure, and after
 * WM_NCDESTROY the object loses its handle and gets PostNcDestroy.
 */
#include "mfc/CWnd.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "win32/shellapi.h"
#include <unordered_map>
#include <vector>

#include "WndState.h"
#include "mfc/CCmdUI.h"
#include "mfc/CDC.h"
#include "mfc/CException.h"
#include "mfc/CMenu.h"
#include "mfc/CWinApp.h"
#include "mfc/FrameworkIds.h"
#include "win32/Screen.h"
#include "win32/controls.h"

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

namespace sdwnd {

WndState& state() {
    // Never destroyed: window objects of static storage made before it (the application's)
    // still detach from it as they go at exit.
    static auto* s = new WndState;
    return *s;
}

namespace {
// These messages are generated again by the system or the loop whether or not they succeed:
// painting, timers, mouse moves, hit tests and the idle update. A handler that throws on one of
// them would otherwise fail, and be reported, over and over.
bool comesAgainByItself(UINT message) {
    switch (message) {
    case WM_PAINT:
    case WM_NCPAINT:
    case WM_ERASEBKGND:
    case WM_TIMER:
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
    case WM_SETCURSOR:
    case WM_NCHITTEST:
    case WM_IDLEUPDATECMDUI:
        return true;
    default:
        return false;
    }
}
// The window in the high bits, the message (below 0x10000) in the low 16.
std::uint64_t failureKey(HWND hWnd, UINT message) {
    // For example, handle 0x1234 with WM_PAINT (0x000F) gives (0x1234 << 16) | 0x000F =
    // 0x1234000F. Masking keeps the message inside the low 16 bits, so it cannot disturb the
    // window part.
    return (std::uint64_t(reinterpret_cast<std::uintptr_t>(hWnd)) << 16) | (message & 0xFFFF);
}
} // namespace

// Validating first keeps a failed WM_PAINT from being posted again at once. For a repeating
// message the first failure stores its key and is reported. A second failure before any success
// finds the key present, so its exception is replaced by a CUserException, which
// reportWndProcException deletes silently. The value returned becomes the procedure's result: -1
// for WM_CREATE (creation fails), otherwise 0.
LRESULT handOverException(CException* e, const MSG& msg) {
    if (msg.message == WM_PAINT && msg.hwnd != nullptr) ::ValidateRect(msg.hwnd, nullptr);
    if (comesAgainByItself(msg.message) &&
        !state().failedRepeats.insert(failureKey(msg.hwnd, msg.message)).second) {
        e->Delete();
        e = new CUserException;
    }
    if (CWinThread* thread = AfxGetThread()) return thread->ProcessWndProcException(e, &msg);
    return reportWndProcException(e, &msg);
}

// A success removes the key, so the next failure of that message on that window is reported again.
// The empty check skips the lookup in the usual case.
void noteHandled(HWND hWnd, UINT message) {
    if (!state().failedRepeats.empty() && comesAgainByItself(message))
        state().failedRepeats.erase(failureKey(hWnd, message));
}

// Drops every key of this window, whatever the message, by comparing only the window bits. This
// lets a later window that receives the same handle start with no remembered failures.
void forgetFailures(HWND hWnd) {
    auto& failed = state().failedRepeats;
    std::erase_if(failed,
                  [hWnd](std::uint64_t key) { return (key >> 16) == failureKey(hWnd, 0) >> 16; });
}

// Does nothing while any lock is held, because a handler further up the stack may still use a
// pointer FromHandle gave it.
void deleteTemporaries() {
    WndState& s = state();
    if (s.tempLocks > 0) return;
    // Moving the map out lets the wrappers be destroyed when doomed goes out of scope. The clear
    // makes the member definitely empty, since a moved-from map is only valid.
    auto doomed = std::move(s.temporary);
    s.temporary.clear();
    // Clearing the handle first means each wrapper's destructor finds no window and leaves the
    // real window alone.
    for (auto& [h, w] : doomed)
        w->m_hWnd = nullptr;
}

} // namespace sdwnd

using sdwnd::state;

namespace {

// Keeps the message being handled and the temporary maps for one call of a procedure.
class CallScope {
public:
    // Saving the outer message lets nested calls work: when a handler sends another message, the
    // outer message is back in state().current once the inner call returns. Default() and
    // ReflectLastMsg read it from there.
    CallScope(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) : saved_(state().current) {
        state().current = MSG{hWnd, nMsg, wParam, lParam, 0, {0, 0}};
        AfxLockTempMaps();
    }
    // Unlocks with FALSE, so temporaries survive the end of each message and are freed only at
    // idle time or by an unlock that asks for it.
    ~CallScope() {
        state().current = saved_;
        AfxUnlockTempMaps(FALSE);
    }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

private:
    MSG saved_;
};

// After WM_NCDESTROY the object lets go of its handle.
void forgetDestroyed(HWND hWnd) {
    // The object's own handle is cleared only if it still matches. PostNcDestroy comes last, so an
    // override may delete the object.
    auto it = state().permanent.find(hWnd);
    if (it == state().permanent.end()) return;
    CWnd* wnd = it->second;
    state().permanent.erase(it);
    if (wnd->m_hWnd == hWnd) wnd->m_hWnd = nullptr;
    wnd->PostNcDestroy();
}

} // namespace

// The inner scope ends before the WM_NCDESTROY cleanup. The handlers of WM_NCDESTROY therefore
// still find their object, and PostNcDestroy, which may delete it, runs after the current message
// has been restored and the lock released.
LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    {
        CallScope scope(hWnd, nMsg, wParam, lParam);
        // No exception leaves a window procedure: what a handler lets out ends with the thread
        // object, which reports it.
        try {
            result = pWnd->WindowProc(nMsg, wParam, lParam);
            sdwnd::noteHandled(hWnd, nMsg);
        } catch (...) {
            result = sdwnd::handOverException(SdCurrentException(),
                                              MSG{hWnd, nMsg, wParam, lParam, 0, {0, 0}});
        }
    }
    if (nMsg == WM_NCDESTROY) {
        sdwnd::forgetFailures(hWnd);
        forgetDestroyed(hWnd);
    }
    return result;
}

LRESULT AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    // An unknown handle while state().creating is set means this is one of the first messages of a
    // window that CreateEx is making. Clearing creating is how CreateEx learns that the attachment
    // has already happened.
    CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
    if (wnd == nullptr && state().creating != nullptr) {
        // The first message of a window that CreateEx is making: attach it now.
        wnd = state().creating;
        state().creating = nullptr;
        wnd->Attach(hWnd);
    }
    // A window of this class with no object and no creation pending gets only the default
    // handling.
    if (wnd == nullptr) return ::DefWindowProcA(hWnd, nMsg, wParam, lParam);
    return AfxCallWndProc(wnd, hWnd, nMsg, wParam, lParam);
}

// The name encodes the style and the three handles, so the same combination shares one class. The
// map keeps the name strings alive, which keeps each returned pointer valid after the call. If
// registration fails, the result is nullptr.
LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon) {
    static std::unordered_map<std::string, std::string> names;
    char name[96];
    std::snprintf(name, sizeof name, "Afx:%x:%p:%p:%p", nClassStyle, static_cast<void*>(hCursor),
                  static_cast<void*>(hbrBackground), static_cast<void*>(hIcon));
    WNDCLASSA existing{};
    if (::GetClassInfoA(AfxGetInstanceHandle(), name, &existing)) return names[name].c_str();
    WNDCLASSA wc{};
    wc.style = nClassStyle;
    wc.lpfnWndProc = AfxWndProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hIcon = hIcon;
    wc.hCursor = hCursor;
    wc.hbrBackground = hbrBackground;
    wc.lpszClassName = name;
    if (::RegisterClassA(&wc) == 0) return nullptr;
    std::string& kept = names[name];
    kept = name;
    return kept.c_str();
}

void AfxLockTempMaps() {
    // Locks nest: each AfxCallWndProc adds one, so temporaries live until the outermost call has
    // finished.
    ++state().tempLocks;
}

BOOL AfxUnlockTempMaps(BOOL bDeleteTemps) {
    sdwnd::WndState& s = state();
    // The count never drops below zero. Only the unlock that reaches zero, and only when it asks
    // for it, frees temporary windows, GDI objects and menus, and only that case returns TRUE.
    if (s.tempLocks > 0 && --s.tempLocks == 0 && bDeleteTemps) {
        sdwnd::deleteTemporaries();
        AfxDeleteTempGdiObjects();
        AfxDeleteTempMenus();
        return TRUE;
    }
    return FALSE;
}

// ---- the object ----

CWnd::~CWnd() {
    // Only the object that the permanent map names destroys the window. A subclassed window first
    // gets its earlier procedure back. Detaching before DestroyWindow means the destruction
    // messages find no object, since this one is already being torn down.
    if (m_hWnd != nullptr && FromHandlePermanent(m_hWnd) == this) {
        // The window outlives nothing that owned it; WM_NCDESTROY finds no object any more.
        HWND hWnd = m_hWnd;
        if (m_pfnSuper != nullptr)
            UnsubclassWindow();
        else
            Detach();
        ::DestroyWindow(hWnd);
    }
}

HWND CWnd::GetSafeHwnd() const {
    // Callers rely on a null CWnd* giving a null handle; keep the compiler from assuming that
    // this is never null.
    const CWnd* self = this;
    asm("" : "+r"(self));
    return self == nullptr ? nullptr : self->m_hWnd;
}

// Looks only at owned objects and never creates a wrapper.
CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
    if (hWnd == nullptr) return nullptr;
    auto it = state().permanent.find(hWnd);
    return it != state().permanent.end() ? it->second : nullptr;
}

// An unknown handle gets a wrapper owned by the temporary map, reused for the same handle until
// deleteTemporaries frees it. Callers must not keep the pointer beyond the current message or idle
// cycle.
CWnd* CWnd::FromHandle(HWND hWnd) {
    if (hWnd == nullptr) return nullptr;
    if (CWnd* wnd = FromHandlePermanent(hWnd)) return wnd;
    auto& temporary = state().temporary;
    auto it = temporary.find(hWnd);
    if (it != temporary.end()) return it->second.get();
    auto wnd = sdwnd::makeTemporary(hWnd);
    wnd->m_hWnd = hWnd;
    CWnd* result = wnd.get();
    temporary.emplace(hWnd, std::move(wnd));
    return result;
}

BOOL CWnd::Attach(HWND hWndNew) {
    // Fails for a null handle, a dead window or a window that already has an object, so one window
    // never gets two owners.
    if (hWndNew == nullptr || !::IsWindow(hWndNew) || FromHandlePermanent(hWndNew) != nullptr)
        return FALSE;
    // A temporary wrapper of the same window goes.
    auto& temporary = state().temporary;
    if (auto it = temporary.find(hWndNew); it != temporary.end()) {
        // While a lock is held the wrapper stays, because someone may still hold it. FromHandle
        // still prefers the new permanent entry.
        if (state().tempLocks == 0) {
            it->second->m_hWnd = nullptr;
            temporary.erase(it);
        }
    }
    state().permanent[hWndNew] = this;
    m_hWnd = hWndNew;
    return TRUE;
}

HWND CWnd::Detach() {
    HWND hWnd = m_hWnd;
    if (hWnd != nullptr) {
        auto it = state().permanent.find(hWnd);
        // The entry is removed only if it names this object, so detaching a stale object cannot
        // unmap the window's real owner.
        if (it != state().permanent.end() && it->second == this) state().permanent.erase(it);
    }
    m_hWnd = nullptr;
    return hWnd;
}

// ---- creation ----

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
    if (cs.lpszClass == nullptr) {
        // The default class has double-click messages and no cursor, background or icon, and it
        // uses AfxWndProc.
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, nullptr, nullptr, nullptr);
    }
    return TRUE;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                    int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu,
                    LPVOID lpParam) {
    if (m_hWnd != nullptr) return FALSE;
    // The fields follow the CREATESTRUCT order: parameter, instance, menu, parent, cy, cx, y, x,
    // style, name, class, extended style.
    CREATESTRUCT cs{
        lpParam, AfxGetInstanceHandle(), nIDorHMenu,     hWndParent,    nHeight,  nWidth, y,
        x,       LONG(dwStyle),          lpszWindowName, lpszClassName, dwExStyle};
    // A refusal is treated like a destroyed window, so PostNcDestroy still gives an override its
    // chance to clean up.
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    // Restoring the saved value afterwards lets a handler create another window while this one is
    // being created.
    CWnd* const savedCreating = state().creating;
    state().creating = this;
    HWND hWnd =
        ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, DWORD(cs.style), cs.x, cs.y,
                          cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    // If AfxWndProc ran for the new window, it consumed creating and attached this object during
    // CreateWindowExA.
    const bool attachedEarly = state().creating != this;
    state().creating = savedCreating;
    if (hWnd == nullptr) {
        // Creation failed after the early attach, so the stale map entry is removed before
        // PostNcDestroy runs.
        if (attachedEarly) Detach();
        PostNcDestroy();
        return FALSE;
    }
    // Without an early attach, the class has its own procedure, so the object takes the window
    // over by subclassing it.
    if (!attachedEarly) {
        // A class with a procedure of its own: the object takes the window over now.
        if (!SubclassWindow(hWnd)) return FALSE;
    } else if (m_pfnSuper == nullptr) {
        WNDPROC proc = reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(hWnd, GWLP_WNDPROC));
        // Uses the class procedure as the super procedure. AfxWndProc is swapped for
        // DefWindowProcA so that DefWindowProc does not loop back into this code.
        m_pfnSuper = proc == AfxWndProc ? ::DefWindowProcA : proc;
    }
    return TRUE;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
    // For example, rect {10, 20, 110, 70} gives x 10, y 20, width 100 and height 50. A null parent
    // gives a null parent handle.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top,
                    (pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr),
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, void*) {
    // Always adds WS_CHILD, whatever style the caller passed.
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

BOOL CWnd::DestroyWindow() {
    if (m_hWnd == nullptr) return FALSE;
    return ::DestroyWindow(m_hWnd);
}

// This is the last call an object gets for its window. It is empty here and overridable.
void CWnd::PostNcDestroy() {}

// ---- subclassing ----

BOOL CWnd::SubclassWindow(HWND hWnd) {
    if (!Attach(hWnd)) return FALSE;
    WNDPROC old = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // A window that already ran through AfxWndProc keeps the default procedure behind it.
    m_pfnSuper = old == AfxWndProc || old == nullptr ? ::DefWindowProcA : old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    HWND hWndControl = ::GetDlgItem((pParent != nullptr ? pParent->m_hWnd : nullptr), int(nID));
    return hWndControl != nullptr && SubclassWindow(hWndControl);
}

HWND CWnd::UnsubclassWindow() {
    if (m_hWnd == nullptr) return nullptr;
    // DefWindowProcA stands for "AfxWndProc or nothing", so it is not written back as the window's
    // procedure.
    if (m_pfnSuper != nullptr && m_pfnSuper != ::DefWindowProcA)
        ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

// ---- message processing ----

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    // Messages that OnWndMsg leaves unhandled go to the super or default procedure. The result
    // stays 0 only if that default returns 0.
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // m_pfnSuper is set by subclassing or by CreateEx. Without it, the system default handles the
    // message.
    if (m_pfnSuper != nullptr)
        return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
    // Replays the message AfxCallWndProc recorded, so it means something only while a handler is
    // running.
    const MSG& m = state().current;
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

const MSG* CWnd::GetCurrentMessage() {
    return &state().current;
}

namespace {

// A parent receives these messages on a child control's behalf. If the parent's map does not
// handle one, OnWndMsg offers it to the control's own object.
bool isChildNotification(UINT message) {
    switch (message) {
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        return true;
    default:
        return false;
    }
}

// The control a child notification comes from.
HWND notifyingChild(HWND self, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        return item != nullptr && item->CtlType != ODT_MENU ? item->hwndItem : nullptr;
    }
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
    case WM_MEASUREITEM:
        return wParam != 0 ? ::GetDlgItem(self, int(wParam)) : nullptr;
    default:
        return reinterpret_cast<HWND>(lParam);
    }
}

} // namespace

// The order of checks is commands, notifications, this class's message map, and then reflection.
// If nothing handles the message, *pResult stays untouched and FALSE returns.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    LRESULT result = 0;
    BOOL handled = FALSE;
    if (message == WM_COMMAND) {
        handled = OnCommand(wParam, lParam);
        // A handled WM_COMMAND reports 1.
        result = 1;
    } else if (message == WM_NOTIFY) {
        handled = OnNotify(wParam, lParam, &result);
    } else if (const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(GetMessageMap(), message, 0, 0)) {
        result = entry->pfn(this, AFX_MSGCALL{message, wParam, lParam, 0, 0, nullptr});
        handled = TRUE;
    } else if (isChildNotification(message)) {
        // Unhandled here: the control's own object may want it.
        HWND child = notifyingChild(m_hWnd, message, wParam, lParam);
        if (child != nullptr && child != m_hWnd && ReflectLastMsg(child, &result)) handled = TRUE;
    }
    if (handled && pResult != nullptr) *pResult = result;
    return handled;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The ID is the low word and the code the high word: wParam 0x00010064 gives ID 100 and code
    // 1.
    UINT nID = LOWORD(DWORD(wParam));
    HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
    int nCode = HIWORD(DWORD(wParam));
    if (hWndCtrl == nullptr) {
        // Menu item or accelerator: a command that has become disabled is not run.
        if (nID == 0) return FALSE;
        // Menu items and accelerators ask the update handlers first. A command whose handler
        // disables it is dropped, and the command is then routed as CN_COMMAND.
        CTestCmdUI state;
        state.m_nID = nID;
        OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, &state, nullptr);
        if (!state.m_bEnabled) return FALSE;
        nCode = CN_COMMAND;
    } else {
        // A control's own object gets the reflected notification first. If it handles it, the
        // parent never routes it.
        if (hWndCtrl != m_hWnd && ReflectLastMsg(hWndCtrl)) return TRUE;
        if (nID == 0) return FALSE;
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header == nullptr) return FALSE;
    if (header->hwndFrom != nullptr && header->hwndFrom != m_hWnd &&
        ReflectLastMsg(header->hwndFrom, pResult))
        return TRUE;
    AFX_NOTIFY notify{pResult, header};
    // The routing code packs the notification code into the low word and WM_NOTIFY into the high
    // word: code 0xFFFE gives 0x004EFFFE.
    return OnCmdMsg(UINT(header->idFrom), int(MAKELONG(WORD(header->code), WM_NOTIFY)), &notify,
                    nullptr);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Reflected entries are looked up under message + WM_REFLECT_BASE. For WM_COMMAND and WM_NOTIFY
// the notification code is a second key, so a control can handle one code and ignore others.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    LRESULT result = 0;
    BOOL handled = FALSE;
    if (message == WM_COMMAND) {
        const int code = HIWORD(DWORD(wParam));
        if (const AFX_MSGMAP_ENTRY* entry =
                FindMessageEntry(GetMessageMap(), WM_COMMAND + WM_REFLECT_BASE, code, 0)) {
            // The handler's return value is dropped, so a reflected WM_COMMAND leaves the result
            // at 0.
            entry->pfn(this,
                       AFX_MSGCALL{message, wParam, lParam, LOWORD(DWORD(wParam)), code, nullptr});
            handled = TRUE;
        }
    } else if (message == WM_NOTIFY) {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        const int code = int(header->code);
        if (const AFX_MSGMAP_ENTRY* entry =
                FindMessageEntry(GetMessageMap(), WM_NOTIFY + WM_REFLECT_BASE, code, 0)) {
            // A WM_NOTIFY handler writes its result through AFX_NOTIFY, which points at result.
            AFX_NOTIFY notify{&result, header};
            entry->pfn(this,
                       AFX_MSGCALL{message, wParam, lParam, UINT(header->idFrom), code, &notify});
            handled = TRUE;
        }
    } else if (const AFX_MSGMAP_ENTRY* entry =
                   FindMessageEntry(GetMessageMap(), message + WM_REFLECT_BASE, 0, 0)) {
        result = entry->pfn(this, AFX_MSGCALL{message, wParam, lParam, 0, 0, nullptr});
        handled = TRUE;
    }
    if (handled && pResult != nullptr) *pResult = result;
    return handled;
}

BOOL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult) {
    // Controls with no owned object get nothing. The message reflected is the one AfxCallWndProc
    // is running.
    CWnd* child = FromHandlePermanent(hWndChild);
    if (child == nullptr) return FALSE;
    const MSG& m = state().current;
    return child->OnChildNotify(m.message, m.wParam, m.lParam, pResult);
}

BOOL CWnd::SendChildNotifyLastMsg(LRESULT* pResult) {
    const MSG& m = state().current;
    return OnChildNotify(m.message, m.wParam, m.lParam, pResult);
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg) {
    // Walks from the message's window up through its parents and asks each owned object in turn.
    // hWndStop still gets its turn before the walk ends, and a null stop walks to the topmost
    // ancestor.
    for (HWND hWnd = pMsg->hwnd; hWnd != nullptr; hWnd = ::GetParent(hWnd)) {
        if (CWnd* wnd = FromHandlePermanent(hWnd)) {
            if (wnd->PreTranslateMessage(pMsg)) return TRUE;
        }
        if (hWnd == hWndStop) break;
    }
    return FALSE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostMessageA(m_hWnd, message, wParam, lParam);
}

namespace {

void sendToDescendants(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep,
                       BOOL bOnlyPerm) {
    // Takes the list of children first, because a handler may create or destroy siblings while
    // they are being visited. Children destroyed in the meantime fail IsWindow and are skipped.
    std::vector<HWND> children;
    for (HWND child = ::GetWindow(hWnd, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    for (HWND child : children) {
        if (!::IsWindow(child)) continue;
        // With bOnlyPerm the object's procedure is called directly, and windows without an object
        // are skipped.
        if (bOnlyPerm) {
            if (CWnd* wnd = CWnd::FromHandlePermanent(child))
                AfxCallWndProc(wnd, child, message, wParam, lParam);
        } else {
            ::SendMessageA(child, message, wParam, lParam);
        }
        // Goes depth-first: each child handles the message before its own children.
        if (bDeep && ::IsWindow(child))
            sendToDescendants(child, message, wParam, lParam, bDeep, bOnlyPerm);
    }
}

} // namespace

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep,
                                    BOOL bOnlyPerm) {
    if (m_hWnd != nullptr) sendToDescendants(m_hWnd, message, wParam, lParam, bDeep, bOnlyPerm);
}

// ---- relations ----

CWnd* CWnd::GetDlgItem(int nID) const {
    return FromHandle(::GetDlgItem(m_hWnd, nID));
}

void CWnd::GetDlgItem(int nID, HWND* phWnd) const {
    *phWnd = ::GetDlgItem(m_hWnd, nID);
}

int CWnd::GetDlgCtrlID() const {
    return ::GetDlgCtrlID(m_hWnd);
}

int CWnd::SetDlgCtrlID(int nID) {
    return int(::SetWindowLongPtrA(m_hWnd, GWLP_ID, nID));
}

CWnd* CWnd::GetParent() const {
    return FromHandle(::GetParent(m_hWnd));
}

CWnd* CWnd::GetOwner() const {
    return FromHandle(::GetWindow(m_hWnd, GW_OWNER));
}

CWnd* CWnd::GetTopLevelParent() const {
    return FromHandle(::GetAncestor(m_hWnd, GA_ROOT));
}

CWnd* CWnd::GetWindow(UINT nCmd) const {
    return FromHandle(::GetWindow(m_hWnd, nCmd));
}

BOOL CWnd::IsChild(const CWnd* pWnd) const {
    return ::IsChild(m_hWnd, (pWnd != nullptr ? pWnd->m_hWnd : nullptr));
}

// ---- text, state, style ----

void CWnd::SetWindowText(LPCSTR lpszString) {
    ::SetWindowTextA(m_hWnd, lpszString);
}

int CWnd::GetWindowText(LPSTR lpszStringBuf, int nMaxCount) const {
    return ::GetWindowTextA(m_hWnd, lpszStringBuf, nMaxCount);
}

void CWnd::GetWindowText(CString& rString) const {
    const int length = ::GetWindowTextLengthA(m_hWnd);
    // The buffer holds length characters, and one more slot is passed for the terminating null.
    // ReleaseBuffer then sets the real length, which may be shorter.
    const int copied = ::GetWindowTextA(m_hWnd, rString.GetBuffer(length), length + 1);
    rString.ReleaseBuffer(copied);
}

int CWnd::GetWindowTextLength() const {
    return ::GetWindowTextLengthA(m_hWnd);
}

void CWnd::SetDlgItemText(int nID, LPCSTR lpszString) {
    if (HWND item = ::GetDlgItem(m_hWnd, nID)) ::SetWindowTextA(item, lpszString);
}

int CWnd::GetDlgItemText(int nID, CString& rString) const {
    // Without such an item the string stays empty and 0 is returned.
    rString.Empty();
    if (HWND item = ::GetDlgItem(m_hWnd, nID)) FromHandle(item)->GetWindowText(rString);
    return rString.GetLength();
}

BOOL CWnd::EnableWindow(BOOL bEnable) {
    return ::EnableWindow(m_hWnd, bEnable);
}

BOOL CWnd::IsWindowEnabled() const {
    return ::IsWindowEnabled(m_hWnd);
}

BOOL CWnd::ShowWindow(int nCmdShow) {
    return ::ShowWindow(m_hWnd, nCmdShow);
}

BOOL CWnd::IsWindowVisible() const {
    return ::IsWindowVisible(m_hWnd);
}

DWORD CWnd::GetStyle() const {
    return DWORD(::GetWindowLongA(m_hWnd, GWL_STYLE));
}

DWORD CWnd::GetExStyle() const {
    return DWORD(::GetWindowLongA(m_hWnd, GWL_EXSTYLE));
}

namespace {

BOOL modifyStyle(HWND hWnd, int index, DWORD remove, DWORD add, UINT flags) {
    const DWORD style = DWORD(::GetWindowLongA(hWnd, index));
    // For example, style 0x0F with remove 0x03 and add 0x10 gives (0x0F & ~0x03) | 0x10 = 0x1C. An
    // unchanged style writes nothing and returns FALSE.
    const DWORD changed = (style & ~remove) | add;
    if (changed == style) return FALSE;
    ::SetWindowLongA(hWnd, index, LONG(changed));
    // Nonzero flags, such as a frame-change flag, are applied without moving, sizing, reordering
    // or activating the window.
    if (flags != 0)
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}

} // namespace

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    return modifyStyle(m_hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}

void CWnd::DragAcceptFiles(BOOL bAccept) {
    if (m_hWnd != nullptr) ::DragAcceptFiles(m_hWnd, bAccept);
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    return modifyStyle(m_hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}

// ---- geometry and painting ----

void CWnd::GetClientRect(LPRECT lpRect) const {
    ::GetClientRect(m_hWnd, lpRect);
}

void CWnd::GetWindowRect(LPRECT lpRect) const {
    ::GetWindowRect(m_hWnd, lpRect);
}

void CWnd::ClientToScreen(LPPOINT lpPoint) const {
    ::ClientToScreen(m_hWnd, lpPoint);
}

// Relies on the RECT layout: left/top and right/bottom each form a POINT, so both corners are
// converted.
void CWnd::ClientToScreen(LPRECT lpRect) const {
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->left));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->right));
}

void CWnd::ScreenToClient(LPPOINT lpPoint) const {
    ::ScreenToClient(m_hWnd, lpPoint);
}

void CWnd::ScreenToClient(LPRECT lpRect) const {
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->left));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->right));
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint) {
    MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left,
               lpRect->bottom - lpRect->top, bRepaint);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
    return ::SetWindowPos(m_hWnd, (pWndInsertAfter != nullptr ? pWndInsertAfter->m_hWnd : nullptr),
                          x, y, cx, cy, nFlags);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner) {
    RECT self{};
    ::GetWindowRect(m_hWnd, &self);
    const bool child = (GetStyle() & WS_CHILD) != 0;
    HWND center = pAlternateOwner != nullptr ? pAlternateOwner->m_hWnd : ::GetParent(m_hWnd);
    const RECT workArea = SdGetScreen().workArea;
    RECT area = workArea;
    // A child centers in its parent's client area. A top-level window centers over its alternate
    // owner or parent when that window is visible and not minimized, and otherwise over the work
    // area.
    if (child) {
        ::GetClientRect(::GetParent(m_hWnd), &area);
    } else if (center != nullptr && ::IsWindowVisible(center) && !::IsIconic(center)) {
        ::GetWindowRect(center, &area);
    }
    const int width = self.right - self.left;
    const int height = self.bottom - self.top;
    // With an area from 0 to 1000 and a width of 300, x = 500 - 150 = 350.
    int x = (area.left + area.right) / 2 - width / 2;
    int y = (area.top + area.bottom) / 2 - height / 2;
    if (!child) {
        // A top-level window stays on the screen.
        x = std::max(int(workArea.left), std::min(x, int(workArea.right) - width));
        y = std::max(int(workArea.top), std::min(y, int(workArea.bottom) - height));
    }
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::Invalidate(BOOL bErase) {
    ::InvalidateRect(m_hWnd, nullptr, bErase);
}

void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase) {
    ::InvalidateRect(m_hWnd, lpRect, bErase);
}

void CWnd::ValidateRect(LPCRECT lpRect) {
    ::ValidateRect(m_hWnd, lpRect);
}

void CWnd::UpdateWindow() {
    ::UpdateWindow(m_hWnd);
}

CDC* CWnd::GetDC() {
    // The device context must be returned through ReleaseDC on this same window.
    return CDC::FromHandle(::GetDC(m_hWnd));
}

int CWnd::ReleaseDC(CDC* pDC) {
    return ::ReleaseDC(m_hWnd, pDC != nullptr ? pDC->m_hDC : nullptr);
}

// ---- focus, capture, timers ----

CWnd* CWnd::SetFocus() {
    // Returns the window that lost the focus, possibly as a temporary wrapper.
    return FromHandle(::SetFocus(m_hWnd));
}

CWnd* CWnd::GetFocus() {
    return FromHandle(::GetFocus());
}

CWnd* CWnd::SetCapture() {
    return FromHandle(::SetCapture(m_hWnd));
}

CWnd* CWnd::GetCapture() {
    return FromHandle(::GetCapture());
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer) {
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
    return ::KillTimer(m_hWnd, nIDEvent);
}

int CWnd::MessageBox(LPCSTR lpszText, LPCSTR lpszCaption, UINT nType) {
    if (lpszCaption == nullptr) {
        CWinApp* app = AfxGetApp();
        // With no caption given, the application name is used, or an empty caption if there is
        // none.
        lpszCaption = app != nullptr && app->m_pszAppName != nullptr ? app->m_pszAppName : "";
    }
    return ::MessageBoxA(m_hWnd, lpszText, lpszCaption, nType);
}
