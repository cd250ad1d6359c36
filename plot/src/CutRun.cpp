/*
 * Carries out the cut page's device operations on the job's session plotter and reports every
 * outcome through the host. Cut checks the settings, the content and the sheet sizes, binds the
 * selected device, then sends each sheet: StartSheet, the job's RunSheet, and End for a port or a
 * spool job. Home and CutOff bind the device for a single movement. Once Attach has run, every
 * path ends in Detach, and a finished run ends in FollowHead, which moves the job's start to where
 * the head stopped.
 */
#include "CutRun.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <mfc/CWinApp.h>
#include <pathkit/ColorPath.h>
#include <pathkit/SubPath.h>
#include <plotterdriver/DeviceFile.h>
#include <settings/CIniFile.h>
#include <settings/NumericText.h>
#include <settings/PathNames.h>
#include <win32/kernel.h>
#include <win32/user.h>

#include "JobSheetResources.h"
#include "JobSheetStrings.h"
#include "PlotJob.h"
#include "PlotSettings.h"
#include "plot/CutSession.h"
#include "plot/PlotIni.h"
#include "plot/Plottable.h"
#include "plot/Plotter.h"

namespace {

// Prints in %g form for messages: 10 gives "10" and 0.05 gives "0.05".
std::string Number(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// Rounds half up: 2.5 gives 3, and -2.5 gives -2 (the floor of -2.0).
LONG Round(float v) {
    return LONG(std::floor(v + 0.5f));
}

} // namespace

int CutRunHost::RunSpoolDialog() {
    return IDOK;
}

void CutAbortHandler::SetStage(const char*, float f, float t) {
    from = f;
    to = t;
}

void CutAbortHandler::SetProgress(float) {}

// Takes at most one message per call. A Yes sets two flags: the plotter's aborted stops the
// driver's job, and the handler's own aborted tells Cut that the user asked for the stop.
void CutAbortHandler::CheckAbort() {
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) return;
    if (msg.message == WM_KEYDOWN && msg.wParam == WPARAM(VK_ESCAPE)) {
        host_.Alert();
        if (host_.Tell(JobSheetText(IDS_CONFIRM_ABORT, "Do you want to stop cutting?"),
                       MB_YESNO | MB_ICONQUESTION) == IDYES) {
            plotter_.aborted = 1;
            aborted = 1;
        }
    } else if (msg.message == WM_PAINT) {
        DispatchMessageA(&msg);
        // The PM_NOREMOVE look comes first so that a pending WM_QUIT stays in the queue; every
        // other pending message is dispatched.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message != WM_QUIT &&
               PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    } else if (msg.message == WM_QUIT) {
        // The main loop's, not ours.
        PostQuitMessage(int(msg.wParam));
    }
}

// The lambda holds the host by reference, so the host must outlive this run. The earlier teller is
// kept for the destructor.
CutRun::CutRun(PlotJob& job, CutSettings& settings, CutRunHost& host)
    : abortHandler(job.session.plotter, host), job_(job), plotter_(job.session.plotter),
      settings_(settings), host_(host) {
    // The driver's reports and questions reach the user through the host, as the run's do.
    previousTeller_ = plotter_.SetTeller(
        [&host](UINT, const char* text, UINT style) { return host.Tell(text, style); });
}

CutRun::~CutRun() {
    // After the run, driver messages go to the earlier teller again instead of this host.
    plotter_.SetTeller(std::move(previousTeller_));
}

int CutRun::Tell(UINT id, const char* fallback, const std::string& first, const std::string& second,
                 UINT style) {
    return host_.Tell(JobSheetText(id, fallback, first.c_str(), second.c_str()), style);
}

// Arranges the whole job on every call and unites the boxes of this sheet's items. With no item on
// the sheet, the box stays as floatBBox constructs it.
floatBBox CutRun::SheetBox(int sheet) {
    std::vector<PlotJob::SheetItem> items;
    job_.Arrange(items);
    floatBBox box;
    bool first = true;
    for (const PlotJob::SheetItem& item : items) {
        if (item.sheet != sheet) continue;
        floatBBox r(item.x, item.y, item.x + item.w, item.y + item.h);
        if (first)
            box = r;
        else
            box += r;
        first = false;
    }
    return box;
}

