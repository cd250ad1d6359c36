#pragma once
// The cut page of the output sheet: picks the cutter, keeps its settings, places or measures
// the three registration points and cuts the contours of the printed copies.
#include <mfc/CControls.h>
#include <pathkit/AbortHandler.h>
#include <pathkit/Point.h>
#include <pathkit/TMatrix.h>
#include <plot/CutPageSettings.h>
#include <plot/CutSession.h>

#include "output/CPreviewPage.h"
#include "output/SheetLie.h"

class CCutPage : public CPreviewPage {
public:
    enum { IDD = 1513 };
    explicit CCutPage(CPrintEngine& engine);

    bool IsLayoutEditable() override { return false; }

    void LoadPlotterSettings();
    void SavePlotterSettings();
    // Binds the current plotter; false, told, when its driver gives no cutter.
    bool AttachCurrentPlotter();
    // Puts the points where the print has its marks; there they follow the layout.
    void SetDefaultPoints();
    bool PointsPlaced() const;
    // The job name: the document's file name less its last extension, the untitled name
    // when there is none.
    CString JobName() const;

    // Picks the sheet of copies to cut (0 the first, limited to the sheets there are); another
    // sheet lies on the cutter anew, so its marks must be measured or accepted again.
    void SelectSheet(int index);

    // The buttons' actions.
    void Cut();
    void Calibrate();
    void MoveHome();
    void DeleteDevice();
    // Cutter Setup for the current plotter; a copy it saves under a new name becomes the
    // current plotter.
    void SetupPlotter();
    // Says in words and the picture where the sheet lies for Accept, in the current cutter's
    // own axes, which its driver gives.
    void ShowSheetLie();

    CComboBox plotters;
    int plotMode = 0;
    int editPoints = 0;
    CString currentPlotter;
    floatPoint points[3];
    // Print-layout millimetres onto the plot library's: measured, or DefaultCalibration when
    // the marks are accepted unmeasured.
    floatTMatrix calibration;
    int pickedPoint = -1;
    int useSpooler = 0;
    int optimization = 1;
    float overcutting = 0;
    // The page's cut job: its plotter, overcut and optimisation, for the sheet's life.
    CutSession session;

protected:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnPreviewMouse() override;
    void PaintPreview(CDC* dc, const RECT& rect) override;
    void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
    DECLARE_MESSAGE_MAP()

private:
    // Escape during the cut asks whether to stop; paint keeps windows drawn; every other
    // message waits in the queue.
    class AbortPoll : public AbortHandler {
    public:
        explicit AbortPoll(Plotter& plotter) : plotter_(plotter) {}
        void CheckAbort() override;
        bool userAborted = false;

    private:
        Plotter& plotter_;
    };
    void UpdateControls();
    // Whether the preview shows point i: not Mark 1's place where only Marks 2 and 3 are
    // printed and asked for.
    bool PointShown(int i) const;
    // The combo filled with the sections of Devices.ini in file order, the current plotter
    // chosen (the first section when there is none).
    void FillPlotters();
    // The sheet field, its spin range and the number of sheets.
    void ShowSheet();
    void ShowBusy(bool on);
    // Moves the head to the device origin and makes that the head.
    void MoveToOrigin();
    void SnapPoint(floatPoint& p);
    // The calibration in use was measured against the points as they are: the dialog shows
    // its marks again.
    bool MeasuredMarksInUse() const;
    // The refusal of a value in the settings file that is not a finite number or lies
    // outside the range the page accepts, naming the key, the value and the file; empty when
    // there is none. The page stands in its default for such a value and never writes it
    // back, so the user's file keeps what it held until the page's own value replaces it.
    CString SettingRefusal() const;
    CString devicesPath;
    // Plot.ini [Plotter], with the texts of refused values.
    CutPageSettings stored_{CutPageSettings::ProgramPageSection};
    CString settingsFile_;
    CString jobName_;
    AbortPoll abortPoll_{session.plotter};
    bool showingSheet_ = false;
    // Where the sheet lies for Accept on the current cutter's media, and the cutter's axes (mm
    // onto the plot library's) when its driver loaded.
    SheetLie lie_;
    CutterMedia media_;
    floatTMatrix cutterAxes_;
    bool cutterAxesKnown_ = false;
    // How the calibration in use was made, which the page says while it holds.
    enum class CalibrationMade { None, Measured, Accepted };
    CalibrationMade calibrationMade_ = CalibrationMade::None;
    // The points lie where the print has its marks, neither measured nor placed by hand: they
    // move with the layout.
    bool pointsAtDefaults_ = false;
    // The marks of the measured calibration (the plot library's mm), the points they were
    // measured against and whether the device found them.
    floatPoint measuredMarks_[3];
    floatPoint measuredAgainst_[3];
    bool measuredFound_ = false;
};
