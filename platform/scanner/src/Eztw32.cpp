// The scanner interface the program loads as "EZTW32.dll", served by ordinal on SANE: the
// device chooser (38), whether our own acquire dialog shows (44), whether scanning is there
// at all (35), one scan into a packed bitmap (2) and the end of the session (46). The chosen
// device is kept for the process's run.

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <win32/ResourceBuilder.h>
#include <win32/controls.h>
#include <win32/dialog.h>
#include <win32/kernel.h>
#include <win32/module.h>
#include <win32/user.h>

#include "scanner/Eztw32.h"
#include "scanner/ScanReader.h"

namespace {

// Process-wide state shared by every exported entry and the test hooks. The reset hook (a null
// name) clears the options, the device, the dialog's choices, hideUI and the call record, but
// leaves initialised and searchHook as they are.
struct Session {
    // True only after sane_init succeeded and until EzUnloadSourceManager calls sane_exit.
    bool initialised = false;
    // The SANE name of the kept device. It is set by the chooser and by each successful open in
    // EzAcquireNative, and it survives EzUnloadSourceManager.
    std::string device;
    // Set by ordinal 44. When true, the acquire dialog is skipped and only the presets shape the
    // scan.
    BOOL hideUI = FALSE;
    // Options the tests set on the device before each scan, in order.
    std::vector<std::pair<std::string, std::string>> presets;
    // The acquire dialog's last choices.
    std::string mode;
    // 0 means no dialog choice yet; the device's current resolution, else 150, is then offered.
    int resolution = 0;
    // The entries called, for the tests: "38,44,35,2,46,".
    std::string calls;
    // Called as each search starts, for the tests.
    void (*searchHook)() = nullptr;
};

// A function-local static is built on first use, so any entry may be called first without
// depending on the order of static initialisation.
Session& State() {
    static Session s;
    return s;
}

// Lazily starts SANE. A failed sane_init leaves initialised false, so each later entry tries
// again.
bool EnsureInit() {
    Session& s = State();
    if (!s.initialised) s.initialised = sane_init(nullptr, nullptr) == SANE_STATUS_GOOD;
    return s.initialised;
}

// SANE's devices (which may take seconds to find); null when it names none.
const SANE_Device** FindDevices() {
    // The hook runs before the search because sane_get_devices can block for seconds; a test sees
    // the program's state at that moment.
    if (State().searchHook) State().searchHook();
    const SANE_Device** list = nullptr;
    // SANE_FALSE for local_only also asks for network devices. The returned list is
    // null-terminated and belongs to SANE, so names must be copied out before the next search or
    // sane_exit.
    if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD) return nullptr;
    return list;
}

// ---- options