// Checks the General section's listed keys, then the session's overcut, then the tile table's
// fault; the first failure is returned.
CString CutRun::CheckSettings() {
    CString plotIni = GetPlotIni();
    CIniFile ini(plotIni);
    struct Range {
        const char* key;
        float lo, hi;
        bool whole;
        const char* unit;
    };
    // The pages' ranges; a file edited by hand may hold anything. A value must be a finite
    // number as a whole ("abc", "nan", "inf" and "2x" are refused like a value out of range).
    const Range ranges[] = {
        {"overlapX", 0, 50, false, ""},        {"overlapY", 0, 50, false, ""},
        {"panelMarkLength", 0, 20, false, ""}, {"panelMarkWidth", 0, 20, false, ""},
        {"markerSize", 5, 100, false, ""},     {"weedDx", 0, 100, false, ""},
        {"weedDy", 0, 100, false, ""},         {"HeadPos", 0, 5, true, ""},
        {"Overcutting", 0, 10, false, " mm"},
    };
    for (const Range& r : ranges) {
        CString text = ini.GetCString("General", r.key, "");
        if (text.IsEmpty()) continue;
        double v = 0;
        // HeadPos "2.5" lies within 0..5 but is not whole, so it is told as "HeadPos = 2.5 in <ini
        // path>" with the range "0 to 5".
        if (ParseStrictProfileNumber(text, &v) && v >= r.lo && v <= r.hi &&
            (!r.whole || v == std::floor(v)))
            continue;
        std::string what = std::string(r.key) + " = " + static_cast<const char*>(text) + r.unit +
                           " in " + static_cast<const char*>(plotIni);
        return JobSheetText(IDS_SETTING_OUT_OF_RANGE, "The setting %s lies outside its range %s.",
                            what.c_str(), (Number(r.lo) + " to " + Number(r.hi) + r.unit).c_str());
    }
    const float overCut = job_.session.overCut;
    // Written as a negated range so that a NaN overcut fails as well.
    if (!(overCut >= 0 && overCut <= 10)) {
        std::string what =
            "Overcutting = " + Number(overCut) + " mm in " + static_cast<const char*>(plotIni);
        return JobSheetText(IDS_SETTING_OUT_OF_RANGE, "The setting %s lies outside its range %s.",
                            what.c_str(), "0 to 10 mm");
    }
    if (int fault = job_.tiles.getFault()) {
        // Any fault other than the two named here is told as too many tiles.
        UINT why = fault == TileTable::StepTooSmall   ? IDS_PANEL_STEP_TOO_SMALL
                   : fault == TileTable::TileTooSmall ? IDS_PANEL_TILE_TOO_SMALL
                                                      : IDS_PANEL_TOO_MANY;
        CString reason = JobSheetText(why, "the panel settings leave no panel.");
        return JobSheetText(IDS_NO_PANELS, "The job cannot be cut in panels: %s", reason);
    }
    return CString();
}

bool CutRun::Attach() {
    AttachResult bound = AttachSelectedDevice(plotter_, settings_.currentPlotter, &abortHandler);
    if (!bound) host_.Tell(bound.text, MB_OK | MB_ICONEXCLAMATION);
    return bool(bound);
}

void CutRun::SheetTexts(int sheet, int sheets) {
    char text[64];
    std::snprintf(text, sizeof text, "%d/%d", sheet + 1, sheets);
    plotter_.sheetText = text;
    floatBBox box = SheetBox(sheet);
    // Sizes are given in whole millimetres: a 299.6 by 210.4 box reads "300 x 210".
    std::snprintf(text, sizeof text, "%d x %d", int(std::floor(box.right - box.left + 0.5f)),
                  int(std::floor(box.top - box.bottom + 0.5f)));
    plotter_.sheetSizeText = text;
}

void CutRun::StartSheet() {
    plotter_.HPStart();
    plotter_.HPEnd();
    // The head is counted from zero before Start, which is passed true in plot mode 0.
    plotter_.headX = plotter_.headY = 0;
    plotter_.Start(settings_.plotMode == 0);
    // The first speed in plot mode, the second in cut mode.
    plotter_.SetSpeed(settings_.plotMode == 0);
}

