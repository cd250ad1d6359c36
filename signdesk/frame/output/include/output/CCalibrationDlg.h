#pragma once
// Head positioning and calibration (template 429): the user jogs the cutter's head (or its
// laser pointer) onto the three printed registration marks and records each, or lets the
// device find them. OK takes the measurement only when it is usable.
#include <mfc/CDialog.h>
#include <mfc/CString.h>
#include <pathkit/AbortHandler.h>
#include <pathkit/Point.h>
#include <pathkit/TMatrix.h>

#include "output/PrintCut.h"
#include "output/SheetLie.h"

class Plotter;

class CCalibrationDlg : public CDialog {
public:
    enum { IDD = 429 };
    CCalibrationDlg(Plotter& plotter, const floatPoint targets[3], CWnd* parent = nullptr);

    // Jogs by (dx, dy) steps as the buttons and arrow keys do.
    void Jog(LONG dx, LONG dy);
    // The measured marks in the plot library's frame (mm), where the calibration fits them.
    void MarksOnCutter(floatPoint marks[3]) const;
    // Marks measured before (as MarksOnCutter gave them), recorded as this dialog's own
    // readings: shown as it opens and taken by OK unless recorded anew. Set the frame
    // (manualEntry, deviceAxes) and the lie first.
    void TakeEarlierMarks(const floatPoint marks[3], bool found);
    // The device's own search found the marks.
    bool MarksFound() const { return marksFound_; }
    // The handedness OK asks of the marks: that of a face-up sheet in the frame the positions
    // are given in; any for marks the device found itself.
    Handedness ExpectedHandedness() const;
    // The frame the positions are given in, mapped onto the plot library's: the cutter's own
    // axes for typed positions, the plot library's for the head's.
    floatTMatrix FrameToPlot() const;
    // Records measured point i (0..2) at the shown position; Mark 1 not where none is printed.
    void Record(int i);
    // Only Marks 2 and 3 of the targets are printed: Mark 1 follows from them.
    bool TwoMarks() const;
    // The step a jog makes now (Ctrl and Shift read from the keyboard).
    int CurrentJogStep() const;

    floatPoint targets[3];
    floatPoint measured[3];
    double laserX = 0;
    double laserY = 0;
    int laserAllowed = 0;
    int useLaser = 0;
    float shownX = 0;
    float shownY = 0;
    LONG limitX = 1000000;
    LONG limitY = 1000000;
    DWORD lastMoveTime = 0;
    int busy = 0;
    // The device cannot move its head or tell where it stands (a file, a print queue): the
    // user types each mark's measured position into X and Y and records it; jogging and
    // reading the head are off. `device` names it in the dialog's note.
    bool manualEntry = false;
    CString device;
    // With manual entry: the map from the positions typed, in the cutter's own axes, into the
    // plot library's (DeviceFrameToPlot); the head's positions are the plot library's.
    floatTMatrix deviceAxes;
    // How the printed sheet lies for Accept, which the picture shows: its marks, which of them
    // are printed and their bars' width. Without a print, the lie of the targets.
    SheetLie lie;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnOK() override;
    void OnUp();
    void OnDown();
    void OnLeft();
    void OnRight();
    void OnRecord1();
    void OnRecord2();
    void OnRecord3();
    void OnAutoSearch();
    void OnReadHead();
    void OnReset();
    void OnLaser();
    // The picture of the sheet as it lies for Accept, its marks numbered, with the axes the
    // positions are given in.
    void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
    DECLARE_MESSAGE_MAP()

private:
    // Escape during a move asks whether to stop positioning.
    class EscapePoll : public AbortHandler {
    public:
        explicit EscapePoll(Plotter& p) : plotter(p) {}
        void CheckAbort() override;
        Plotter& plotter;
    };
    void RefreshShownPosition();
    void ShowRecorded(int i);
    void FocusCancel();
    // The text that says how X and Y run against the printed marks.
    CString AxesText() const;
    // With two marks printed: Mark 1 off, and the note's sentence that says so.
    CString TwoMarksNote();
    Plotter& plotter_;
    bool moveMade_ = false;
    // All three marks come from the device's own search.
    bool marksFound_ = false;
    bool recorded_[3] = {false, false, false};
    // The targets are the printed marks' registration points.
    bool TargetsArePrinted() const;
    // With Mark 1 not printed: where Marks 2 and 3 put it.
    void CompleteTwoMarks();
};
