#pragma once
// Commands of the selection tools that stand in the program's menus. The resource sources
// include this header, so the numbers live here only.

#define ID_GUIDE_PROPERTIES 33063 // the guide line under the last right press: its dialog
#define ID_GUIDE_DELETE 33064     // ... removed
#define ID_GUIDE_EDIT 33066       // ... edited by its own tool
#define ID_DESKEW_TOOL 32938      // the deskew tool over the current tool
#define ID_DESKEW_LINE 32939      // the transformation tool: the line under the pointer levelled