int FindOption(SANE_Handle h, const char* name, const SANE_Option_Descriptor** out) {
    // SANE's option 0 holds the number of options, including itself. A device that cannot report
    // it yields -1.
    SANE_Int count = 0;
    if (sane_control_option(h, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return -1;
    // Starts at 1 because 0 is the count itself. The 10000 cap bounds the loop against an absurd
    // count.
    for (SANE_Int i = 1; i < count && i < 10000; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
        if (d != nullptr && d->name != nullptr && std::strcmp(d->name, name) == 0) {
            *out = d;
            return i;
        }
    }
    return -1;
}

// The option set from text ("yes"/"no" for switches, numbers for the others).
bool SetOption(SANE_Handle h, const std::string& name, const std::string& value) {
    const SANE_Option_Descriptor* d = nullptr;
    const int i = FindOption(h, name.c_str(), &d);
    // Options that are unknown, inactive or read-only are skipped with false, so a preset that
    // does not apply in the current mode is simply ignored.
    if (i < 0 || !SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap)) return false;
    SANE_Int info = 0;
    switch (d->type) {
    case SANE_TYPE_BOOL: {
        // Any text other than these three counts as off.
        SANE_Bool b = value == "yes" || value == "1" || value == "true";
        return sane_control_option(h, i, SANE_ACTION_SET_VALUE, &b, &info) == SANE_STATUS_GOOD;
    }
    case SANE_TYPE_INT:
    case SANE_TYPE_FIXED: {
        // Each word of a vector option gets the same value: a size of 8 with 4-byte words gives
        // two words. Text that is not a number becomes 0 through strtod. For FIXED, 1.5 becomes
        // SANE_FIX(1.5) = 98304.
        if (d->size < SANE_Int(sizeof(SANE_Word))) return false;
        std::vector<SANE_Word> words(size_t(d->size) / sizeof(SANE_Word));
        const double v = std::strtod(value.c_str(), nullptr);
        for (SANE_Word& w : words)
            w = d->type == SANE_TYPE_INT ? SANE_Word(v) : SANE_FIX(v);
        return sane_control_option(h, i, SANE_ACTION_SET_VALUE, words.data(), &info) ==
               SANE_STATUS_GOOD;
    }
    case SANE_TYPE_STRING: {
        if (d->size < 1) return false;
        // The buffer is the option's declared size and zero-filled; copying at most size-1 bytes
        // keeps it terminated, and a longer value is cut short.
        std::vector<char> text(size_t(d->size), '\0');
        std::strncpy(text.data(), value.c_str(), text.size() - 1);
        return sane_control_option(h, i, SANE_ACTION_SET_VALUE, text.data(), &info) ==
               SANE_STATUS_GOOD;
    }
    // Buttons, groups and other types cannot be set from text.
    default: return false;
    }
}

// The device's modes, when it names them.
std::vector<std::string> ModesOf(SANE_Handle h) {
    std::vector<std::string> modes;
    const SANE_Option_Descriptor* d = nullptr;
    if (FindOption(h, SANE_NAME_SCAN_MODE, &d) < 0 || d->type != SANE_TYPE_STRING ||
        d->constraint_type != SANE_CONSTRAINT_STRING_LIST || d->constraint.string_list == nullptr)
        return modes;
    // Reads the device's null-terminated list, taking at most 64 modes.
    for (int k = 0; k < 64 && d->constraint.string_list[k] != nullptr; ++k)
        modes.emplace_back(d->constraint.string_list[k]);
    return modes;
}

std::string CurrentText(SANE_Handle h, const char* name) {
    const SANE_Option_Descriptor* d = nullptr;
    const int i = FindOption(h, name, &d);
    if (i < 0 || d->type != SANE_TYPE_STRING || d->size < 1) return {};
    // One byte beyond the option's size, so the text stays terminated even if the device fills all
    // size bytes.
    std::vector<char> text(size_t(d->size) + 1, '\0');
    if (sane_control_option(h, i, SANE_ACTION_GET_VALUE, text.data(), nullptr) != SANE_STATUS_GOOD)
        return {};
    return text.data();
}

int CurrentNumber(SANE_Handle h, const char* name) {
    const SANE_Option_Descriptor* d = nullptr;
    const int i = FindOption(h, name, &d);
    // Only single-word options are read; vectors and other types give 0, as does a failed read.
    if (i < 0 || (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED) ||
        d->size != SANE_Int(sizeof(SANE_Word)))
        return 0;
    SANE_Word w = 0;
    if (sane_control_option(h, i, SANE_ACTION_GET_VALUE, &w, nullptr) != SANE_STATUS_GOOD) return 0;
    // Fixed values are rounded by adding 0.5, so 299.6 becomes 300.
    return d->type == SANE_TYPE_INT ? int(w) : int(SANE_UNFIX(w) + 0.5);
}

// ---- dialogs

constexpr WORD IdList = 100, IdMode = 101, IdResolution = 102, IdLabel = 103;

// devices points into SANE's list; chosen stays -1 unless the user confirms a row.
struct ChooserData {
    const SANE_Device** devices;
    int count;
    int chosen = -1;
};

INT_PTR CALLBACK ChooserProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    // DWLP_USER is 0 until WM_INITDIALOG stores the lParam, so data is null for earlier messages;
    // those fall to default and never touch it.
    auto* data = reinterpret_cast<ChooserData*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG: {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        data = reinterpret_cast<ChooserData*>(lParam);
        int current = 0;
        for (int i = 0; i < data->count; ++i) {
            const SANE_Device* d = data->devices[i];
            const std::string text = std::string(d->vendor ? d->vendor : "") + " " +
                                     (d->model ? d->model : "") + " (" + d->name + ")";
            SendDlgItemMessageA(dialog, IdList, LB_ADDSTRING, 0, LPARAM(text.c_str()));
            // Preselects the kept device when it is listed, else the first row.
            if (State().device == d->name) current = i;
        }
        SendDlgItemMessageA(dialog, IdList, LB_SETCURSEL, WPARAM(current), 0);
        // With no devices, Select is disabled and the label becomes NoScannerText, so the user can
        // only cancel.
        EnableWindow(GetDlgItem(dialog, IDOK), data->count > 0);
        if (data->count == 0) SetDlgItemTextA(dialog, IdLabel, ScannerIds::NoScannerText);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK ||
            (LOWORD(wParam) == IdList && HIWORD(wParam) == LBN_DBLCLK)) {
            const LRESULT sel = SendDlgItemMessageA(dialog, IdList, LB_GETCURSEL, 0, 0);
            // With no valid selection the dialog stays open.
            if (sel < 0 || sel >= data->count) return TRUE;
            data->chosen = int(sel);
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

// Carries the offered mode list and initial values in, and the confirmed mode and resolution out.
struct AcquireData {
    std::vector<std::string> modes;
    std::string mode;
    int resolution;
};

INT_PTR CALLBACK AcquireProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* data = reinterpret_cast<AcquireData*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG: {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        data = reinterpret_cast<AcquireData*>(lParam);
        int current = 0;
        for (size_t i = 0; i < data->modes.size(); ++i) {
            SendDlgItemMessageA(dialog, IdMode, CB_ADDSTRING, 0, LPARAM(data->modes[i].c_str()));
            // Preselects the remembered mode; if it is not in the list, the first row is used.
            if (data->modes[i] == data->mode) current = int(i);
        }
        SendDlgItemMessageA(dialog, IdMode, CB_SETCURSEL, WPARAM(current), 0);
        // The mode list is disabled when the device names no modes, and the mode then stays as
        // passed in.
        EnableWindow(GetDlgItem(dialog, IdMode), !data->modes.empty());
        SetDlgItemInt(dialog, IdResolution, UINT(data->resolution), FALSE);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            BOOL ok = FALSE;
            const UINT dpi = GetDlgItemInt(dialog, IdResolution, &ok, FALSE);
            // A non-number, or a resolution outside 1..9600, beeps and returns focus to the field,
            // keeping the dialog open.
            if (!ok || dpi < 1 || dpi > 9600) {
                MessageBeep(0);
                SetFocus(GetDlgItem(dialog, IdResolution));
                return TRUE;
            }
            data->resolution = int(dpi);
            const LRESULT sel = SendDlgItemMessageA(dialog, IdMode, CB_GETCURSEL, 0, 0);
            // The mode is only replaced by a valid row.
            if (sel >= 0 && size_t(sel) < data->modes.size()) data->mode = data->modes[size_t(sel)];
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

// Centred on the owner's window, as the program's own dialogs are.
constexpr DWORD DialogStyle =
    DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;

// Builds the template in memory on each call (sizes in dialog units). The modal result is IDOK,
// IDCANCEL, or -1 when the dialog cannot be made.
INT_PTR RunChooser(HWND owner, ChooserData& data) {
    const sdrc::Bytes t = sdrc::dialog(
        DialogStyle, 0, 0, 0, 240, 120, nullptr, ScannerIds::ChooserCaption, 8, "MS Shell Dlg",
        {{SS_LEFT | WS_CHILD | WS_VISIBLE, 0, 6, 6, 228, 9, IdLabel, "STATIC", ScannerIds::ScannersLabel},
         {LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_CHILD | WS_VISIBLE, 0, 6, 16, 228,
          78, IdList, "LISTBOX", ""},
         {BS_DEFPUSHBUTTON | WS_TABSTOP | WS_CHILD | WS_VISIBLE, 0, 128, 100, 50, 14, IDOK, "BUTTON",
          "Select"},
         {BS_PUSHBUTTON | WS_TABSTOP | WS_CHILD | WS_VISIBLE, 0, 184, 100, 50, 14, IDCANCEL,
          "BUTTON", "Cancel"}});
    // &data arrives as WM_INITDIALOG's lParam; it must outlive the modal loop, which it does as
    // the caller's object.
    return DialogBoxIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(t.data()), owner,
                                   ChooserProc, LPARAM(&data));
}

INT_PTR RunAcquire(HWND owner, AcquireData& data) {
    const sdrc::Bytes t = sdrc::dialog(
        DialogStyle, 0, 0, 0, 200, 74, nullptr, ScannerIds::AcquireCaption, 8, "MS Shell Dlg",
        {{SS_LEFT | WS_CHILD | WS_VISIBLE, 0, 6, 8, 70, 9, 0xFFFF, "STATIC", "&Mode:"},
         {CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_CHILD | WS_VISIBLE, 0, 80, 6, 110, 80,
          IdMode, "COMBOBOX", ""},
         {SS_LEFT | WS_CHILD | WS_VISIBLE, 0, 6, 28, 70, 9, 0xFFFF, "STATIC", "&Resolution (dpi):"},
         {ES_AUTOHSCROLL | ES_NUMBER | WS_BORDER | WS_TABSTOP | WS_CHILD | WS_VISIBLE, 0, 80, 26,
          50, 12, IdResolution, "EDIT", ""},
         {BS_DEFPUSHBUTTON | WS_TABSTOP | WS_CHILD | WS_VISIBLE, 0, 84, 54, 50, 14, IDOK, "BUTTON",
          "Scan"},
         {BS_PUSHBUTTON | WS_TABSTOP | WS_CHILD | WS_VISIBLE, 0, 140, 54, 50, 14, IDCANCEL,
          "BUTTON", "Cancel"}});
    return DialogBoxIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(t.data()), owner,
                                   AcquireProc, LPARAM(&data));
}

// ---- the scan

class DeviceSource : public ScanSource {
public:
    // Adapts an open handle to ScanSource. It never closes the handle; EzAcquireNative closes it
    // after Read.
    explicit DeviceSource(SANE_Handle h) : h(h) {}
    SANE_Status Start() override { return sane_start(h); }
    SANE_Status GetParameters(SANE_Parameters& p) override { return sane_get_parameters(h, &p); }
    SANE_Status Read(SANE_Byte* data, SANE_Int maxLength, SANE_Int* length) override {
        return sane_read(h, data, maxLength, length);
    }
    void Cancel() override { sane_cancel(h); }

private:
    SANE_Handle h;
};

// The kept device, else the first one found; empty when there is none.
std::string DeviceToOpen() {
    // A kept device is used without checking it still exists; only when none is kept does a search
    // run. The first device SANE lists is taken.
    Session& s = State();
    if (!s.device.empty()) return s.device;
    const SANE_Device** list = FindDevices();
    if (list == nullptr || list[0] == nullptr) return {};
    return list[0]->name;
}

} // namespace

