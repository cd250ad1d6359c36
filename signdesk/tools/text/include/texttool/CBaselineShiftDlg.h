#pragma once
// The baseline-shift table of a font (383): per character and direction a shift in percent
// of the size, shown on the character in the preview, stored in the font's ".wbs" file. OK
// writes the table only when it changed, and a shift is stored only when the user set one.

#include <memory>

#include <mfc/CControls.h>
#include <mfc/CDialog.h>
#include <mfc/CString.h>
#include <pathkit/Path.h>
#include <pathkit/TMatrix.h>
#include <support/CMouseEventButton.h>
#include <text/FontFolders.h>

class GeneralFont;

class CBaselineShiftDlg : public CDialog {
public:
    CBaselineShiftDlg();
    ~CBaselineShiftDlg() override;

    CString fontName;
    FontFolders folders;
    CString character; // the current character (its first code)
    float shift = 0;   // percent
    int vertical = 0;
    // The preview's vertical line: left edge, middle, right edge of the glyph; the caller keeps
    // it between dialogs.
    int reference = 1;

    // The table was changed (and OK wrote it).
    BOOL tableChanged = FALSE;
    GeneralFont* Font() const { return font.get(); }
    // Client pixels of the preview from glyph units (em), upright.
    floatTMatrix PreviewMatrix() const;
    // The glyph of the current character, em units.
    Path glyph;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnFontChosen();
    void OnCharacterDone();
    void OnShiftEdited();
    void OnListChosen();
    void OnStore();
    void OnDeleteRecord();
    void OnClear();
    void OnShowStored();
    void OnTakeOver();
    void OnPreviewEvent();
    void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT item);
    DECLARE_MESSAGE_MAP()

private:
    void LoadFont();
    void FillList();
    void Refresh();
    std::uint16_t CurrentCode() const;
    BOOL Store();
    // The reference line for a shift (percent), in client pixels.
    void LineEnds(float shiftValue, POINT& a, POINT& b) const;
    void DrawLine(CDC* dc, float shiftValue) const;
    // The shift whose line passes through the client point, rounded to a tenth.
    float ShiftAt(POINT at) const;

    std::unique_ptr<GeneralFont> font;
    CComboBox fontList;
    CMouseEventButton preview;
    BOOL dragging = FALSE;
    float dragValue = 0;
    // The field holds a value the user gave since it was last shown.
    BOOL shiftEdited = FALSE;
    BOOL showing = FALSE;
};
