/*
 * Base of the setup sheet's pages, binding dialog controls to the fields of a shared SetupValues
 * through the page's bindings_. OnInitDialog fills the lists, hides controls whose key the driver
 * lacks, then lets the base class show the values with loading_ set, so that filling the controls
 * does not count as an edit. OnCommand marks the page modified for user edits and passes every
 * command to ControlChanged. DoDataExchange moves each bound field to or from its control and
 * validates it. Only the sheet's first page saves, in OnApply.
 */
#include "driverframe/CSetupPage.h"

#include <climits>
#include <cmath>
#include <string>
#include <strings.h>

#include <mfc/CDataExchange.h>
#include <mfc/CWinApp.h>
#include <mfc/FrameworkStrings.h>
#include <settings/NumberFields.h>
#include <win32/controls.h>
#include <win32/user.h>

#include "driverframe/CSetupSheet.h"
#include "driverframe/CommandTemplate.h"
#include "driverframe/DriverStrings.h"
#include "driverframe/SetupStrings.h"

IMPLEMENT_DYNAMIC(CSetupPage, CPropertyPage)

namespace {

// Whether the template's command stays within the limit with every number at its widest.
bool FitsAtWidest(const std::string& stored, const std::string& dollarText) {
    CommandTemplate command(stored);
    command.Convert(!dollarText.empty());
    // The widest number a 32-bit coordinate gives.
    long numbers[128];
    for (long& n : numbers)
        n = -2147483648L;
    // One byte beyond the limit for the terminating zero.
    char out[CommandTemplate::MaxCommandLength + 1];
    return command.Format(out, numbers, int(std::size(numbers)), dollarText.c_str());
}

} // namespace

// The help ids of the setup pages lie apart from the program's dialogs: 0x5000 + template.
CSetupPage::CSetupPage(UINT templateId, SetupValues& values)
    : CPropertyPage(templateId), values_(values) {
    // For example, template 203 gets help id 0x50CB.
    m_nIDHelp = 0x5000 + templateId;
}

BOOL CSetupPage::OnInitDialog() {
    FillLists();
    for (const Binding& b : bindings_)
        if (!values_.Has(b.key))
            if (CWnd* control = GetDlgItem(b.control)) {
                // A field the driver does not take goes with its label, the text before it.
                HWND label = ::GetWindow(control->m_hWnd, GW_HWNDPREV);
                char kind[16] = {};
                // Only a Static without an id of its own (0xFFFF or -1) is taken for the label, so
                // a neighbouring control that has an id stays visible.
                if (label != nullptr && ::GetClassNameA(label, kind, sizeof kind) > 0 &&
                    strcasecmp(kind, "Static") == 0 &&
                    (::GetDlgCtrlID(label) == 0xFFFF || ::GetDlgCtrlID(label) == -1))
                    ::ShowWindow(label, SW_HIDE);
                control->ShowWindow(SW_HIDE);
            }
    // The base class shows the values here, which sends EN_CHANGE and similar notifications;
    // loading_ keeps OnCommand from calling SetModified for them.
    loading_ = true;
    BOOL result = CPropertyPage::OnInitDialog();
    loading_ = false;
    // Runs after the values are shown, since enabling may depend on them.
    UpdateEnabling();
    MakeTips();
    return result;
}

void CSetupPage::MakeTips() {
    // Without tips there is nothing to make, and a window already made keeps a second call from
    // adding every tool again.
    if (tips_.empty() || tipWindow_ != nullptr) return;
    tipWindow_ = ::CreateWindowExA(0, TOOLTIPS_CLASSA, "", WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                                   m_hWnd, nullptr, nullptr, nullptr);
    if (tipWindow_ == nullptr) return;
    for (const auto& [id, text] : tips_) {
        HWND control = ::GetDlgItem(m_hWnd, id);
        if (control == nullptr) continue;
        CString words;
        words.LoadString(text);
        // The box and the windows in it (a drop-down list's field) each show the tip.
        std::vector<HWND> shown{control};
        for (HWND child = ::GetWindow(control, GW_CHILD); child != nullptr;
             child = ::GetWindow(child, GW_HWNDNEXT))
            shown.push_back(child);
        for (HWND window : shown) {
            TOOLINFOA info{};
            info.cbSize = sizeof info;
            info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
            info.hwnd = m_hWnd;
            // With TTF_IDISHWND the id is the window handle itself, and TTF_SUBCLASS lets the tip
            // window watch that window's mouse messages.
            info.uId = reinterpret_cast<UINT_PTR>(window);
            info.lpszText = const_cast<LPSTR>(static_cast<LPCSTR>(words));
            ::SendMessageA(tipWindow_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
        }
    }
}

// The same guard as at initialisation: showing the page again refills the controls.
BOOL CSetupPage::OnSetActive() {
    loading_ = true;
    BOOL result = CPropertyPage::OnSetActive();
    loading_ = false;
    UpdateEnabling();
    return result;
}

BOOL CSetupPage::OnApply() {
    // Every page's data was taken when it was left or the sheet closed; the first page, which
    // every sheet has, writes it.
    CSetupSheet* sheet = DYNAMIC_DOWNCAST(CSetupSheet, GetSheet());
    // Any other page, or a page outside a CSetupSheet, answers success without saving, so one
    // Apply saves once.
    if (!sheet || sheet->GetPage(0) != this) return TRUE;
    return sheet->Save();
}

void CSetupPage::Enable(int control, bool enable) {
    if (CWnd* wnd = GetDlgItem(control)) wnd->EnableWindow(enable ? TRUE : FALSE);
}

bool CSetupPage::Checked(int control) const {
    return IsDlgButtonChecked(control) == BST_CHECKED;
}

BOOL CSetupPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int code = HIWORD(DWORD(wParam));
    // An edit by the user makes Apply available.
    if (!loading_ && (code == EN_CHANGE || code == BN_CLICKED || code == CBN_SELCHANGE ||
                      code == CBN_EDITCHANGE))
        SetModified(TRUE);
    // Called for every command, including those sent while loading_ is set.
    ControlChanged(LOWORD(DWORD(wParam)), code);
    return CPropertyPage::OnCommand(wParam, lParam);
}

