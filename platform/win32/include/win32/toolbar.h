#pragma once
// The tool-bar control's records and the messages that add images and buttons to a bar.

#include <cstdint>

#include "win32/base.h"
#include "win32/user.h"

// TB_ADDBITMAP: wParam the number of images, lParam a TBADDBITMAP. Answers the index of the
// first image added, or -1.
constexpr UINT TB_ADDBITMAP = WM_USER + 19;
// TB_ADDBUTTONS: wParam the number of records, lParam the TBBUTTON array. Answers TRUE, or
// FALSE when nothing was added.
constexpr UINT TB_ADDBUTTONSA = WM_USER + 20;
constexpr UINT TB_ADDBUTTONS = TB_ADDBUTTONSA;
constexpr UINT TB_BUTTONCOUNT = WM_USER + 24;

// Without an instance, nID is the bitmap's handle (the bar copies its images); else the
// BITMAP resource nID of that module.
struct TBADDBITMAP {
    HINSTANCE hInst;
    UINT_PTR nID;
};
using LPTBADDBITMAP = TBADDBITMAP*;

constexpr BYTE TBSTATE_CHECKED = 0x01;
constexpr BYTE TBSTATE_PRESSED = 0x02;
constexpr BYTE TBSTATE_ENABLED = 0x04;
constexpr BYTE TBSTATE_HIDDEN = 0x08;
constexpr BYTE TBSTATE_INDETERMINATE = 0x10;

constexpr BYTE TBSTYLE_BUTTON = 0x00;
constexpr BYTE TBSTYLE_SEP = 0x01;
constexpr BYTE TBSTYLE_CHECK = 0x02;
constexpr BYTE TBSTYLE_GROUP = 0x04;
constexpr BYTE TBSTYLE_CHECKGROUP = TBSTYLE_GROUP | TBSTYLE_CHECK;

// One button: iBitmap its image (a separator: its width, 0 for the default), idCommand its
// command (a separator may carry an id for a control placed over it).
struct TBBUTTON {
    int iBitmap;
    int idCommand;
    BYTE fsState;
    BYTE fsStyle;
    BYTE bReserved[6];
    DWORD_PTR dwData;
    std::intptr_t iString;
};
using LPTBBUTTON = TBBUTTON*;
using LPCTBBUTTON = const TBBUTTON*;
