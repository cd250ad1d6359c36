#pragma once
// The cut page's two dialogs: the spool job's header texts and folder, and the length and
// count a device operation asks for.

#include <mfc/CDialog.h>
#include <mfc/CString.h>

class CUnit;
class Plotter;

namespace plotsheet {

class CSpoolJobDialog : public CDialog {
public:
    explicit CSpoolJobDialog(Plotter& plotter, CWnd* parent = nullptr);
    // From the plotter's spool texts on show; back into them on OK.
    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnBrowse();
    DECLARE_MESSAGE_MAP()

    Plotter& plotter_;
    CString name_, media_, colour_, folder_;
};

class CJobParamDialog : public CDialog {
public:
    // The length is shown and typed in the unit.
    explicit CJobParamDialog(const CUnit& unit, CWnd* parent = nullptr);

    float length = 0; // mm
    UINT count = 40;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    const CUnit& unit_;
};

} // namespace plotsheet
