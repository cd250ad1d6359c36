#pragma once
// The program's image filter plug-ins: the one host, the list file of the filters found and
// of the chosen folders ("signdesk.plg" in the data folder, an INI file), the filter menu
// and a run on a picture.

#include <mfc/CString.h>

class AbortHandler;
class CDib;
class CMenu;
class PhotoShopInterface;

// Made at first use; ShutDownFilterHost unloads its module at exit.
PhotoShopInterface& FilterHost();
void ShutDownFilterHost();

CString FilterListPath();
// "Main" "Number of Filters", then per filter section "i": "Cathegory", "Name", "Entry",
// "Module".
void SaveFilterList(const char* path);
// The host's list becomes the file's, in the file's order; a missing file gives none. A
// count beyond what the list holds is cut to it.
void LoadFilterList(const char* path);
// Appends to parent one popup per run of filters of one category (filters without one as
// items of parent itself), each filter whose module file exists as item firstId + i (filters whose file is gone keep their index, without an
// item; none past ID_FILTER_LAST). Loads the list file first when the host's list is empty.
void BuildFilterMenu(CMenu* parent, unsigned firstId);
// Runs filter i on the picture after the plug-in's own dialog; tells the user when the
// module cannot be loaded (-2) or has no entry (-3). Returns the host's result.
int RunPhotoShopFilter(int i, AbortHandler* handler, CDib& image);
