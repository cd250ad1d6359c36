// Dialog creation from templates, the dialog class's defaults and modal dialogs.

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <strings.h>

#include "ControlSupport.h"
#include "DialogManager.h"
#include "DialogTemplate.h"
#include "win32/DialogTesting.h"
#include "win32/Screen.h"
#include "win32/UserTesting.h"
#include "win32/WindowLook.h"
#include "win32/kernel.h"

namespace sddlg {

namespace {

// Bookkeeping for each dialog, keyed by window handle: makeDialog adds the entry and
// dialogDefaults removes it at WM_NCDESTROY. Every read or write goes through the mutex.
struct Dialogs {
    std::recursive_mutex mutex;
    std::map<HWND, DialogInfo> info;
};

// Made on the heap and never deleted, so the table stays usable while static objects are being
// destroyed.
Dialogs& dialogs() {
    static auto* state = new Dialogs;
    return *state;
}

} // namespace

// Runs the action under the lock on the dialog's entry. Returns false without running it when the
// handle has no entry, as before makeDialog registers it or after WM_NCDESTROY, so callers keep
// the default values they set beforehand.
bool withDialog(HWND dialog, const std::function<void(DialogInfo&)>& action) {
    std::lock_guard<std::recursive_mutex> lock(dialogs().mutex);
    auto it = dialogs().info.find(dialog);
    if (it == dialogs().info.end()) return false;
    action(it->second);
    return true;
}

// Besides moving the focus, selects the whole text of controls that report DLGC_HASSETSEL
// (EM_SETSEL 0, -1). Also records the control so WM_SETFOCUS on the dialog gives it the focus
// back. A null control changes nothing.
void focusControl(HWND dialog, HWND control) {
    if (!control) return;
    SetFocus(control);
    if (SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessageA(control, EM_SETSEL, 0, -1);
    withDialog(dialog, [control](DialogInfo& d) { d.savedFocus = control; });
}

// Dialog units to pixels: units times the base, divided by 4 and rounded to nearest with halves
// away from zero, the same for both signs. With a product of 30 this gives (30 + 2) / 4 = 8, and
// with -30 it gives -8.
LONG mapX(LONG units) {
    long long v = (long long)units * SD_DIALOG_BASE_X;
    return LONG(v >= 0 ? (v + 2) / 4 : -((-v + 2) / 4));
}

// Same rounding with a divisor of 8: a product of 20 gives (20 + 4) / 8 = 3, while 19 gives 2.
LONG mapY(LONG units) {
    long long v = (long long)units * SD_DIALOG_BASE_Y;
    return LONG(v >= 0 ? (v + 4) / 8 : -((-v + 4) / 8));
}

namespace {

// Builds the dialog in order: maps the geometry, creates the window hidden and registers its
// entry, sets the procedure, creates the controls, sends WM_INITDIALOG, sets the focus, then shows
// it. Returns null if any step fails or the dialog was destroyed along the way.
HWND makeDialog(HINSTANCE instance, const DialogTemplateData& t, HWND parent, DLGPROC proc,
                LPARAM initParam, bool modal) {
    DWORD style = t.style;
    LONG x = mapX(t.x);
    LONG y = mapY(t.y);
    LONG cx = mapX(t.cx);
    LONG cy = mapY(t.cy);
    // A child dialog keeps its mapped coordinates, which are already relative to its parent's
    // client area.
    if (!(style & WS_CHILD)) {
        // A popup dialog is placed from its owner's client area (DS_ABSALIGN: the screen).
        if (parent && !(style & DS_ABSALIGN)) {
            POINT origin{0, 0};
            ClientToScreen(parent, &origin);
            x += origin.x;
            y += origin.y;
        }
        // Centring replaces the offset above. It uses the work area, or the root window of the
        // parent when there is one. For example, an area from 0 to 800 and cx 200 give x = 300.
        if (style & DS_CENTER) {
            RECT area = SdGetScreen().workArea;
            if (parent) GetWindowRect(GetAncestor(parent, GA_ROOT), &area);
            x = area.left + (area.right - area.left - cx) / 2;
            y = area.top + (area.bottom - area.top - cy) / 2;
        }
    }
    const char* className = t.className.empty() ? "#32770" : t.className.c_str();
    // A dialog made to sit inside another (a property page) lends its controls to the outer
    // one's keyboard interface: Tab, arrows and mnemonics reach into it.
    const DWORD exStyle = t.exStyle | ((style & DS_CONTROL) ? WS_EX_CONTROLPARENT : 0);
    // Created without WS_VISIBLE so the controls and WM_INITDIALOG are done before anything shows;
    // the template's visibility is applied at the end.
    HWND dialog =
        CreateWindowExA(exStyle, className, t.caption.c_str(), style & ~WS_VISIBLE, int(x),
                        int(y), int(cx), int(cy), parent, nullptr, instance, nullptr);
    if (!dialog) return nullptr;
    {
        // The entry is made only after creation returns, so messages sent during CreateWindowExA
        // find no entry. Resetting it clears any entry left under the same handle.
        std::lock_guard<std::recursive_mutex> lock(dialogs().mutex);
        DialogInfo& info = dialogs().info[dialog];
        info = DialogInfo{};
        info.modal = modal;
    }
    // Set before the controls are created. When the class procedure is dialogClassProc, messages
    // the new controls send to the dialog then already reach this procedure through DefDlgProcA.
    SetWindowLongPtrA(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));

    // Only the first BS_DEFPUSHBUTTON in template order becomes the default id; later ones keep
    // their style but are not recorded.
    WORD defId = 0;
    for (const TemplateItem& item : t.items) {
        // A static's picture named by number: "#id", as its WM_CREATE loads it.
        std::string text = !item.textIsOrdinal ? item.text
                           : strcasecmp(item.className.c_str(), "Static") == 0
                               ? "#" + std::to_string(item.textOrdinal)
                               : "";
        HWND control = CreateWindowExA(item.exStyle, item.className.c_str(), text.c_str(),
                                       item.style | WS_CHILD, int(mapX(item.x)), int(mapY(item.y)),
                                       int(mapX(item.cx)), int(mapY(item.cy)), dialog,
                                       reinterpret_cast<HMENU>(UINT_PTR(item.id)), instance,
                                       const_cast<BYTE*>(item.creationData));
        // With DS_NOFAILCREATE a failed control is simply left out. Otherwise the creation error
        // is saved before DestroyWindow can overwrite it, and ERROR_CANNOT_FIND_WND_CLASS is used
        // when creation set none.
        if (!control) {
            if (style & DS_NOFAILCREATE) continue;
            DWORD error = GetLastError();
            DestroyWindow(dialog);
            SetLastError(error ? error : ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        // Template order is z-order: each control goes below the ones before it.
        SetWindowPos(control, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (!defId && strcasecmp(item.className.c_str(), "Button") == 0 &&
            (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            defId = WORD(item.id);
    }
    withDialog(dialog, [defId](DialogInfo& d) { d.defId = defId; });

    // The first tab stop goes to the procedure as wParam. A nonzero answer from WM_INITDIALOG puts
    // the focus there.
    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    LRESULT setFocus =
        SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), initParam);
    // The procedure may destroy the dialog while handling WM_INITDIALOG, so each later step checks
    // that the window still exists.
    if (!IsWindow(dialog)) return nullptr;
    if (setFocus && first && IsWindow(first)) focusControl(dialog, first);
    if ((style & WS_VISIBLE) && IsWindow(dialog)) ShowWindow(dialog, SW_SHOWNORMAL);
    return IsWindow(dialog) ? dialog : nullptr;
}

// Returns nothing when the resource is missing or unreadable; the reader's reason is printed and
// the last error set. The id comes from an integer name or a "#123" string; any other name leaves
// the caller's 0.
std::optional<DialogTemplateData> loadTemplate(HINSTANCE instance, LPCSTR name, int* templateId) {
    HRSRC found = FindResourceA(instance, name, RT_DIALOG);
    if (!found) return std::nullopt;
    HGLOBAL data = LoadResource(instance, found);
    DWORD size = SizeofResource(instance, found);
    std::string error;
    auto t = readDialogTemplate(static_cast<const BYTE*>(LockResource(data)), size, &error);
    if (!t) {
        std::fprintf(stderr, "dialog template: %s\n", error.c_str());
        SetLastError(ERROR_INVALID_DATA);
    }
    if (IS_INTRESOURCE(name))
        *templateId = int(reinterpret_cast<UINT_PTR>(name));
    else if (name[0] == '#')
        *templateId = std::atoi(name + 1);
    return t;
}

// Runs a modal dialog. The owner is the parent's root window, and it is disabled only if it was
// enabled, so an owner that was already disabled stays that way. Returns -1 when creation fails,
// before the owner is touched.
INT_PTR runModal(HINSTANCE instance, const DialogTemplateData& t, int templateId, HWND parent,
                 DLGPROC proc, LPARAM initParam) {
    HWND owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
    bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    DialogTemplateData shown = t;
    shown.style |= WS_VISIBLE;
    HWND dialog = makeDialog(instance, shown, parent, proc, initParam, true);
    if (!dialog) return -1;
    if (ownerWasEnabled) EnableWindow(owner, FALSE);

    char className[64] = {};
    GetClassNameA(dialog, className, sizeof className);
    // True once EndDialog has recorded a result or the window is gone; with no entry left, done
    // stays true.
    auto ended = [dialog] {
        bool done = true;
        withDialog(dialog, [&done](DialogInfo& d) { done = d.ended; });
        return done || !IsWindow(dialog);
    };
    const char* failure = nullptr;
    // The script hook gets the first turn. A false answer cancels the dialog, so the loop below
    // never runs.
    if (!ended() && !SdRunModalDialogScript(dialog, templateId, className))
        EndDialog(dialog, IDCANCEL);
    while (!ended()) {
        int idleBefore = SdIdleQuitCount();
        MSG msg{};
        // If SdIdleQuitCount did not change during the wait, the WM_QUIT is posted again with its
        // exit code so the caller's own loop also receives it.
        if (GetMessageA(&msg, nullptr, 0, 0) <= 0) {
            // Nothing can end the dialog any more: it is cancelled. A real quit goes on.
            if (SdIdleQuitCount() == idleBefore) PostQuitMessage(int(msg.wParam));
            failure = "the script left the dialog open";
            EndDialog(dialog, IDCANCEL);
            break;
        }
        // Keyboard navigation goes to IsDialogMessageA; only the messages it declines are
        // translated and dispatched.
        if (!IsDialogMessageA(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    // IDCANCEL stays the result when the entry is already gone, for example after the dialog was
    // destroyed without EndDialog.
    INT_PTR result = IDCANCEL;
    withDialog(dialog, [&result](DialogInfo& d) { result = d.result; });
    SdFinishModalDialog(dialog, result, failure);
    if (ownerWasEnabled) EnableWindow(owner, TRUE);
    // EndDialog only hides the dialog, so it is destroyed here, after the owner has been enabled
    // again.
    if (IsWindow(dialog)) DestroyWindow(dialog);
    return result;
}

// Default behaviour for messages the dialog procedure left unhandled, or for dialogs without a
// procedure.
LRESULT dialogDefaults(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    // Close becomes a posted IDCANCEL click, handled after this message returns. It is skipped
    // only when a Cancel button exists and is disabled; with no button, lParam is null.
    case WM_CLOSE: {
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        if (!cancel || IsWindowEnabled(cancel))
            PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                         reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case DM_GETDEFID: {
        WORD id = 0;
        withDialog(dialog, [&id](DialogInfo& d) { id = d.defId; });
        // The high word DC_HASDEFID marks a valid id; 0 means there is no default button.
        return id ? LRESULT(MAKELONG(id, DC_HASDEFID)) : 0;
    }
    // Stores the new id, turns the old button back into a plain push button and makes the new one
    // the default, redrawing both. Only controls that report a push-button code are restyled. When
    // the id is unchanged, only the default style is applied again.
    case DM_SETDEFID: {
        WORD old = 0;
        withDialog(dialog, [&old, wParam](DialogInfo& d) {
            old = d.defId;
            d.defId = WORD(wParam);
        });
        auto restyle = [dialog](WORD id, DWORD kind) {
            HWND button = id ? GetDlgItem(dialog, id) : nullptr;
            if (!button) return;
            LRESULT code = SendMessageA(button, WM_GETDLGCODE, 0, 0);
            if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))
                SendMessageA(button, BM_SETSTYLE, kind, TRUE);
        };
        if (old != WORD(wParam)) restyle(old, BS_PUSHBUTTON);
        restyle(WORD(wParam), BS_DEFPUSHBUTTON);
        return TRUE;
    }
    case WM_NEXTDLGCTL: {
        // A nonzero LOWORD of lParam means wParam is the control itself. Otherwise a nonzero
        // wParam steps back to the previous tab stop and zero steps forward. Targets that are not
        // children of the dialog are ignored.
        HWND target = LOWORD(lParam)
                          ? reinterpret_cast<HWND>(wParam)
                          : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0 ? TRUE : FALSE);
        if (target && IsChild(dialog, target)) focusControl(dialog, target);
        return 0;
    }
    case WM_SETFOCUS: {
        HWND saved = nullptr;
        withDialog(dialog, [&saved](DialogInfo& d) { saved = d.savedFocus; });
        // The saved control is used only while it is still an enabled child; otherwise the first
        // tab stop takes the focus.
        if (!saved || !IsChild(dialog, saved) || !IsWindowEnabled(saved))
            saved = GetNextDlgTabItem(dialog, nullptr, FALSE);
        if (saved) focusControl(dialog, saved);
        return 0;
    }
    case WM_ERASEBKGND: {
        // The brush the dialog answers WM_CTLCOLORDLG with (the face colour by default).
        HDC dc = reinterpret_cast<HDC>(wParam);
        const SdLookPainters* look = SdLookPaintersInstalled();
        // Returns 1 even when no painter is installed, so the background counts as erased.
        if (!dc || !look || !look->erase) return 1;
        auto brush = reinterpret_cast<HBRUSH>(
            SendMessageA(dialog, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(dialog)));
        look->erase(dialog, dc, brush);
        return 1;
    }
    case WM_NCDESTROY: {
        // After this, withDialog no longer finds the dialog, and EndDialog on it fails with
        // ERROR_INVALID_WINDOW_HANDLE.
        std::lock_guard<std::recursive_mutex> lock(dialogs().mutex);
        dialogs().info.erase(dialog);
        return DefWindowProcA(dialog, msg, wParam, lParam);
    }
    default:
        return DefWindowProcA(dialog, msg, wParam, lParam);
    }
}

} // namespace

} // namespace sddlg

using namespace sddlg;

namespace sdctl {

// The dialog class sends every message through DefDlgProcA, which calls the procedure stored at
// DWLP_DLGPROC.
LRESULT CALLBACK dialogClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefDlgProcA(hwnd, msg, wParam, lParam);
}

} // namespace sdctl

LRESULT DefDlgProcA(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrA(dialog, DWLP_DLGPROC));
    if (proc) {
        // Cleared so that a result left from an earlier message is not returned for this one.
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 0);
        INT_PTR handled = proc(dialog, msg, wParam, lParam);
        // If the procedure destroyed the dialog, its window data is gone, so its own return value
        // is passed back.
        if (!IsWindow(dialog)) return handled;
        if (handled) {
            // For these messages the procedure's return value is itself the answer, such as a
            // brush or the focus flag. For every other handled message the answer is what the
            // procedure stored in DWLP_MSGRESULT.
            switch (msg) {
            case WM_INITDIALOG:
            case WM_CTLCOLORMSGBOX:
            case WM_CTLCOLOREDIT:
            case WM_CTLCOLORLISTBOX:
            case WM_CTLCOLORBTN:
            case WM_CTLCOLORDLG:
            case WM_CTLCOLORSCROLLBAR:
            case WM_CTLCOLORSTATIC:
            case WM_COMPAREITEM:
            case WM_VKEYTOITEM:
            case WM_CHARTOITEM:
            case WM_QUERYDRAGICON:
                return handled;
            default:
                return GetWindowLongPtrA(dialog, DWLP_MSGRESULT);
            }
        }
        // FALSE: the procedure placed the focus itself.
        if (msg == WM_INITDIALOG) return FALSE;
    }
    if (msg == WM_INITDIALOG) return TRUE; // no procedure: the first control takes the focus
    return dialogDefaults(dialog, msg, wParam, lParam);
}

