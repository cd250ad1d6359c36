/*
 * Drives a cutter from the print engine's preview. It picks a cutter from the sections of
 * Devices.ini and keeps the cutting settings in the plot settings file through stored_. It lets
 * the user place three registration points on the preview and turns them into a calibration,
 * either measured on the cutter or accepted from the sheet's lie on the cutter's media.
 * SetupPlotter, Cut, MoveHome and Calibrate bind the chosen driver through AttachCurrentPlotter
 * and detach it on every path out; ShowSheetLie binds it briefly without an abort handler, only to
 * learn the media and axes. engine.calibrationValid, calibration and calibrationMade_ are shared
 * by Calibrate, Accept and UpdateControls, which enables Cut and Accept from them and states the
 * reason. Settings load in OnInitDialog and are saved on leaving the page, choosing a cutter and
 * before each cut.
 */
#include "output/CCutPage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <mfc/CDC.h>
#include <mfc/CDataExchange.h>
#include <mfc/CGdiObject.h>
#include <mfc/CStringArray.h>
#include <mfc/CWinApp.h>
#include <mfc/FrameworkIds.h>
#include <pathkit/Path.h>
#include <plot/PlotIni.h>
#include <plot/Plotter.h>
#include <plotterdriver/DeviceFile.h>
#include <settings/CIniFile.h>
#include <settings/PathNames.h>
#include <settings/ProgramFolders.h>
#include <support/BoxTransforms.h>
#include <support/MeasureFields.h>
#include <win32/controls.h>
#include <win32/icon.h>
#include <win32/user.h>

#include "output/CCalibrationDlg.h"
#include "output/COutputSettingsDlg.h"
#include "output/CPrintEngine.h"
#include "output/CTileLayout.h"
#include "output/OutputIds.h"
#include "output/PrintCut.h"
#include "output/SheetLie.h"
#include "output/ViewOutput.h"

namespace {
// Control ids of the page's template; OnInitDialog buddies IDC_SHEET_SPIN with the IDC_SHEET edit.
enum : int {
    IDC_OVERCUT = 2600,
    IDC_EDIT_POINTS = 2660,
    IDC_PLOT_MODE = 2661,
    IDC_OPTIMIZE = 2662,
    IDC_SPOOLER = 2663,
    IDC_SETUP = 2700,
    IDC_DELETE = 2701,
    IDC_DEFAULT_POINTS = 2703,
    IDC_CALIBRATE = 2704,
    IDC_ACCEPT = 2705,
    IDC_CUT = 2709,
    IDC_HOME = 2710,
    IDC_PLOTTERS = 2720,
    IDC_BUSY = 1251,
    IDC_CUT_REASON = 1252,
    IDC_SHEET = 2605,
    IDC_SHEET_COUNT = 2621,
    IDC_SHEET_SPIN = 2680,
    IDC_LIE_PICTURE = 1571,
    IDC_LIE_TEXT = 1572,
};
} // namespace

// Only WM_DRAWITEM is mapped here, for the owner-drawn sheet-lie picture; buttons and edits reach
// the page through the OnCommand override.
BEGIN_MESSAGE_MAP(CCutPage, CPreviewPage)
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CCutPage::CCutPage(CPrintEngine& e) : CPreviewPage(IDD, e) {
    // (-1,-1) marks a point as unplaced: PointsPlaced fails and PaintPreview skips it, so
    // Calibrate and Accept stay greyed until every point has a place.
    for (floatPoint& p : points)
        p = floatPoint(-1, -1);
}

// Given to the driver as its abort handler by AttachCurrentPlotter. A Yes to the question sets
// both the poll's flag and the plotter's, so the driver and Cut both see the stop.
void CCutPage::AbortPoll::CheckAbort() {
    MSG msg;
    // Escape and paint only: a click or a key meant for later stays queued.
    if (::PeekMessageA(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE) &&
        msg.wParam == VK_ESCAPE) {
        ::PeekMessageA(&msg, msg.hwnd, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE);
        ::MessageBeep(UINT(-1));
        // Any answer but No stops; userAborted lets Cut report a user stop rather than a failed
        // port.
        if (AfxMessageBox(IDS_OUT_STOP_CUTTING, MB_YESNO | MB_ICONQUESTION) != IDNO) {
            aborted = plotter_.aborted = 1;
            userAborted = true;
        }
    }
    // One pending paint is dispatched per poll, so the page still redraws while the driver holds
    // the thread.
    if (::PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) ::DispatchMessageA(&msg);
}

CString CCutPage::JobName() const {
    CString name = JobNameFromPath(engine.documentPath);
    // An unnamed document falls back to the framework's untitled string, and to a literal if that
    // string cannot be loaded.
    if (name.IsEmpty() && !name.LoadString(AFX_IDS_UNTITLED)) name = "Untitled";
    return name;
}

