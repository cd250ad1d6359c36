#pragma once
// The program's folder chooser: the framework's on the program's template 1536.

#include <mfc/CFolderDialog.h>

inline constexpr UINT FolderDialogTemplate = 1536;
