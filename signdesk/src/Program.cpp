// The program: its one application object, handed the services its wiring (ProgramWiring.cpp)
// fills before it starts.

#include <app/CSignApp.h>

#include "ProgramWiring.h"

CSignApp theApp;

namespace {
bool Wired() {
    WireProgram(theApp);
    return true;
}

const bool programWired = Wired();
} // namespace
