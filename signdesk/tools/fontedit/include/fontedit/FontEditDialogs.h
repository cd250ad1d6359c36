#pragma once
// The font editor's two small dialogs: where a new font file goes, and which code a glyph is
// stored under.

#include <mfc/CDialog.h>
#include <mfc/CString.h>

// Dialog 276: the folder and the file name of a new font.
class CNewFontFileDlg : public CDialog {
public:
    CNewFontFileDlg();
    CString folder;
    CString name;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// Dialog 277: the character code, hexadecimal.
class CGlyphCodeDlg : public CDialog {
public:
    CGlyphCodeDlg();
    CString code;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