// The clip is in device steps and is turned into millimetres by the step size. Only the first
// sheet that does not fit is asked about, and that answer decides for the whole job.
bool CutRun::SheetsFit(int sheets, const floatBBox& clip) {
    float step = plotter_.GetStepSize();
    float width = (clip.right - clip.left) * step, length = (clip.top - clip.bottom) * step;
    for (int i = 0; i < sheets; ++i) {
        floatBBox b = SheetBox(i);
        // A twentieth of a millimetre for rounding.
        if (b.right <= width + 0.05f && b.top <= length + 0.05f && b.left >= -0.05f &&
            b.bottom >= -0.05f)
            continue;
        std::string size = Number(std::round((b.right - b.left) * 10) / 10) + " x " +
                           Number(std::round((b.top - b.bottom) * 10) / 10) + " mm, area " +
                           Number(std::round(width * 10) / 10) + " x " +
                           Number(std::round(length * 10) / 10) + " mm";
        return Tell(IDS_SHEET_TOO_LARGE, "Sheet %s is larger than the cutting area (%s). Cut it?",
                    std::to_string(i + 1), size, MB_YESNO | MB_ICONQUESTION) == IDYES;
    }
    return true;
}

void CutRun::Park(int headPos, const floatBBox& clip) {
    // Each edge is first held at zero or more, then within the clip: an extent left edge of -3
    // with a clip from 0 to 4000 parks at 0.
    floatBBox e = job_.extentBox;
    // The extent is the whole box of every path cut; the head stays on the media.
    e.left = std::clamp(std::max(e.left, 0.0f), clip.left, clip.right);
    e.right = std::clamp(std::max(e.right, 0.0f), clip.left, clip.right);
    e.bottom = std::clamp(std::max(e.bottom, 0.0f), clip.bottom, clip.top);
    e.top = std::clamp(std::max(e.top, 0.0f), clip.bottom, clip.top);
    // 0 sends the head home; 1 to 4 send it to the bottom-left, bottom-right, top-left and
    // top-right corners; 5 sends it to x 0 at the top. Any other value leaves it where it is.
    switch (headPos) {
    case 0:
        plotter_.Home();
        break;
    case 1:
        plotter_.MoveTo(Round(e.left), Round(e.bottom));
        break;
    case 2:
        plotter_.MoveTo(Round(e.right), Round(e.bottom));
        break;
    case 3:
        plotter_.MoveTo(Round(e.left), Round(e.top));
        break;
    case 4:
        plotter_.MoveTo(Round(e.right), Round(e.top));
        break;
    case 5:
        plotter_.MoveTo(0, Round(e.top));
        break;
    default:
        break;
    }
}

// Takes the head position (steps times step size) as the job's new start, with one copy while
// IsTiled is asked. If only this move made the job tiled, headPos 2 and 4 put x back to 0, and
// headPos 2 also raises y by the content height. If the job is still tiled, the start returns to
// 0,0 and the user is told.
void CutRun::FollowHead() {
    if (plotter_.aborted) return;
    bool wasTiled = job_.IsTiled();
    int copies = job_.copies;
    const float x = job_.contentX, y = job_.contentY;
    bool reset = false;
    float step = plotter_.GetStepSize();
    job_.contentX = float(plotter_.headX) * step;
    job_.contentY = float(plotter_.headY) * step;
    job_.copies = 1;
    job_.notifyTileChange(0);
    if (!wasTiled && job_.IsTiled()) {
        if (settings_.headPos == 2 || settings_.headPos == 4) job_.contentX = 0;
        if (settings_.headPos == 2) job_.contentY += job_.getContentHeight();
        job_.notifyTileChange(0);
        if (job_.IsTiled()) {
            Tell(IDS_START_RESET, "The next job starts at the media origin again.");
            job_.contentX = job_.contentY = 0;
            reset = true;
            job_.copies = copies;
            job_.notifyTileChange(0);
        }
    }
    if (job_.copies != copies) {
        job_.copies = copies;
        job_.notifyTileChange(0);
    }
    // The user was told of a reset; a move to the head is said on the layout page.
    if (reset) {
        job_.headStartSet = 0;
    } else if (job_.contentX != x || job_.contentY != y) {
        job_.headStartSet = 1;
        job_.headStartX = job_.contentX;
        job_.headStartY = job_.contentY;
    }
}

