/*
 * Passes each busy-indicator call on to the one indicator SetBusyIndicator installed; while none
 * is installed, or after null is installed, each call does nothing.
 */
#include "support/BusyIndicator.h"

namespace {

BusyIndicator* installed = nullptr;

} // namespace

void SetBusyIndicator(BusyIndicator* indicator) {
    installed = indicator;
}

void StartBusyIndicator() {
    if (installed) installed->StartBusyIndicator();
}

void ShowBusyPrompt() {
    if (installed) installed->ShowBusyPrompt();
}

void StepBusyIndicator() {
    if (installed) installed->StepBusyIndicator();
}

void EndBusyIndicator() {
    if (installed) installed->EndBusyIndicator();
}
