#pragma once
// A sample text drawn in a font, in a child window of its own ("FontDisplay", id 1139): the
// font lists show it beside or above themselves while they are open.

#include <mfc/CString.h>
#include <mfc/CWnd.h>
#include <pathkit/Path.h>
#include <text/FontFolders.h>

class CDC;
class GeneralFont;

class CFontDisplay : public CWnd {
public:
    CFontDisplay();

    // A visible child of parent at rect (parent's client coordinates).
    BOOL Create(CWnd* parent, const RECT& rect);
    using CWnd::Create;
    // Draws text (empty: the program's sample) in the named font; nothing happens for the
    // font shown last or once the window is gone.
    void SetSample(const char* fontName, const char* text);

    // The glyphs of text in em units side by side from 0, each after the last one's advance
    // and gap (em); codes the font lacks are left out.
    static void BuildSample(GeneralFont* font, const CString& text, float gap, Path& out);
    // Paints outline filled (and outlined with stroke) into area, fitted with the margin
    // and upright.
    static void PaintFitted(CDC* dc, const CRect& area, Path& outline, BOOL stroke);

    FontFolders folders;
    CString shownFont;
    Path outline;

protected:
    void OnPaint();
    DECLARE_MESSAGE_MAP()
};