CutRun::Outcome CutRun::Cut() {
    CString why = CheckSettings();
    if (!why.IsEmpty()) {
        host_.Tell(why, MB_OK | MB_ICONEXCLAMATION);
        return Refused;
    }
    if (job_.design && !job_.design->isCutAllowed()) {
        Tell(IDS_CUT_NOT_ALLOWED, "This design may not be cut.");
        return Refused;
    }
    floatBBox bounds;
    job_.getBounds(bounds);
    bool anything = false;
    {
        ColorPath** paths;
        int n = job_.GetPaths(paths);
        // Stops at the first enabled path, on a passing layer, that has subpaths. Validate runs
        // before its subpaths are counted.
        for (int i = 0; i < n && !anything; ++i) {
            if (!paths[i] || !job_.PassesLayer(*paths[i]) ||
                !job_.IsColourEnabled(paths[i]->colour))
                continue;
            paths[i]->Validate(SP_ACCBOX_INVALID | SP_CTRLBOX_INVALID);
            anything = paths[i]->subPaths.Filled() > 0;
        }
        // A marker counts only when the job uses registration markers and that marker is marked
        // used.
        if (job_.registrationMarkers)
            for (const PlotJob::Marker& m : job_.markers)
                anything = anything || m.used;
    }
    if (!anything) {
        Tell(IDS_NOTHING_TO_CUT, "There is nothing to cut.");
        return Refused;
    }
    // The spool dialog runs before the device is bound, and the settings are saved only after
    // IDOK.
    if (plotter_.useSpooler) {
        if (host_.RunSpoolDialog() != IDOK) return Refused;
        settings_.Save(job_.session);
    }

    const int sheets = job_.GetSheetCount();
    host_.ShowSheet(0);
    // A tiled roll job cuts its panels once.
    plotter_.copies = job_.IsTiled() && !job_.manualFeed ? 1 : job_.copies;
    SheetTexts(0, sheets);

    abortHandler.aborted = 0;
    if (!Attach()) {
        // Told through the host; nothing is sent.
        plotter_.Detach();
        return Failed;
    }
    // The clip is in steps, and x spans from 0 to the maximum on whichever side it lies: a maximum
    // of -4000 gives -4000..0.
    const floatBBox clip(std::min(0L, long(plotter_.GetMaxXStep())), 0,
                         std::max(0L, long(plotter_.GetMaxXStep())), float(plotter_.GetMaxYStep()));
    if (!SheetsFit(sheets, clip)) {
        plotter_.Detach();
        return Refused;
    }
    const bool port = !plotter_.isPlotFile();
    const bool spooling = plotter_.useSpooler != 0;
    // The head is parked after the last sheet unless the device settings disable it.
    const int leaveHead = !DeviceSettings(settings_.currentPlotter).DisableLeaveHeadAt();

    host_.SetStatus(1);
    plotter_.Init(1);
    StartSheet();

    int sheet = 0;
    bool declined = false;
    for (; sheet < sheets; ++sheet) {
        if (plotter_.aborted) break; // the job could not be opened
        if (sheet > 0) {
            host_.ShowSheet(sheet);
            // Spooled sheets follow without a question; Exit ends the previous sheet's job before
            // the next Init.
            if (spooling) {
                plotter_.Exit();
            } else {
                host_.SetStatus(0);
                if (Tell(IDS_NEXT_SHEET, "Cut the next sheet?", {}, {},
                         MB_YESNO | MB_ICONQUESTION) != IDYES) {
                    declined = true;
                    // A declined port is ended here. For a file, the break leads to the End below,
                    // which closes the file with the sheets cut so far.
                    if (port) {
                        host_.SetStatus(1);
                        plotter_.Exit();
                    }
                    break;
                }
            }
            host_.SetStatus(1);
            SheetTexts(sheet, sheets);
            // A port or a spool job is opened again for each sheet; a file stays open and only has
            // its head position set.
            if (spooling || port)
                plotter_.Init(1);
            else
                plotter_.SetHeadPos();
            StartSheet();
        }
        job_.RunSheet(clip, sheet);
        // Where the cut stopped, the rest of the job is skipped.
        if (plotter_.aborted) break;
        if (sheet == sheets - 1 && leaveHead) Park(settings_.headPos, clip);
        // Each spool job file is a job of its own, ended like one.
        if (port || spooling) plotter_.End();
        host_.SetStatus(0);
    }

    // One output file (or print queue job) for the whole job is closed after its last sheet.
    // A close that fails (a full disk, a queue that does not take the job) is told by the
    // driver and aborts the job: it is not finished.
    if (!plotter_.aborted && !port && !spooling) {
        host_.SetStatus(1);
        plotter_.End();
        host_.SetStatus(0);
    }
    if (plotter_.aborted) {
        // The sheet begun is closed (its driver ends what it began); a spooled sheet that
        // stopped is no job for the spooler.
        CString spoolFile = plotter_.spoolFile;
        plotter_.Exit();
        if (spooling && !spoolFile.IsEmpty()) DeleteFileA(spoolFile);
        plotter_.spoolFile = "";
        // Read before Detach. A stop the user did not ask for is a device failure, and the driver
        // has already told the user why.
        bool user = abortHandler.aborted != 0;
        plotter_.Detach();
        host_.SetStatus(0);
        if (!user) return Failed;
        Tell(IDS_CUT_STOPPED, "The cut was stopped in sheet %s of %s.", std::to_string(sheet + 1),
             std::to_string(sheets));
        return Stopped;
    }
    plotter_.spoolFile = "";
    plotter_.Detach();
    // Uses the driver's own text for the sheet count, or the generic text when the driver has
    // none.
    CString finished = plotter_.FinishedText(sheets);
    if (finished.IsEmpty()) finished = JobSheetText(IDS_JOB_FINISHED, "The job is finished.");
    host_.Tell(finished, MB_OK | MB_ICONINFORMATION);
    // Runs even for a declined run, since the head has moved there too.
    FollowHead();
    return declined ? Declined : Finished;
}

