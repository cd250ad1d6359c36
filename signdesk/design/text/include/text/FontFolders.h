#pragma once
// Where lettering finds the files of fonts: the native ".wft" fonts and the kerning and
// baseline-shift files (".wkp", ".wbs") kept per font. The program's come from its settings
// ("FontDirectory", "KerningDirectory"); empty: no such folder, nothing read or written.

#include "mfc/CString.h"

struct FontFolders {
    CString fontFolder;
    CString kerningFolder;
};
