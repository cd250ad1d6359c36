// The program: its parts wired (ProgramWiring.cpp) before its one application object starts.

#include <app/CSignApp.h>

#include "ProgramWiring.h"

namespace {
bool Wired() {
    WireProgram();
    return true;
}

const bool programWired = Wired();
} // namespace

CSignApp theApp;
