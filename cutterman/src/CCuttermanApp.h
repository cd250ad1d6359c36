#pragma once
// The installer's application object: the program entry connects the display and hands the
// command line here; the run is RunCutterman's, its status the program's.

#include <mfc/CWinApp.h>

class CCuttermanApp : public CWinApp {
public:
    CCuttermanApp();
    BOOL InitInstance() override;
    int Run() override;
    // Also the exit processing of a lost display: the run's lock goes.
    int ExitInstance() override;
};
