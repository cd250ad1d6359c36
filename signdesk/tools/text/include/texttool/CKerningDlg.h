#pragma once
// The kerning pairs of a font (263): a pair of characters and its kerning in percent of the
// em, shown on the two glyphs in the preview, where the second glyph can be dragged; the
// font's ".wkp" file is written when the table changed. OK stores the pair only when the
// user gave it a value, so an untouched pair adds no record that overrides the font.

#include <cstdint>
#include <memory>

#include <mfc/CControls.h>
#include <mfc/CDialog.h>
#include <mfc/CString.h>
#include <pathkit/Path.h>
#include <pathkit/TMatrix.h>
#include <support/CMouseEventButton.h>
#include <text/FontFolders.h>

class GeneralFont;

class CKerningDlg : public CDialog {
public:
    CKerningDlg();
    ~CKerningDlg() override;

    CString fontName;
    FontFolders folders;
    CString pair;    // two characters
    float value = 0; // percent of the em
    // The table changed since the font was loaded (OK wrote it).
    BOOL modified = FALSE;
    // The table changed at some time while the dialog was open.
    BOOL tableChanged = FALSE;

    GeneralFont* Font() const { return font.get(); }
    // Client pixels of the preview from the first glyph's em units; the second glyph's for
    // a kerning value (percent).
    floatTMatrix FirstMatrix() const;
    floatTMatrix SecondMatrix(float kerning) const;
    Path first, second; // em units

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnFontChosen();
    void OnPairEdited();
    void OnValueEdited();
    void OnListChosen();
    void OnSet();
    void OnShow();
    void OnDeletePair();
    void OnCopyTable();
    void OnClearAll();
    void OnPreviewEvent();
    void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT item);
    DECLARE_MESSAGE_MAP()

private:
    void LoadFont();
    void FillList();
    void Refresh();
    void ShowValue(float v);
    void EnableCommands();
    void DrawPicture(CDC* dc, float kerning);
    bool Codes(std::uint16_t& a, std::uint16_t& b) const;

    std::unique_ptr<GeneralFont> font;
    CComboBox fontList;
    CMouseEventButton preview;
    BOOL showing = FALSE;
    // The value field holds a value the user gave since it was last shown.
    BOOL valueEdited = FALSE;
    BOOL dragging = FALSE;
    CPoint dragStart{0, 0};
    float dragValue = 0, dragFrom = 0;
};
