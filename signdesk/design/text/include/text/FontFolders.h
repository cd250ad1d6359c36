#pragma once
// Where lettering finds fonts: the registry of the installed fonts, the folder of the native
// ".wft" fonts and the kerning and baseline-shift files (".wkp", ".wbs") kept per font. The
// program's come from its settings ("FontDirectory", "KerningDirectory") and its registry;
// an empty folder: no such folder, nothing read or written; no registry: only the installed
// faces are known by name.

#include "mfc/CString.h"

class FontRegistry;

struct FontFolders {
    CString fontFolder;
    CString kerningFolder;
    FontRegistry* registry = nullptr; // not owned
};
