#pragma once
// Asks for one character by its code (274): the hexadecimal code and the character itself,
// each following the other as the user types. The caller sets the prompt and reads the code
// after OK.

#include <cstdint>

#include <mfc/CDialog.h>
#include <mfc/CString.h>
#include <support/CFilterEdit.h>

class CCharCodeDlg : public CDialog {
public:
    explicit CCharCodeDlg(CWnd* parent = nullptr);

    CString prompt;
    // Hexadecimal, at most four digits.
    CString code;
    // The code as a number (0 when the field is empty or zero).
    std::uint16_t Code() const;

    // The characters a code stands for: one byte when its high byte is 0; on a double-byte
    // system, the two bytes of a code whose high byte is a first byte; otherwise nothing.
    static CString CharacterOf(std::uint16_t code);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCodeEdited();
    void OnCharacterEdited();
    DECLARE_MESSAGE_MAP()

private:
    CFilterEdit codeEdit;
    // The edit being written back, so that its change does not rewrite the other one.
    int writing = 0;
};
