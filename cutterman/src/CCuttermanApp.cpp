/*
 * Hands the program's arguments to RunCutterman and returns its status; on exit, any run lock
 * still held is released before the base class's exit.
 */
#include "CCuttermanApp.h"

#include <mfc/ProgramArguments.h>

#include "Cutterman.h"
#include "InstallerFiles.h"

CCuttermanApp::CCuttermanApp() : CWinApp("cutterman") {}

BOOL CCuttermanApp::InitInstance() {
    return TRUE;
}

int CCuttermanApp::Run() {
    return RunCutterman(AfxProgramArguments());
}

int CCuttermanApp::ExitInstance() {
    RunLock::ReleaseHeld();
    return CWinApp::ExitInstance();
}