// Refuses files and print queues. The head is counted from zero before and after Home, so
// FollowHead starts from a head at 0,0.
CutRun::Outcome CutRun::Home() {
    abortHandler.aborted = 0;
    if (!Attach()) {
        plotter_.Detach();
        return Failed;
    }
    const std::string device = plotter_.GetDeviceName();
    if (!DeviceTakesHeadMoves(device.c_str())) {
        // Opening a file for a move home would replace the job it holds.
        plotter_.Detach();
        Tell(IDS_NO_HEAD_TO_MOVE,
             "\"%s\" is a file or a print queue: there is no head to move from here.", device, {},
             MB_OK | MB_ICONINFORMATION);
        return Refused;
    }
    host_.SetStatus(1);
    plotter_.Init(1);
    plotter_.HPStart();
    plotter_.HPEnd();
    plotter_.headX = plotter_.headY = 0;
    plotter_.Home();
    plotter_.Reset();
    plotter_.Exit();
    host_.SetStatus(0);
    bool failed = plotter_.aborted != 0;
    plotter_.headX = plotter_.headY = 0;
    FollowHead();
    plotter_.Detach();
    return failed ? Failed : Finished;
}

// Converts the length to steps, goes from home to (0, length) and back home, then zeroes the head
// as Home does. The count only picks the speed.
CutRun::Outcome CutRun::CutOff(float length, int count) {
    abortHandler.aborted = 0;
    if (!Attach()) {
        plotter_.Detach();
        return Failed;
    }
    host_.SetStatus(1);
    plotter_.Init(1);
    plotter_.headX = plotter_.headY = 0;
    plotter_.Home();
    plotter_.Reset();
    plotter_.SetSpeed(count != 0);
    LONG l = plotter_.InSteps(length);
    plotter_.MoveTo(0, l);
    plotter_.LineTo(0, l);
    plotter_.Home();
    plotter_.Reset();
    plotter_.Exit();
    host_.SetStatus(0);
    bool failed = plotter_.aborted != 0;
    plotter_.headX = plotter_.headY = 0;
    FollowHead();
    plotter_.Detach();
    return failed ? Failed : Finished;
}