// Page fields feed DDX, and the session fields feed the driver. jobName_ is kept so that
// AttachCurrentPlotter can hand the same name to every job it binds.
void CCutPage::LoadPlotterSettings() {
    settingsFile_ = GetPlotIni();
    stored_.Read();
    currentPlotter = stored_.currentPlotter;
    overcutting = stored_.overCut;
    optimization = stored_.optimization;
    plotMode = stored_.plotMode;
    useSpooler = stored_.useSpooler;
    session.plotter.spoolDirectory = stored_.spoolDirectory;
    session.plotter.media = stored_.media;
    session.plotter.color = stored_.color;
    session.overCut = overcutting;
    session.optimization = optimization;
    session.plotter.useSpooler = useSpooler;
    jobName_ = JobName();
    session.plotter.jobName = jobName_;
}

// The session gets overcut, optimization and spooler again, so a cut started right after
// validation uses the values just taken from the page.
void CCutPage::SavePlotterSettings() {
    stored_.currentPlotter = currentPlotter;
    stored_.overCut = overcutting;
    stored_.optimization = optimization;
    stored_.plotMode = plotMode;
    stored_.useSpooler = useSpooler;
    stored_.spoolDirectory = session.plotter.spoolDirectory;
    stored_.media = session.plotter.media;
    stored_.color = session.plotter.color;
    stored_.Write();
    session.overCut = overcutting;
    session.optimization = optimization;
    session.plotter.useSpooler = useSpooler;
}

// Every section name of Devices.ini is a cutter. The ini object is scoped so the file is closed
// before the list is filled.
void CCutPage::FillPlotters() {
    plotters.ResetContent();
    CStringArray names;
    {
        CIniFile ini(devicesPath);
        ini.GetSectionNames(names);
    }
    for (int i = 0; i < names.GetSize(); ++i)
        plotters.AddString(names[i]);
    // With nothing chosen the first cutter becomes current and is stored at once.
    if (currentPlotter.IsEmpty() && names.GetSize() > 0) {
        currentPlotter = names[0];
        SavePlotterSettings();
    }
    // A stored name missing from the file gives -1, and SetCurSel then leaves the list without a
    // selection.
    int at = plotters.FindStringExact(-1, currentPlotter);
    plotters.SetCurSel(at);
}

// A failed bind has already told the user why, so there is nothing left to do.
void CCutPage::SetupPlotter() {
    if (!AttachCurrentPlotter()) return;
    session.plotter.Setup(this);
    const CString savedAs = session.plotter.SetupSavedAs();
    session.plotter.Detach();
    // With no new name the same cutter stays current; its lie is read again because its setup may
    // have changed the media.
    if (savedAs.IsEmpty()) {
        ShowSheetLie();
        return;
    }
    // A copy saved under a new name is the cutter the user set up: it cuts from now on.
    currentPlotter = savedAs;
    FillPlotters();
    SavePlotterSettings();
    ShowSheetLie();
}

// devicesPath must be set and the combo subclassed before FillPlotters reads the file and fills
// the list.
BOOL CCutPage::OnInitDialog() {
    CPreviewPage::OnInitDialog();
    devicesPath = GetDataFilePath("Devices.ini");
    LoadPlotterSettings();
    plotters.SubclassDlgItem(IDC_PLOTTERS, this);
    FillPlotters();
    if (CWnd* spin = GetDlgItem(IDC_SHEET_SPIN))
        if (CWnd* edit = GetDlgItem(IDC_SHEET))
            ::SendMessageA(spin->m_hWnd, UDM_SETBUDDY, WPARAM(edit->m_hWnd), 0);
    UpdateData(FALSE);
    UpdateControls();
    return TRUE;
}

// The base exchange runs first; then the page's own fields are exchanged.
void CCutPage::DoDataExchange(CDataExchange* pDX) {
    CPreviewPage::DoDataExchange(pDX);
    // The values shown before the exchange are kept, so a value the user changed can be told from
    // one that is merely read back.
    const float shownOvercut = overcutting;
    const int shownOptimization = optimization;
    DDX_Measure(pDX, IDC_OVERCUT, overcutting);
    // The same 0 to 10 range that SettingRefusal names for a refused file value.
    DDV_Measure(pDX, overcutting, 0.0f, 10.0f);
    DDX_Check(pDX, IDC_OPTIMIZE, optimization);
    // A value the user set on the page replaces a refused one of the file.
    if (pDX->m_bSaveAndValidate) {
        if (overcutting != shownOvercut) stored_.refusedOverCut.Empty();
        if (optimization != shownOptimization) stored_.refusedOptimization.Empty();
    }
    DDX_Check(pDX, IDC_PLOT_MODE, plotMode);
    DDX_Check(pDX, IDC_SPOOLER, useSpooler);
    DDX_Check(pDX, IDC_EDIT_POINTS, editPoints);
}

// A point counts as unplaced if either coordinate is negative.
bool CCutPage::PointsPlaced() const {
    for (const floatPoint& p : points)
        if (p.x < 0 || p.y < 0) return false;
    return true;
}

