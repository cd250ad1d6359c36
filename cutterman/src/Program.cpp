// The installer program: its one application object; main() is the program entry's, which
// checks the command line before it looks for the display.

#include <appmain/ArgumentCheck.h>

#include "CCuttermanApp.h"
#include "Cutterman.h"

CCuttermanApp theApp;

namespace {
const bool argumentsChecked = (SdSetArgumentCheck(&CheckCommandLine), true);
} // namespace
