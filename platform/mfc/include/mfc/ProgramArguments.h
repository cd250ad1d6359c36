#pragma once
// The program's arguments as AfxWinMain took them (less argv[0] and the entry's own), for
// programs that read their command line whole rather than through CCommandLineInfo.

#include <string>
#include <vector>

#include "mfc/export.h"

MFC_API const std::vector<std::string>& AfxProgramArguments();