// Points go to the print's own marks; the flag lets OnSetActive move them again when the layout
// changes.
void CCutPage::SetDefaultPoints() {
    DefaultRegistrationPoints(engine, points);
    pointsAtDefaults_ = true;
}

bool CCutPage::MeasuredMarksInUse() const {
    if (!engine.calibrationValid || calibrationMade_ != CalibrationMade::Measured) return false;
    for (int i = 0; i < 3; ++i)
        if (points[i].x != measuredAgainst_[i].x || points[i].y != measuredAgainst_[i].y)
            return false;
    return true;
}

// A tiled layout cannot be cut; returning FALSE keeps the page from opening.
BOOL CCutPage::OnSetActive() {
    if (engine.tiles.IsTiled()) {
        AfxMessageBox(IDS_OUT_TILED_NO_CUT, MB_OK | MB_ICONINFORMATION);
        return FALSE;
    }
    // Points at the print's marks follow the layout; measured or placed ones stay.
    if (pointsAtDefaults_ || !(engine.calibrationValid && PointsPlaced())) SetDefaultPoints();
    ShowSheet();
    ShowSheetLie();
    return CPreviewPage::OnSetActive();
}

void CCutPage::ShowSheetLie() {
    // Media and axes are reset first, so a driver that fails to bind leaves no stale lie behind.
    media_ = CutterMedia();
    cutterAxesKnown_ = false;
    if (!currentPlotter.IsEmpty()) {
        CString driver;
        {
            CIniFile ini(devicesPath);
            // A cutter without a Driver entry gets the named default driver.
            driver = ini.GetCString(currentPlotter, "Driver", "cutdrv-dune.dll");
        }
        // Bound for the moment, quietly: only the driver knows how its device counts.
        if (session.plotter.Attach(driver, currentPlotter, devicesPath, nullptr)) {
            media_ = MediaOfCutter(session.plotter);
            cutterAxes_ = media_.deviceToPlot;
            cutterAxesKnown_ = true;
        }
        session.plotter.Detach();
    }
    // The lie is still computed without a driver, from default media, so lie_.fits always holds a
    // current answer for Accept.
    lie_ = AcceptedSheetLie(engine, media_);
    CString text;
    if (cutterAxesKnown_)
        text = SheetLieText(lie_, cutterAxes_);
    else if (!text.LoadString(IDS_OUT_LIE_NO_DRIVER))
        text = "Choose a cutter whose driver loads.";
    SetDlgItemText(IDC_LIE_TEXT, text);
    if (CWnd* w = GetDlgItem(IDC_LIE_PICTURE)) w->Invalidate();
    // Accept follows whether the paper fits on this cutter's media.
    UpdateControls();
}

// Any other owner-drawn item, or a missing struct, goes to the base page.
void CCutPage::OnDrawItem(int id, LPDRAWITEMSTRUCT item) {
    if (id != IDC_LIE_PICTURE || !item) {
        CPreviewPage::OnDrawItem(id, item);
        return;
    }
    CDC* dc = CDC::FromHandle(item->hDC);
    // Without known axes the picture is blanked white instead of drawn.
    if (!cutterAxesKnown_) {
        dc->FillSolidRect(&item->rcItem, RGB(255, 255, 255));
        return;
    }
    // Drawn in the dialog's own font, fetched with WM_GETFONT.
    DrawSheetLie(*dc, item->rcItem, HFONT(SendMessage(WM_GETFONT)), lie_, cutterAxes_);
}

// Settings are saved only when the base page lets the page close.
BOOL CCutPage::OnKillActive() {
    if (!CPreviewPage::OnKillActive()) return FALSE;
    SavePlotterSettings();
    return TRUE;
}

// There are contours when either the outline paths or the line paths hold at least one filled
// subpath.
void CCutPage::UpdateControls() {
    bool contours = (engine.outlinePaths && engine.outlinePaths->subPaths.Filled() > 0) ||
                    (engine.linePaths && engine.linePaths->subPaths.Filled() > 0);
    if (CWnd* w = GetDlgItem(IDC_CUT)) w->EnableWindow(engine.calibrationValid && contours);
    // A greyed Cut says what it waits for, an enabled one which marks it uses.
    if (!engine.calibrationValid) calibrationMade_ = CalibrationMade::None;
    CString reason;
    if (!contours)
        reason.LoadString(IDS_OUT_CUT_NEEDS_CONTOURS);
    else if (!engine.calibrationValid)
        reason.LoadString(IDS_OUT_CUT_NEEDS_MARKS);
    else if (calibrationMade_ == CalibrationMade::Measured)
        reason.LoadString(IDS_OUT_CUT_USES_MEASURED);
    else if (calibrationMade_ == CalibrationMade::Accepted)
        reason.LoadString(IDS_OUT_CUT_USES_ACCEPTED);
    SetDlgItemText(IDC_CUT_REASON, reason);
    if (CWnd* w = GetDlgItem(IDC_CALIBRATE)) w->EnableWindow(PointsPlaced());
    // Accept also needs the paper to fit the cutter's media, as ShowSheetLie found.
    if (CWnd* w = GetDlgItem(IDC_ACCEPT)) w->EnableWindow(PointsPlaced() && lie_.fits);
    RepaintPreview();
}

