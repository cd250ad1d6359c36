#pragma once
// The text tool's small dialogs: how a line is fitted to a length, and how it is laid on an
// arc.

#include <mfc/CDialog.h>

class CTextObj;

// Dialog 267: the fitting mode (radio group 2640..2643, the modes of FitToLength; -1 none).
class CAdjustTextDlg : public CDialog {
public:
    CAdjustTextDlg();
    int mode = -1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// The adjust dialog on `mode`: TRUE with the choice in mode on OK (a mode 0..3).
int RunAdjustDialog(int& mode);

// Dialog 269: the circle (centre, radius), the arc angle the line spans, the start angle, the
// fitting mode (radios 2640..2643 the modes of FitToLength, -1 none), mirrored, and the side
// (list index: inside, on, outside). While keep-length is set the radius follows the arc
// angle so that the arc is as long as the line.
class CArcTextDlg : public CDialog {
public:
    CArcTextDlg();

    float centreX = 0, centreY = 0, radius = 0, arcAngle = 0, startAngle = 0;
    int fitMode = -1;
    int mirrored = 0;
    int side = 1;
    // The line's length (mm), from which the radius follows; 0: none.
    float lineLength = 0;
    static inline int KeepLength = 1;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnArcAngleChanged();
    void OnKeepLength();
    DECLARE_MESSAGE_MAP()
};
