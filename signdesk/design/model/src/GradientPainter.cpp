/*
 * Paints gradient bands onto a device context. On a device that takes PostScript passthrough, each
 * band is written as PostScript: its path becomes an even-odd clip and is filled in the band
 * colour, all inside save and restore so the clip ends with the band. Any other device gets the
 * band filled with a solid brush and a null pen, and the previous brush and pen are put back
 * afterwards.
 */
#include "model/Gradient.h"

#include <mfc/CDC.h>
#include <mfc/CGdiObject.h>
#include <pathkit/Path.h>
#include <pathkit/PathDraw.h>
#include <support/CPrinterStream.h>
#include <pathkit/StreamArgs.h>
#include <win32/wingdi.h>

#include "PostScriptText.h"

void GradientPainter::PaintBand(COLORREF color, Path& band, const floatTMatrix& toDevice) {
    if (m_pDC == nullptr) return;
    if (IsPostScriptDevice(m_pDC)) {
        PaintPostScriptBand(color, band, toDevice);
        return;
    }
    CBrush brush(color);
    CPen pen(PS_NULL, 1, 0);
    CBrush* pOldBrush = m_pDC->SelectObject(&brush);
    CPen* pOldPen = m_pDC->SelectObject(&pen);
    ::Paint(m_pDC, toDevice, band, PP_FILL | (m_bDraft ? PP_NO_CLIP_TEST : 0));
    m_pDC->SelectObject(pOldBrush);
    m_pDC->SelectObject(pOldPen);
}

void GradientPainter::PaintPostScriptBand(COLORREF color, Path& band, const floatTMatrix& toDevice) {
    CPrinterStream out(m_pDC, 16382);
    out << "save" << EndLine();
    // When the path is not written, only the save and restore pair goes out.
    if (WritePSPath(out, toDevice, band)) {
        out << "eoclip" << EndLine() << "gsave" << EndLine();
        WritePSColor(out, color);
        out << "eofill" << EndLine() << "grestore" << EndLine();
    }
    out << "restore" << EndLine();
    out.Flush();
}
