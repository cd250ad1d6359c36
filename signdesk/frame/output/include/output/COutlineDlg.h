#pragma once
// The Outline command's options (template 239): distance, count and six switches, kept by the
// caller for the program run, with a sample of the outline drawn in control 2770.
#include <mfc/CDialog.h>

#include "output/OutlineOptions.h"

class COutlineDlg : public CDialog {
public:
    enum { IDD = 239 };
    // The name of the unit the distance is typed in, beside the field.
    enum { UnitLabel = 2666 };
    // Shows the kept options; OK stores the edited ones back into them.
    explicit COutlineDlg(OutlineOptions& kept, CWnd* parent = nullptr);
    OutlineOptions values;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
    DECLARE_MESSAGE_MAP()

private:
    void Enable();
    OutlineOptions& kept;
};