extern "C" {

// The chooser shows even with no devices, where its label says so; the call then returns 0 because
// nothing can be chosen. The count is capped at 1000.
int EzSelectImageSource(HWND owner) {
    State().calls += "38,";
    if (!EnsureInit()) return 0;
    const SANE_Device** list = FindDevices();
    int count = 0;
    while (list != nullptr && list[count] != nullptr && count < 1000)
        ++count;
    ChooserData data{list, count};
    if (RunChooser(owner, data) != IDOK || data.chosen < 0) return 0;
    // Copies the name out of SANE's list, which a later search or sane_exit invalidates.
    State().device = list[data.chosen]->name;
    return 1;
}

void EzSetHideUI(int hide) {
    State().calls += "44,";
    State().hideUI = hide != 0;
}

int EzIsAvailable() {
    State().calls += "35,";
    return EnsureInit() ? 1 : 0;
}

// The pixel-type argument is ignored. Order: init, pick device, open, presets (mode first),
// optional dialog, read, close.
HGLOBAL EzAcquireNative(HWND owner, int) {
    State().calls += "2,";
    if (!EnsureInit()) return nullptr;
    const std::string name = DeviceToOpen();
    if (name.empty()) {
        // Nothing to scan with: said, where a cancelled or failed scan says nothing.
        MessageBoxA(owner, ScannerIds::NoScannerText, ScannerIds::AcquireCaption,
                    MB_OK | MB_ICONINFORMATION);
        return nullptr;
    }
    SANE_Handle h = nullptr;
    // An open failure returns null without a message, unlike the no-device case.
    if (sane_open(name.c_str(), &h) != SANE_STATUS_GOOD || h == nullptr) return nullptr;
    Session& s = State();
    // The device that opened becomes the kept one, so later scans skip the search.
    s.device = name;
    // Mode first: other options may depend on it.
    for (const auto& [option, value] : s.presets)
        if (option == SANE_NAME_SCAN_MODE) SetOption(h, option, value);
    for (const auto& [option, value] : s.presets)
        if (option != SANE_NAME_SCAN_MODE) SetOption(h, option, value);
    if (!s.hideUI) {
        AcquireData data{ModesOf(h), CurrentText(h, SANE_NAME_SCAN_MODE),
                         CurrentNumber(h, SANE_NAME_SCAN_RESOLUTION)};
        // Precedence is the last dialog choice, then the device's current value, then 150. For
        // example, a first scan on a device reporting 0 offers 150; after the user confirms 300,
        // the next scan offers 300.
        if (!s.mode.empty()) data.mode = s.mode;
        if (s.resolution > 0) data.resolution = s.resolution;
        if (data.resolution <= 0) data.resolution = 150;
        if (RunAcquire(owner, data) != IDOK) {
            // A cancelled dialog closes the handle, and no scan starts.
            sane_close(h);
            return nullptr;
        }
        s.mode = data.mode;
        s.resolution = data.resolution;
        // The mode goes first, then the presets, then the resolution, so the dialog's resolution
        // wins over a preset one.
        if (!data.mode.empty()) SetOption(h, SANE_NAME_SCAN_MODE, data.mode);
        // Options the mode makes active again.
        for (const auto& [option, value] : s.presets)
            if (option != SANE_NAME_SCAN_MODE) SetOption(h, option, value);
        SetOption(h, SANE_NAME_SCAN_RESOLUTION, std::to_string(data.resolution));
    }
    DeviceSource source(h);
    ScanReader reader;
    // The resolution is read back from the device, so the header carries the value it accepted
    // rather than the one typed.
    HGLOBAL picture = reader.Read(source, CurrentNumber(h, SANE_NAME_SCAN_RESOLUTION));
    // Read has already cancelled the source, whether or not it succeeded.
    sane_close(h);
    return picture;
}

void EzUnloadSourceManager() {
    Session& s = State();
    s.calls += "46,";
    // sane_exit only follows a successful init. The kept device stays, and the next entry will
    // init again.
    if (s.initialised) sane_exit();
    s.initialised = false;
}

__attribute__((visibility("default"))) void SdScannerSetOption(const char* name, const char* value) {
    Session& s = State();
    // A null name resets the session between tests, also emptying the call record; a null value is
    // stored as empty text.
    if (name == nullptr) {
        s.presets.clear();
        s.device.clear();
        s.mode.clear();
        s.resolution = 0;
        s.hideUI = FALSE;
        s.calls.clear();
        return;
    }
    s.presets.emplace_back(name, value != nullptr ? value : "");
}

__attribute__((visibility("default"))) const char* SdScannerCalls() {
    // The pointer is valid until the record next changes, which any entry call does.
    return State().calls.c_str();
}

__attribute__((visibility("default"))) void SdScannerSetSearchHook(void (*hook)()) {
    State().searchHook = hook;
}

// Lookup table of ordinal and function, ended by the {0, nullptr} entry. Each function is cast
// through void(*)() to the common FARPROC type.
__attribute__((visibility("default"))) extern const SdOrdinalEntry SdOrdinalTable[];
const SdOrdinalEntry SdOrdinalTable[] = {
    {ScannerIds::SelectSource, reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&EzSelectImageSource))},
    {ScannerIds::Acquire, reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&EzAcquireNative))},
    {ScannerIds::IsAvailable, reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&EzIsAvailable))},
    {ScannerIds::SetHideUI, reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&EzSetHideUI))},
    {ScannerIds::Unload, reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&EzUnloadSourceManager))},
    {0, nullptr},
};

} // extern "C"
