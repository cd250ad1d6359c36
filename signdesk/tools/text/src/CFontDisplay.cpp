/*
 * Lays out a sample string as one outline path in a chosen font, and paints such a path scaled
 * into a rectangle, inside a small child window that shows the sample. BuildSample places glyph
 * after glyph along a pen position. PaintFitted maps the path's box onto a client rectangle and
 * flips y. SetSample rebuilds the stored outline only when the font name changes, and OnPaint
 * draws a grey background and then that outline. SetSample does nothing until Create has made the
 * window.
 */
#include "texttool/CFontDisplay.h"

#include <memory>

#include <mfc/CClientDC.h>
#include <mfc/CDC.h>
#include <mfc/CGdiObject.h>
#include <mfc/CGdiSelection.h>
#include <pathkit/PathDraw.h>
#include <pathkit/TMatrix.h>
#include <text/CharCodes.h>
#include <text/FontRegistry.h>
#include <text/GeneralFont.h>
#include <win32/user.h>

#include "texttool/TextToolIds.h"

BEGIN_MESSAGE_MAP(CFontDisplay, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

CFontDisplay::CFontDisplay() = default;

BOOL CFontDisplay::Create(CWnd* parent, const RECT& rect) {
    // A missing parent or a parent without a window makes creation fail, and no window is made.
    if (parent == nullptr || parent->m_hWnd == nullptr) return FALSE;
    return CreateEx(0, AfxRegisterWndClass(0), "FontDisplay", WS_CHILD | WS_VISIBLE, rect, parent,
                    IDC_TEXT_FONT_PREVIEW);
}

// Clears out first, so a null font gives an empty path. Each drawn glyph is shifted so its left
// edge sits at the pen. Example: pen 0, glyph box left 0.05, char width 0.65, gap 0.1: the glyph
// moves by -0.05 and the next pen is 0.75.
void CFontDisplay::BuildSample(GeneralFont* font, const CString& text, float gap, Path& out) {
    out = Path();
    if (font == nullptr) return;
    float pen = 0;
    int pos = 0;
    while (pos < text.GetLength()) {
        const std::uint16_t code = GetNextCharCode(text, pos);
        // A zero code ends the sample, and any text after it is not laid out.
        if (code == 0) break;
        Path glyph;
        if (font->GetCharPath(code, glyph) && glyph.subPaths.Filled() > 0) {
            glyph.Prepare();
            glyph.Transform(font->glyphMatrix);
            glyph.Prepare();
            // Read after the glyph matrix is applied, so the left edge is in the same units as the
            // pen.
            const float left = glyph.accBox.left;
            glyph.Transform(floatTMatrix(1, 0, 0, 1, pen - left, 0));
            glyph.Prepare();
            float advance = font->GetCharWidth(code);
            // The negated test also catches NaN. A width that is not positive falls back to the
            // glyph box width.
            if (!(advance > 0)) advance = glyph.accBox.right - glyph.accBox.left;
            out.Concat(glyph);
            pen += advance + gap;
        } else {
            // A code without a filled outline still moves the pen when the font gives it a
            // positive width.
            const float advance = font->GetCharWidth(code);
            if (advance > 0) pen += advance + gap;
        }
    }
    out.Prepare();
    // Sub-paths moved in keep their boxes; the path's own are united from them.
    out.RefreshBBoxes();
}

void CFontDisplay::PaintFitted(CDC* dc, const CRect& area, Path& shape, BOOL stroke) {
    // With no device context or an empty shape, nothing is drawn.
    if (dc == nullptr || shape.subPaths.Filled() == 0) return;
    const floatBBox client{float(area.left), float(area.top), float(area.right),
                           float(area.bottom)};
    floatTMatrix m;
    TransferBBox(shape.accBox, client, m, 0, 1, 0, 0, 5);
    // y grows upwards in the glyphs, downwards on the screen.
    m *= floatTMatrix(1, 0, 0, -1, 0, float(area.top + area.bottom));
    CBrush black(RGB(0, 0, 0));
    CGdiSelection brushSelection(dc, &black);
    Paint(dc, m, shape, PP_FILL);
    // The stroke is drawn over the fill with the same matrix.
    if (stroke) Paint(dc, m, shape, PP_STROKE);
}

void CFontDisplay::SetSample(const char* fontName, const char* text) {
    if (m_hWnd == nullptr || !::IsWindow(m_hWnd)) return;
    const CString name(fontName != nullptr ? fontName : "");
    // An unchanged font name returns here, so new text with the same font does not rebuild the
    // outline.
    if (name == shownFont) return;
    CString sample(text != nullptr ? text : "");
    // Empty text falls back to the sample string resource, and then to a fixed string.
    if (sample.IsEmpty() && !sample.LoadString(IDS_FONT_SAMPLE)) sample = "AaBbCc";
    shownFont = name;
    // An empty name gives a null font and so an empty outline.
    std::unique_ptr<GeneralFont> font(name.IsEmpty() ? nullptr : CreateFontByName(name, folders));
    BuildSample(font.get(), sample, 0.1f, outline);
    Invalidate(TRUE);
    // Repaints at once rather than waiting for the next paint message.
    UpdateWindow();
}

void CFontDisplay::OnPaint() {
    CPaintDC dc(this);
    CRect area;
    GetClientRect(&area);
    CBrush grey(RGB(192, 192, 192));
    CGdiSelection brushSelection(&dc, &grey);
    dc.Rectangle(&area);
    // The grey brush is put back before PaintFitted selects its own black one.
    brushSelection.Restore();
    PaintFitted(&dc, area, outline, TRUE);
}
