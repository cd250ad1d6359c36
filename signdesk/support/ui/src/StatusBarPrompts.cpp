/*
 * Shows prompts in status pane 0 and paints them at once. A busy prompt gains one '=' per step and
 * starts afresh every sixty steps, with the count kept in the frame.
 */
#include "support/StatusBarPrompts.h"

#include <mfc/CString.h>

namespace {

void ShowText(StatusBarFrame& frame, const CString& text) {
    CStatusBar* bar = frame.GetStatusBar();
    if (bar == nullptr || bar->m_hWnd == nullptr) return;
    bar->SetPaneText(0, text, TRUE);
    bar->UpdateWindow();
}

} // namespace

void ShowStatusBarPrompt(StatusBarFrame& frame, UINT stringId) {
    CString text;
    text.LoadString(stringId);
    ShowText(frame, text);
}

void StartStatusBarBusy(StatusBarFrame& frame) {
    frame.busySteps = 0;
    ShowStatusBarPrompt(frame, IDS_BUSY);
}

void StepStatusBarBusy(StatusBarFrame& frame) {
    CStatusBar* bar = frame.GetStatusBar();
    int& busySteps = frame.busySteps;
    // Counts 0, 60 and 120 show the bare prompt; count 1 adds the first '=', and count 59 the
    // fifty-ninth.
    if (busySteps % 60 == 0 || bar == nullptr) {
        ShowStatusBarPrompt(frame, IDS_BUSY);
    } else {
        ShowText(frame, bar->GetPaneText(0) + "=");
    }
    // Wraps to 0 instead of overflowing; 0 shows the prompt afresh as well.
    busySteps = busySteps == 0x7FFFFFFF ? 0 : busySteps + 1;
}
