/*
 * Converts between a character code typed as up to four hex digits and the character it stands
 * for, keeping the two edits in step as either is typed. Each edit handler writes the other field,
 * and writing names the field being written so that the EN_CHANGE this raises is ignored. OK
 * refuses a zero code and, on a double-byte system, a code above 0xFF whose high byte is not a
 * lead byte.
 */
#include "texttool/CCharCodeDlg.h"

#include <cstdlib>

#include <mfc/CDataExchange.h>
#include <mfc/CWinApp.h>
#include <text/CharCodes.h>
#include <win32/controls.h>
#include <win32/nls.h>
#include <win32/user.h>

#include "texttool/TextToolIds.h"

BEGIN_MESSAGE_MAP(CCharCodeDlg, CDialog)
ON_CONTROL(EN_CHANGE, IDC_CHAR_CODE_HEX, OnCodeEdited)
ON_CONTROL(EN_CHANGE, IDC_CHAR_CODE_CHAR, OnCharacterEdited)
END_MESSAGE_MAP()

namespace {

bool DoubleByteSystem() {
    return ::GetSystemMetrics(SM_DBCSENABLED) != 0;
}

std::uint16_t ParseHex(const CString& text) {
    const unsigned long value = std::strtoul(text, nullptr, 16);
    // A value above 0xFFFF gives 0, and so does empty or non-hex text; OK refuses 0 with a beep.
    return value > 0xFFFF ? 0 : std::uint16_t(value);
}

} // namespace

CCharCodeDlg::CCharCodeDlg(CWnd* parent) : CDialog(IDD_CHAR_CODE, parent) {}

std::uint16_t CCharCodeDlg::Code() const {
    return ParseHex(code);
}

CString CCharCodeDlg::CharacterOf(std::uint16_t value) {
    CString out;
    const BYTE high = BYTE(value >> 8);
    if (value == 0) return out;
    // A code under 0x100 is one byte, so 0x41 gives "A". A higher code becomes its lead and trail
    // byte only on a double-byte system with a lead high byte; otherwise the character is empty.
    if (high == 0) {
        out += char(value);
    } else if (DoubleByteSystem() && ::IsDBCSLeadByte(high)) {
        out += char(high);
        out += char(value & 0xFF);
    }
    return out;
}

BOOL CCharCodeDlg::OnInitDialog() {
    codeEdit.SubclassDlgItem(IDC_CHAR_CODE_HEX, this);
    codeEdit.allowedChars = "0123456789abcdefABCDEF";
    codeEdit.LimitText(4);
    // The DDX inside CDialog::OnInitDialog writes code into the hex edit, and writing keeps that
    // from triggering OnCodeEdited. OnCodeEdited is then called once afterwards to fill the
    // character field.
    writing = IDC_CHAR_CODE_HEX;
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_CHAR_CODE_PROMPT, prompt);
    writing = 0;
    OnCodeEdited();
    return TRUE;
}

void CCharCodeDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_CHAR_CODE_HEX, code);
}

void CCharCodeDlg::OnCodeEdited() {
    if (writing != 0) return;
    CString typed;
    GetDlgItemText(IDC_CHAR_CODE_HEX, typed);
    writing = IDC_CHAR_CODE_CHAR;
    SetDlgItemText(IDC_CHAR_CODE_CHAR, CharacterOf(ParseHex(typed)));
    writing = 0;
}

void CCharCodeDlg::OnCharacterEdited() {
    if (writing != 0) return;
    CString typed;
    GetDlgItemText(IDC_CHAR_CODE_CHAR, typed);
    int pos = 0;
    const std::uint16_t first = GetNextCharCode(typed, pos);
    CString hex;
    // The first character's code in four upper-case hex digits, so "A" gives "0041"; an empty
    // character field empties the code field.
    if (first != 0) hex.Format("%4.4X", unsigned(first));
    writing = IDC_CHAR_CODE_HEX;
    SetDlgItemText(IDC_CHAR_CODE_HEX, hex);
    writing = 0;
}

void CCharCodeDlg::OnOK() {
    if (!UpdateData(TRUE)) return;
    const std::uint16_t value = Code();
    if (value == 0) {
        ::MessageBeep(0);
        return;
    }
    const BYTE high = BYTE(value >> 8);
    if (high != 0 && DoubleByteSystem() && !::IsDBCSLeadByte(high)) {
        CString text;
        if (!text.LoadString(IDS_CHAR_CODE_NO_LEAD_BYTE))
            text = "The code is not that of a double-byte character.";
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    EndDialog(IDOK);
}