// Only with syncMarks 2 can a point be hidden, and only Mark 1 (index 0). It is hidden while Marks
// 2 and 3 both lie within 1e-3 of their printed places; moving Mark 2 by 0.5 makes Mark 1 shown
// again.
bool CCutPage::PointShown(int i) const {
    if (engine.syncMarks != 2 || i != 0) return true;
    // As the calibration asks: Mark 1 follows from Marks 2 and 3 while they are the printed
    // ones; points placed by hand elsewhere are all measured.
    floatPoint printed[3];
    DefaultRegistrationPoints(engine, printed);
    for (int k = 1; k < 3; ++k)
        if (!(std::fabs(points[k].x - printed[k].x) < 1e-3f &&
              std::fabs(points[k].y - printed[k].y) < 1e-3f))
            return true;
    return false;
}

// Clamps to the sheets there are: with 5 sheets, 7 becomes 4; with none, 0. Moving to another
// sheet drops the calibration, so Cut greys until marks are measured or accepted again.
void CCutPage::SelectSheet(int index) {
    index = std::clamp(index, 0, std::max(0, engine.GetPageCount() - 1));
    if (index != engine.sheetIndex) {
        engine.sheetIndex = index;
        engine.calibrationValid = 0;
    }
    ShowSheet();
    UpdateControls();
}

void CCutPage::ShowSheet() {
    // At least one sheet, so an empty document still reads "1 of 1".
    const int sheets = std::max(1, engine.GetPageCount());
    // Raised while the page writes its own text, so the EN_CHANGE this causes is not taken as the
    // user's input.
    showingSheet_ = true;
    if (CWnd* spin = GetDlgItem(IDC_SHEET_SPIN))
        ::SendMessageA(spin->m_hWnd, UDM_SETRANGE32, 1, sheets);
    CString text;
    text.Format("%d", engine.sheetIndex + 1);
    CString current;
    GetDlgItemText(IDC_SHEET, current);
    // Rewritten only when it differs, so a typed number equal to the current sheet stays as typed.
    if (current != text) SetDlgItemText(IDC_SHEET, text);
    CString format;
    if (!format.LoadString(IDS_OUT_SHEET_COUNT)) format = "of %d";
    text.Format(format, sheets);
    SetDlgItemText(IDC_SHEET_COUNT, text);
    showingSheet_ = false;
}

// An empty text clears the busy line.
void CCutPage::ShowBusy(bool on) {
    CString text;
    if (on) text.LoadString(IDS_OUT_BUSY);
    if (CWnd* w = GetDlgItem(IDC_BUSY)) w->SetWindowText(text);
}

