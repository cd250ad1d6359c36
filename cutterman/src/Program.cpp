// The installer program: its one application object; main() is the program entry's.

#include "CCuttermanApp.h"

CCuttermanApp theApp;
