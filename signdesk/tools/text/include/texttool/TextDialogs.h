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
// fitting mode (radios 2640..2643 the modes of FitToLength, -1 none), mirrored (the text runs
// clockwise over the circle), and the side (list index: inside, on, outside). While keep-length
// is set the radius follows the arc angle so that the arc is as long as the line, and the
// radius and the fitting mode are not offered. The sample (2770) shows the circle and the arc
// the text will take; Remember (2700) keeps the radius and the centre for the program's run,
// Recall (2701) puts them back.
class CArcTextDlg : public CDialog {
public:
    CArcTextDlg();

    float centreX = 0, centreY = 0, radius = 0, arcAngle = 0, startAngle = 0;
    int fitMode = -1;
    int mirrored = 1;
    int side = 0;
    // The line's length (mm), from which the radius follows; 0: none.
    float lineLength = 0;
    // The text laid on the arc: its first line's alignment places the sample's arc.
    CTextObj* textObject = nullptr;
    int keepLength = 1;
    // The remembered arc (radius 0: nothing remembered yet), which the caller keeps between
    // dialogs.
    float rememberedRadius = 0, rememberedX = 0, rememberedY = 0;

    // The sample's arc in degrees (counter-clockwise from the right, as seen), from its
    // smaller end over `sweep` degrees, and its distance from the circle in pixels.
    void SampleArc(double& from, double& sweep, int& offset) const;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnArcAngleChanged();
    void OnSampleChanged();
    void OnPlacementChanged();
    void OnRemember();
    void OnRecall();
    void OnKeepLength();
    void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT item);
    void RefreshEnabling();
    void InvalidateSample();
    DECLARE_MESSAGE_MAP()
};