HWND CreateDialogIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA dialogTemplate, HWND parent,
                                DLGPROC dialogProc, LPARAM initParam) {
    std::string error;
    // No length comes with the pointer, so the reader gets a bound that no template reaches.
    auto t =
        readDialogTemplate(reinterpret_cast<const BYTE*>(dialogTemplate), SIZE_MAX / 2, &error);
    if (!t) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return makeDialog(instance, *t, parent, dialogProc, initParam, false);
}

HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC dialogProc,
                        LPARAM initParam) {
    int id = 0;
    auto t = loadTemplate(instance, templateName, &id);
    // A modeless dialog; null when the template is missing or unreadable.
    return t ? makeDialog(instance, *t, parent, dialogProc, initParam, false) : nullptr;
}

INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA dialogTemplate, HWND parent,
                                DLGPROC dialogProc, LPARAM initParam) {
    std::string error;
    auto t =
        readDialogTemplate(reinterpret_cast<const BYTE*>(dialogTemplate), SIZE_MAX / 2, &error);
    if (!t) {
        SetLastError(ERROR_INVALID_DATA);
        return -1;
    }
    // An in-memory template has no resource id, so 0 goes to the script hook.
    return runModal(instance, *t, 0, parent, dialogProc, initParam);
}

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC dialogProc,
                        LPARAM initParam) {
    int id = 0;
    auto t = loadTemplate(instance, templateName, &id);
    return t ? runModal(instance, *t, id, parent, dialogProc, initParam) : -1;
}

// Records the result and hides the dialog. A modal loop in runModal sees the flag and destroys the
// dialog; a modeless dialog is only hidden. Fails with FALSE for windows that have no dialog
// entry.
BOOL EndDialog(HWND dialog, INT_PTR result) {
    bool known = withDialog(dialog, [result](DialogInfo& d) {
        d.ended = true;
        d.result = result;
    });
    if (!known) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    ShowWindow(dialog, SW_HIDE);
    return TRUE;
}
