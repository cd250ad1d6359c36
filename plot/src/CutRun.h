#pragma once
// The cut page's operations on the device: the job run (Cut), Home and the cut-off, and
// the page's abort handler. The run binds the job's session plotter; what the user sees and
// answers goes through CutRunHost: the run itself opens no window and makes no sound.

#include <string>

#include <mfc/CString.h>
#include <pathkit/AbortHandler.h>
#include <pathkit/BBox.h>

#include <win32/user.h>

#include "plot/Plotter.h"

class CutSettings;
class PlotJob;
struct Plottable;

// The page's side: showing a sheet, the busy status, the spool-job dialog, and the run's
// reports and questions.
class CutRunHost {
public:
    virtual ~CutRunHost() = default;
    // The current sheet changed (0-based): label, page data, preview.
    virtual void ShowSheet(int) {}
    // The busy text on or off.
    virtual void SetStatus(int) {}
    // Edits the spool texts; IDOK goes on.
    virtual int RunSpoolDialog();
    // A report or a question in the framework's message box style (MB_OK or MB_YESNO with an
    // icon); answers IDOK, IDYES or IDNO.
    virtual int Tell(const char* text, UINT style) = 0;
    // The user pressed Escape while cutting, before the question whether to stop.
    virtual void Alert() {}
};

// Polls the thread's queue during a run: Escape asks the host whether to stop (message 45),
// and a Yes aborts the plotter's job; paint messages are let through, everything else
// dropped.
class CutAbortHandler : public AbortHandler {
public:
    CutAbortHandler(Plotter& plotter, CutRunHost& host) : plotter_(plotter), host_(host) {}

    void SetStage(const char* text, float from, float to) override;
    void SetProgress(float percent) override;
    void CheckAbort() override;

private:
    Plotter& plotter_;
    CutRunHost& host_;
};

class CutRun {
public:
    enum Outcome {
        Finished,
        Refused,  // a check or the user stopped it before anything was sent
        Stopped,  // the user aborted while cutting
        Failed,   // the device failed; the host was told why
        Declined, // the next sheet was declined
    };

    CutRun(PlotJob& job, CutSettings& settings, CutRunHost& host);
    ~CutRun();
    CutRun(const CutRun&) = delete;
    CutRun& operator=(const CutRun&) = delete;

    Outcome Cut();
    Outcome Home();
    // Cuts across the media at `length` mm; count non-zero: at the cut speed.
    Outcome CutOff(float length, int count);

    // The extent of sheet n in millimetres: every copy or panel placed on it.
    floatBBox SheetBox(int sheet);
    // What stops a run before the device is bound; empty when nothing does. Told by Cut
    // through the host.
    CString CheckSettings();

    CutAbortHandler abortHandler;

private:
    bool Attach();
    void StartSheet();
    void Park(int headPos, const floatBBox& clip);
    void FollowHead();
    bool SheetsFit(int sheets, const floatBBox& clip);
    void SheetTexts(int sheet, int sheets);
    int Tell(UINT id, const char* fallback, const std::string& first = {},
             const std::string& second = {}, UINT style = MB_OK | MB_ICONEXCLAMATION);

    PlotJob& job_;
    Plotter& plotter_;
    CutSettings& settings_;
    CutRunHost& host_;
    Plotter::Teller previousTeller_;
};