bool CCutPage::AttachCurrentPlotter() {
    CString driver;
    {
        // Before OnInitDialog sets devicesPath, the driver is looked up in the data folder's
        // Devices.ini.
        CIniFile ini(devicesPath.IsEmpty() ? GetDataFilePath("Devices.ini") : devicesPath, 1);
        driver = ini.GetCString(currentPlotter, "Driver", "cutdrv-dune.dll");
    }
    // Flags from an earlier job are cleared so its stop cannot end this one at once.
    abortPoll_.aborted = 0;
    abortPoll_.userAborted = false;
    session.plotter.aborted = 0;
    AttachResult bound = session.plotter.Attach(driver, currentPlotter, devicesPath, &abortPoll_);
    if (!bound) {
        // No driver object: nothing may be sent, and the user learns why. Without a cutter
        // chosen that one reason is all there is to say.
        session.plotter.Detach();
        AfxMessageBox(bound.text, MB_OK | MB_ICONEXCLAMATION);
        if (currentPlotter.IsEmpty()) return false;
        CString text, format;
        if (!format.LoadString(IDS_OUT_CUT_NO_DRIVER))
            format = "The cutter \"%s\" has no working driver.";
        text.Format(format, static_cast<const char*>(currentPlotter));
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // Each job bound gets the document's name.
    session.plotter.jobName = jobName_;
    return true;
}

// Reports the first value the settings file held out of range, with overcut checked before
// optimization. For example, a refused 12 gives "Overcutting = 12 mm in" followed by the file's
// name. It returns empty when nothing was refused.
CString CCutPage::SettingRefusal() const {
    const char* key = nullptr;
    const char* range = nullptr;
    CString value;
    if (!stored_.refusedOverCut.IsEmpty()) {
        key = "Overcutting", range = "0 to 10 mm", value = stored_.refusedOverCut + " mm";
    } else if (!stored_.refusedOptimization.IsEmpty()) {
        key = "Optimization", range = "0 to 1", value = stored_.refusedOptimization;
    } else {
        return CString();
    }
    CString what, format, text;
    what.Format("%s = %s in %s", key, static_cast<const char*>(value),
                static_cast<const char*>(settingsFile_));
    if (!format.LoadString(IDS_OUT_SETTING_OUT_OF_RANGE))
        format = "The setting %s lies outside its range %s.";
    text.Format(format, static_cast<const char*>(what), range);
    return text;
}

// Moves by the difference from the head to home: with home (0,0) and the head at (100,50), it
// calls MoveTo(-100,-50). The head is then recorded at home.
void CCutPage::MoveToOrigin() {
    session.plotter.MoveTo(session.plotter.homeX - session.plotter.headX,
                           session.plotter.homeY - session.plotter.headY);
    session.plotter.headX = session.plotter.homeX;
    session.plotter.headY = session.plotter.homeY;
}

// Checks, in order: something to cut, refused file settings, then the engine's own output check.
// The first complaint found is shown and nothing is sent.
void CCutPage::Cut() {
    if (!engine.source || !engine.source->CanCut()) {
        AfxMessageBox(IDS_OUT_NOTHING_TO_CUT, MB_OK | MB_ICONINFORMATION);
        return;
    }
    CString refusal = SettingRefusal();
    if (refusal.IsEmpty()) refusal = engine.CheckOutput(nullptr);
    if (!refusal.IsEmpty()) {
        AfxMessageBox(refusal, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // With the spooler the output settings are asked for first; a cancel leaves before anything is
    // bound.
    if (session.plotter.useSpooler) {
        COutputSettingsDlg spool(session.plotter, this);
        if (spool.DoModal() != IDOK) return;
        SavePlotterSettings();
    }
    session.plotter.copies = engine.copies;
    session.plotter.sheetText.Format("%d/%d", engine.sheetIndex + 1,
                                     std::max(1, engine.GetPageCount()));
    // Rounded half up: 210.4 gives 210 and 210.5 gives 211.
    session.plotter.sheetSizeText.Format("%d x %d", int(std::floor(engine.blockWidth + 0.5f)),
                                         int(std::floor(engine.blockHeight + 0.5f)));
    if (!AttachCurrentPlotter()) return;
    // Every question comes before the device is opened: opening a file empties the job it
    // holds, and a cutter on a port would already get the job's first commands.
    const SheetCheck check = CheckSheetCopies(session, engine, calibration, engine.sheetIndex);
    // Nothing is sent when no copy can be cut, or when the user declines to have contours clipped.
    if (check.copies == 0 ||
        (check.reachesPast &&
         AfxMessageBox(IDS_OUT_CONTOURS_CLIPPED, MB_YESNO | MB_ICONQUESTION) == IDNO)) {
        session.plotter.Detach();
        return;
    }
    ShowBusy(true);
    // The head is taken as standing at 0,0 when the job opens, so the closing MoveToOrigin moves
    // by the home offset itself.
    session.plotter.headX = session.plotter.headY = 0;
    session.plotter.Init(1);
    session.plotter.HPStart();
    session.plotter.HPEnd();
    // Start and SetSpeed both get 0 in plot mode and 1 otherwise.
    session.plotter.Start(plotMode ? 0 : 1);
    session.plotter.SetSpeed(plotMode ? 0 : 1);
    CutReport report = CutSheetCopies(session, engine, calibration, engine.sheetIndex, false);
    // An abort during the copies is kept before the flag is cleared for the closing steps.
    bool aborted = session.plotter.aborted != 0;
    // The closing steps run after an abort too: they reach the driver's own clean-up.
    int wasAborted = session.plotter.aborted;
    session.plotter.aborted = 0;
    MoveToOrigin();
    session.plotter.End();
    session.plotter.GetHeadPos();
    session.plotter.Exit();
    // A file or a print queue takes the job only as it is closed: a close that fails is told
    // by the driver, and the cut is not finished.
    const bool closeFailed = session.plotter.aborted != 0;
    // The flag from the copies is put back once the close has been checked.
    session.plotter.aborted = wasAborted;
    ShowBusy(false);
    const CString finished = session.plotter.FinishedText(1);
    session.plotter.Detach();
    // When nothing was cut the user has already been told, or was never asked, so the page stays
    // silent.
    if (report.result == CutResult::NothingCut) return;
    if (aborted || report.copiesCut < report.copiesOnSheet) {
        CString format, text;
        // The message gets the copies cut and the copies on the sheet, as in 2 of 5. It blames the
        // user's stop or the port, depending on userAborted.
        UINT id = abortPoll_.userAborted ? IDS_OUT_CUT_ABORTED : IDS_OUT_CUT_PORT_FAILED;
        format.LoadString(id);
        text.Format(format, report.copiesCut, report.copiesOnSheet);
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (closeFailed) return;
    // Where the job went when the driver said: a file by its whole path, a print queue.
    if (finished.IsEmpty())
        AfxMessageBox(IDS_OUT_CUT_FINISHED, MB_OK | MB_ICONINFORMATION);
    else
        AfxMessageBox(finished, MB_OK | MB_ICONINFORMATION);
}

// Moves the head home, but only on a device that takes head moves.
void CCutPage::MoveHome() {
    if (!AttachCurrentPlotter()) return;
    const CString device = session.plotter.GetDeviceName();
    if (!DeviceTakesHeadMoves(device)) {
        // Opening a file for a move home would empty the job it holds.
        session.plotter.Detach();
        CString format, text;
        if (!format.LoadString(IDS_OUT_NO_HEAD_TO_MOVE)) format = "\"%s\" has no head to move.";
        text.Format(format, static_cast<const char*>(device));
        AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
        return;
    }
    ShowBusy(true);
    session.plotter.Init(1);
    // Zero before the move and again after Reset: the head's place is counted from home.
    session.plotter.headX = session.plotter.headY = 0;
    MoveToOrigin();
    session.plotter.Reset();
    session.plotter.GetHeadPos();
    session.plotter.Exit();
    ShowBusy(false);
    session.plotter.headX = session.plotter.headY = 0;
    session.plotter.Detach();
}

void CCutPage::Calibrate() {
    // The dialog works on the page's own points and is built before the driver is bound.
    CCalibrationDlg dlg(session.plotter, points, this);
    if (!AttachCurrentPlotter()) return;
    // A file or a print queue neither moves a head nor answers where it stands, and opening
    // it would empty the job it holds: it stays closed and the user types the marks' places.
    const CString device = session.plotter.GetDeviceName();
    const bool headMoves = DeviceTakesHeadMoves(device);
    if (headMoves) {
        ShowBusy(true);
        session.plotter.Init(1);
        // The device sees this job under its own name, not the document's.
        static const char calibrationJob[] = "Calibration";
        session.plotter.SetJobName(calibrationJob);
        session.plotter.HPStart();
        session.plotter.headX = session.plotter.headY = 0;
        MoveToOrigin();
        session.plotter.Reset();
        session.plotter.GetHeadPos();
        session.plotter.headX = session.plotter.headY = 0;
        ShowBusy(false);
    }
    // The marks in use hold until OK takes new ones: the sheet has not moved for a Cancel, nor
    // for a cutter that stopped before anything was measured.
    bool flattened = false;
    if (!session.plotter.aborted) {
        CIniFile ini(devicesPath, 1);
        dlg.laserX = ini.GetFloat(currentPlotter, "CalOffsetX", 0);
        dlg.laserY = ini.GetFloat(currentPlotter, "CalOffsetY", 0);
        dlg.useLaser = int(ini.GetInt(currentPlotter, "UseLaserpoint", 0));
        dlg.laserAllowed = int(ini.GetInt(currentPlotter, "EnableLaserpoint", 0));
        // When the head cannot move, the dialog asks for the marks' places to be typed.
        dlg.manualEntry = !headMoves;
        dlg.device = device;
        dlg.deviceAxes = DeviceFrameToPlot(session.plotter);
        dlg.lie = AcceptedSheetLie(engine, MediaOfCutter(session.plotter));
        // Marks measured against the same points are offered again instead of being measured anew.
        if (MeasuredMarksInUse()) dlg.TakeEarlierMarks(measuredMarks_, measuredFound_);
        INT_PTR answer = dlg.DoModal();
        session.plotter.abortHandler = &abortPoll_;
        if (headMoves) ShowBusy(true);
        if (answer == IDOK) {
            if (headMoves) {
                ini.WriteInt(currentPlotter, "UseLaserpoint", dlg.useLaser);
                ini.Flush();
                MoveToOrigin();
                session.plotter.headX = session.plotter.headY = 0;
                session.plotter.HPEnd();
            }
            floatPoint marks[3];
            dlg.MarksOnCutter(marks);
            // The fit maps the page as the copies reach the calibration.
            floatPoint from[3];
            const floatTMatrix toCalibration = PageToCalibration(engine);
            for (int i = 0; i < 3; ++i) {
                from[i] = points[i];
                toCalibration.Transform(from[i].x, from[i].y);
            }
            // A fit that flattens the page is no calibration, whatever handed the marks over.
            floatTMatrix fit;
            // CalibrationFit refuses a degenerate mapping; the calibration is then invalid, and
            // the message waits until the driver is released.
            engine.calibrationValid = CalibrationFit(fit, from, marks) ? 1 : 0;
            if (engine.calibrationValid) {
                calibration = fit;
                calibrationMade_ = CalibrationMade::Measured;
                // The marks and the points they were measured against are kept, which is what
                // MeasuredMarksInUse later compares.
                std::copy(marks, marks + 3, measuredMarks_);
                std::copy(points, points + 3, measuredAgainst_);
                measuredFound_ = dlg.MarksFound();
                // Measured points are no longer defaults, so OnSetActive keeps them.
                pointsAtDefaults_ = false;
            } else {
                flattened = true;
            }
        } else if (headMoves) {
            session.plotter.HPEnd();
        }
    }
    if (headMoves) session.plotter.Exit();
    ShowBusy(false);
    session.plotter.Detach();
    UpdateControls();
    if (flattened) AfxMessageBox(IDS_OUT_BAD_TRIANGLE, MB_OK | MB_ICONEXCLAMATION);
}

// Asks first; only a Yes touches Devices.ini.
void CCutPage::DeleteDevice() {
    CString format, text;
    format.LoadString(IDS_OUT_DELETE_DEVICE);
    text.Format(format, static_cast<const char*>(currentPlotter));
    if (AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    {
        CIniFile ini(devicesPath, 1);
        // The current cutter's section is written with a null key and value, and the file is
        // flushed at once.
        ini.WriteString(currentPlotter, nullptr, nullptr);
        ini.Flush();
    }
    int at = plotters.FindStringExact(-1, currentPlotter);
    if (at >= 0) {
        plotters.DeleteString(UINT(at));
        int count = plotters.GetCount();
        // The selection moves to the next name, or to the last one if the deleted name was last:
        // deleting index 2 of 3 leaves 2 and selects index 1. An emptied list gets -1 and no
        // selection.
        plotters.SetCurSel(at < count ? at : count - 1);
    }
    UpdateData(TRUE);
    int sel = plotters.GetCurSel();
    // The current cutter becomes whatever is now selected, or empty when nothing is.
    currentPlotter.Empty();
    if (sel >= 0) plotters.GetLBText(sel, currentPlotter);
    SavePlotterSettings();
    ShowSheetLie();
}

// The tolerance is 6 preview units turned into page length, and "near" uses the larger of the x
// and y gaps. Snaps go first to the print's marks when syncMarks is set, then to a corner of any
// copy's box, then to a node of the source; the first match wins and beeps.
void CCutPage::SnapPoint(floatPoint& p) {
    float t = engine.PreviewLengthToPage(6);
    auto near = [&](const floatPoint& q) {
        return std::max(std::fabs(q.x - p.x), std::fabs(q.y - p.y)) <= t;
    };
    auto take = [&](const floatPoint& q) {
        p = q;
        ::MessageBeep(UINT(-1));
    };
    if (engine.syncMarks != 0) {
        floatPoint defaults[3];
        DefaultRegistrationPoints(engine, defaults);
        for (const floatPoint& q : defaults)
            if (near(q)) return take(q);
    }
    bool snapped = false;
    engine.ForEachCopy(engine.sheetIndex, [&](const floatTMatrix& placed) {
        // Once a copy has snapped, the remaining copies are skipped.
        if (snapped) return;
        floatTMatrix toPage = engine.designMatrix * placed;
        floatBBox box;
        engine.GetBox(box);
        float xs[2] = {box.left, box.right}, ys[2] = {box.bottom, box.top};
        for (float y : ys)
            for (float x : xs) {
                float px = x, py = y;
                toPage.Transform(px, py);
                if (!snapped && near(floatPoint(px, py))) {
                    take(floatPoint(px, py));
                    snapped = true;
                }
            }
        if (snapped || !engine.source) return;
        floatPoint inDesign = p;
        toPage.Inv().Transform(inDesign.x, inDesign.y);
        // Turns the page tolerance into design units by the matrix's x scale: a copy at scale 2
        // searches within t/2 in the design.
        float scaleBack = std::fabs(toPage.m11) + std::fabs(toPage.m21);
        if (engine.source->SnapToNode(inDesign, scaleBack > 0 ? t / scaleBack : t)) {
            toPage.Transform(inDesign.x, inDesign.y);
            take(inDesign);
            snapped = true;
        }
    });
}

// Outside point editing the base page handles the mouse.
void CCutPage::OnPreviewMouse() {
    if (!editPoints) {
        CPreviewPage::OnPreviewMouse();
        return;
    }
    POINT at = preview.eventPoint;
    switch (preview.eventKind) {
    case CMouseEventButton::LeftDown:
        for (int i = 0; i < 3; ++i) {
            POINT q = engine.PageToPreview(points[i]);
            // A point is grabbed within 8 preview pixels of its drawn place, and only if it is
            // shown.
            if (PointShown(i) && std::abs(q.x - at.x) < 9 && std::abs(q.y - at.y) < 9) {
                pickedPoint = i;
                pointsAtDefaults_ = false;
                // While dragged the point counts as unplaced, so PaintPreview leaves it out.
                points[i] = floatPoint(-1, -1);
                ::SetCursor(::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCE(WORD(208 + i))));
                RepaintPreview();
                break;
            }
        }
        break;
    case CMouseEventButton::LeftUp:
        if (pickedPoint >= 0) {
            floatPoint p = engine.PreviewToPage(at);
            SnapPoint(p);
            points[pickedPoint] = p;
            pickedPoint = -1;
            ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
            RepaintPreview();
            // The points are mapped onto themselves only to learn whether they make a usable
            // triangle; a refusal warns but keeps them.
            floatTMatrix self;
            if (!MatrixFromThreePoints(self, points[0], points[1], points[2], points[0], points[1],
                                       points[2]))
                AfxMessageBox(IDS_OUT_BAD_TRIANGLE, MB_OK | MB_ICONEXCLAMATION);
            UpdateControls();
        }
        break;
    case CMouseEventButton::MouseMove: {
        bool over = false;
        for (int i = 0; i < 3; ++i) {
            POINT q = engine.PageToPreview(points[i]);
            if (PointShown(i) && std::abs(q.x - at.x) < 9 && std::abs(q.y - at.y) < 9) over = true;
        }
        if (pickedPoint < 0) ::SetCursor(::LoadCursorA(nullptr, over ? IDC_SIZEALL : IDC_ARROW));
        break;
    }
    default:
        CPreviewPage::OnPreviewMouse();
        return;
    }
    ShowCursorPosition();
}

// The engine paints as for print and cut, and its own flag is put back afterwards.
void CCutPage::PaintPreview(CDC* dc, const RECT& rect) {
    int oldCut = engine.printAndCut;
    engine.printAndCut = 1;
    engine.PaintPreview(dc, rect, nullptr, engine.sheetIndex);
    engine.printAndCut = oldCut;
    // Each placed point as its icon, the icon's hot spot on the point; a square where the
    // icon cannot be loaded.
    static const POINT hotSpots[3] = {{5, 26}, {5, 5}, {26, 5}};
    for (int i = 0; i < 3; ++i) {
        if (points[i].x < 0 || points[i].y < 0 || !PointShown(i)) continue;
        POINT p = engine.PageToPreview(points[i]);
        HICON icon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCE(WORD(205 + i)));
        if (icon && dc->DrawIcon(p.x - hotSpots[i].x, p.y - hotSpots[i].y, icon)) continue;
        CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
        CPen* old = dc->SelectObject(&pen);
        dc->Rectangle(p.x - 3, p.y - 3, p.x + 3, p.y + 3);
        dc->SelectObject(old);
    }
}

// Routes the page's controls; anything unhandled goes to the base page.
BOOL CCutPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    WORD id = LOWORD(wParam);
    WORD code = HIWORD(wParam);
    switch (id) {
    case IDC_PLOTTERS:
        if (code == CBN_SELCHANGE) {
            int sel = plotters.GetCurSel();
            // With no selection, the first entry is read.
            plotters.GetLBText(sel < 0 ? 0 : sel, currentPlotter);
            SavePlotterSettings();
            ShowSheetLie();
            return TRUE;
        }
        break;
    case IDC_SETUP:
        SetupPlotter();
        return TRUE;
    case IDC_DELETE:
        DeleteDevice();
        return TRUE;
    case IDC_DEFAULT_POINTS:
        SetDefaultPoints();
        UpdateControls();
        return TRUE;
    case IDC_CALIBRATE:
        Calibrate();
        return TRUE;
    case IDC_ACCEPT:
        // Accept does nothing while the paper does not fit the cutter's media.
        if (!lie_.fits) return TRUE;
        calibration = DefaultCalibration(engine, media_);
        engine.calibrationValid = 1;
        calibrationMade_ = CalibrationMade::Accepted;
        UpdateControls();
        return TRUE;
    case IDC_CUT:
        // Cuts only if the page's values pass validation, and saves them first.
        if (UpdateData(TRUE)) {
            SavePlotterSettings();
            Cut();
        }
        return TRUE;
    case IDC_HOME:
        MoveHome();
        return TRUE;
    case IDC_SHEET:
        // Ignored while ShowSheet itself is writing the field.
        if (code == EN_CHANGE && !showingSheet_) {
            // A number outside the sheets waits for the user's next key; leaving it shows the
            // sheet kept.
            CString text;
            GetDlgItemText(IDC_SHEET, text);
            char* end = nullptr;
            long n = std::strtol(text, &end, 10);
            // Only a whole number of an existing sheet counts: "3a", "0" and empty are ignored.
            if (end != static_cast<const char*>(text) && *end == 0 && n >= 1 &&
                n <= engine.GetPageCount())
                SelectSheet(int(n - 1));
            return TRUE;
        }
        if (code == EN_KILLFOCUS) ShowSheet();
        break;
    case IDC_EDIT_POINTS:
        // Turning editing on needs confirmation; a No unchecks the box again.
        editPoints = IsDlgButtonChecked(IDC_EDIT_POINTS) ? 1 : 0;
        if (editPoints && AfxMessageBox(IDS_OUT_EDIT_POINTS, MB_YESNO | MB_ICONQUESTION) == IDNO) {
            editPoints = 0;
            CheckDlgButton(IDC_EDIT_POINTS, 0);
        }
        // Any drag in progress is dropped whichever way the box turns.
        pickedPoint = -1;
        return TRUE;
    case IDC_SPOOLER:
        if (UpdateData(TRUE)) SavePlotterSettings();
        return TRUE;
    default:
        break;
    }
    return CPreviewPage::OnCommand(wParam, lParam);
}