void CSetupPage::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    for (const Binding& b : bindings_) {
        SetupValues::Field* f = values_.Find(b.key);
        if (!f) continue;
        CWnd* control = GetDlgItem(b.control);
        // Taken before the exchange; only the Index binding uses it, to decide whether a missing
        // choice is an error.
        const bool enabled = control && control->IsWindowEnabled();
        switch (b.bind) {
        case Bind::Text:
        case Bind::Template:
            DDX_Text(pDX, b.control, f->text);
            if (b.maxChars > 0) DDV_MaxChars(pDX, f->text, b.maxChars);
            // A page's own templateFits_ replaces FitsAtWidest; dollarText_ gives the text for
            // "$", and an empty text means "$" is not converted.
            if (b.bind == Bind::Template && pDX->m_bSaveAndValidate &&
                !(templateFits_ ? templateFits_(static_cast<const char*>(f->text))
                                : FitsAtWidest(static_cast<const char*>(f->text),
                                               dollarText_ ? dollarText_() : std::string()))) {
                CString prompt;
                AfxFormatString1(prompt, IDS_SETUP_TEMPLATE_TOO_LONG, f->key.c_str());
                AfxMessageBox(prompt, MB_OK | MB_ICONEXCLAMATION);
                // Fail ends the exchange, so the page stays open on the template that is too long.
                pDX->Fail();
            }
            break;
        case Bind::Combo:
            if (pDX->m_bSaveAndValidate) {
                DDX_CBString(pDX, b.control, f->text);
            } else if (control) {
                // The text exactly as stored: "LPT1" must not become the item "LPT1:".
                int exact = int(control->SendMessage(CB_FINDSTRINGEXACT, WPARAM(-1),
                                                     LPARAM(static_cast<const char*>(f->text))));
                // When no item matches exactly, the index is -1 and the selection is cleared; the
                // stored text is then set either way.
                control->SendMessage(CB_SETCURSEL, WPARAM(exact), 0);
                control->SetWindowText(f->text);
            }
            if (b.maxChars > 0) DDV_MaxChars(pDX, f->text, b.maxChars);
            break;
        case Bind::Int:
            DDX_Text(pDX, b.control, f->number);
            DDV_MinMaxInt(pDX, f->number, int(b.min), int(b.max));
            break;
        case Bind::Float: {
            DDX_Float(pDX, b.control, f->real);
            // The limit can only lower the bound: with max 1000 and a limit of 600, 600 is
            // checked.
            double max = b.limit ? std::min(b.max, b.limit()) : b.max;
            DDV_Float(pDX, f->real, float(b.min), float(max));
            break;
        }
        case Bind::Length: {
            // Without an owner the unit is the millimetre.
            static const LengthUnit millimetres{[](double mm) { return mm; },
                                                [](double v) { return v; }};
            const LengthUnit& unit = lengthUnit_ ? *lengthUnit_ : millimetres;
            DDX_Length(pDX, b.control, f->real, unit);
            double max = b.limit ? std::min(b.max, b.limit()) : b.max;
            DDV_Length(pDX, f->real, float(b.min), float(max), unit);
            break;
        }
        case Bind::Check:
            DDX_Check(pDX, b.control, f->number);
            break;
        case Bind::Index: {
            // An index outside the list shows no choice and stays as stored until chosen.
            int index = f->number;
            DDX_CBIndex(pDX, b.control, index);
            // The index is -1 when nothing is chosen. A disabled control then keeps the stored
            // number without a prompt; an enabled one asks for a choice.
            if (pDX->m_bSaveAndValidate) {
                if (index >= 0)
                    f->number = index;
                else if (enabled) {
                    AfxMessageBox(IDS_SETUP_CHOOSE_VALUE, MB_OK | MB_ICONEXCLAMATION);
                    pDX->PrepareCtrl(b.control);
                    pDX->Fail();
                }
            }
            break;
        }
        case Bind::Radio: {
            // A non-zero number checks the first button: a stored 5 shows button 0 and is saved
            // back as 1, and button 1 saves 0. When no button is checked, choice is -1 and the
            // number stays as stored.
            int choice = f->number != 0 ? 0 : 1;
            DDX_Radio(pDX, b.control, choice);
            if (pDX->m_bSaveAndValidate && choice >= 0) f->number = choice == 0 ? 1 : 0;
            break;
        }
        }
    }
}
