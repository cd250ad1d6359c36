#pragma once
// Resource and command ids of the font-editing tool.

// Commands: the cells into a new font file; the selected outline as one glyph of the font.
#define ID_FONTEDIT_NEW_FONT 32968
#define ID_FONTEDIT_STORE_GLYPH 32969
// The tool's options bar: font list and character-code field.
#define IDR_FONTEDIT_TOOLBAR 272
#define IDC_FONTEDIT_FONT 1548
#define IDC_FONTEDIT_CODE 1549
// Messages: the font file could not be made, a glyph could not be written, the font is not
// of the editor's kind.
#define IDS_FONTEDIT_CREATE_FAILED 266
#define IDS_FONTEDIT_WRITE_FAILED 267
#define IDS_FONTEDIT_WRONG_KIND 273
// The character-code dialog's prompt when a glyph is stored.
#define IDS_FONTEDIT_CODE_PROMPT 268
// The view's commands the tool takes over: delete the selection, import (handed to the
// selection tool).
#define ID_FONTEDIT_DELETE 32800
#define ID_FONTEDIT_IMPORT 32828
