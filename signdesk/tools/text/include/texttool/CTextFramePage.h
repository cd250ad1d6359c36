#pragma once
// The text frame's page (279): its text, font, fit and place modes, alignment, spacings and
// switches, and through the frame size dialog (355) its rectangle, margins, character
// alignment and auto baseline shift. Applied to an attached frame it writes every value back
// and lays the frame out; the text tool shows it alone for a frame drawn as a band and reads
// the values on OK.

#include <memory>

#include <app/ToolOptions.h>
#include <mfc/CControls.h>
#include <mfc/CDialog.h>
#include <mfc/CPropertySheet.h>
#include <mfc/CString.h>
#include <pathkit/BBox.h>
#include <text/CharStyle.h>
#include <text/FontFolders.h>

#include "texttool/CLetteringEdit.h"

class CFontDisplay;
class CSignDoc;
class CTextFrame;

class CFrameSizeDlg : public CDialog {
public:
    CFrameSizeDlg();
    float left = 0, bottom = 0, width = 100, height = 50;
    float marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
    int charAlignment = 1;
    int autoBaselineShift = 0;
    // What the page button gives: the design's page, mm.
    float pageWidth = 0, pageHeight = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnPageSize();
    DECLARE_MESSAGE_MAP()
};

class CTextFramePage : public CPropertyPage {
public:
    CTextFramePage();
    ~CTextFramePage() override;

    // Takes every value of the frame; Apply writes them back into it. Without options handed
    // before, the page takes those of the design's program, and its default character spacing
    // from the program's settings.
    void Attach(CTextFrame* frame, CSignDoc* doc);
    // A new frame of the page's values, in its rectangle.
    CTextFrame* MakeFrame() const;

    CString text, fontName;
    int fitMode = 1, placeMode = 1, alignment = 0;
    float charSpacing = 5, wordSpacing = 40, lineSpacing = 120, aspect = 100; // percent
    int autoKerning = 0, customKerning = 1, resetMatrix = 0, vertical = 0, reversed = 0, weld = 0;
    float left = 0, bottom = 0, width = 100, height = 50;
    float marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
    int charAlignment = 1, autoBaselineShift = 0;
    float pageWidth = 0, pageHeight = 0;
    // Fonts that space themselves (installed faces) take no extra character spacing: the
    // choice kept in the tools' options when the page is handed them, else the page's own.
    TextToolOptions* options = nullptr;
    // The character spacing (units of the size) that auto spacing gives a font that does not
    // space itself: the caller's current one, else the settings' of the design's program.
    float defaultCharSpacing = CharStyle{}.charSpacing;
    // The fonts the page offers and shows: the caller's, else those of the design's program's
    // settings, else the running program's.
    FontFolders folders;
    int& AutoSpacingOption() {
        return options != nullptr ? options->AutoSpacingOption : ownAutoSpacing;
    }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnApply() override;
    // A change in any control brings Apply to life.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnSizeButton();
    void OnSpacingChange();
    void OnFontChange();
    void OnFontDropDown();
    void OnFontCloseUp();
    void RefreshSpacing();
    DECLARE_MESSAGE_MAP()

private:
    // The text: letters the code page lacks are left out, as in lettering.
    CLetteringEdit textField;
    CComboBox fontList;
    // Above the font list while it is open.
    std::unique_ptr<CFontDisplay> preview;
    CTextFrame* frame = nullptr;
    CSignDoc* doc = nullptr;
    floatBBox openedBox{0, 0, 0, 0};
    BOOL hasMatrix = FALSE;
    // The controls hold the values: later changes are the user's.
    BOOL shown = FALSE;
    int ownAutoSpacing = 1;
};
