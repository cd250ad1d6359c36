/*
 * Writes a fountain fill as flat-coloured bands cut to one coloured path, sending them to
 * whichever writer was given at construction. Write loads the gradient settings into this object
 * and calls Render, which calls PaintBand back once per band. Each band is moved to device space
 * and sectioned against the object path. The WPF writer gets the result as one coloured path; the
 * AI writer gets its closed sub-paths filled between "*u" and "*U".
 */
#include "model/FountainBandWriter.h"

#include "pathkit/AIWriter.h"
#include "pathkit/ColorWPFWriter.h"
#include "pathkit/OutStream.h"
#include "pathkit/PathCombination.h"
#include "pathkit/StreamArgs.h"

FountainBandWriter::FountainBandWriter(const ColorPath& path, const floatTMatrix& m,
                                       AIWriter& writer)
    : m_path(path), m_matrix(m), m_pAI(&writer) {}

FountainBandWriter::FountainBandWriter(const ColorPath& path, const floatTMatrix& m,
                                       ColorWPFWriter& writer)
    : m_path(path), m_matrix(m), m_pWPF(&writer) {}

void FountainBandWriter::Write(const Gradient& fill, const floatBBox& area, float step) {
    // Only the Gradient part is assigned; the path, matrix and writer set at construction stay.
    Gradient::operator=(fill);
    Render(m_matrix, area, step);
}

void FountainBandWriter::PaintBand(COLORREF color, Path& band, const floatTMatrix& toDevice) {
    Path shape(band);
    shape.Transform(toDevice);
    shape.Invalidate(SP_ALL_INVALID);
    Path object(m_path);
    ColorPath piece;
    Path cut(Path::ValidAccuracy(m_path.accuracy));
    SafeSection(shape, object, cut);
    cut.Prepare();
    // The pieces inherit the object path's layer and flags so they sit where the object did.
    if (m_pWPF != nullptr) {
        piece << cut;
        piece.colour = color;
        piece.layer = m_path.layer;
        piece.pathFlags = m_path.pathFlags;
        piece.RefreshBBoxes();
        m_pWPF->Write(piece);
        return;
    }
    OutStream& out = m_pAI->GetStream();
    out << "*u" << EndLine();
    m_pAI->SetFillColor(long(color));
    for (const SubPath& sp : cut.subPaths) {
        // Empty or open sub-paths are skipped, as only closed areas are filled.
        if (sp.members.Filled() == 0 || !sp.IsClosed()) continue;
        *m_pAI << sp;
        m_pAI->Fill(1);
    }
    out << "*U" << EndLine();
}
