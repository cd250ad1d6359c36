#pragma once
// The cut job's settings before a spooled cut (template 1544): job name, media, colour and
// spool folder, exchanged with the cut job's plotter directly.
#include <mfc/CDialog.h>

class Plotter;

class COutputSettingsDlg : public CDialog {
public:
    enum { IDD = 1544 };
    explicit COutputSettingsDlg(Plotter& plotter, CWnd* parent = nullptr);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnBrowse();

private:
    Plotter& plotter_;
};
