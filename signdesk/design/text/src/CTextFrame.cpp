/*
 * Lays a text string out as character outlines fitted into a rectangle, the frame, and keeps that
 * frame's own outline beside them. The frame is m_frameBox, possibly under m_frameMatrix, and
 * m_framePath is that box drawn through the matrix. Layout splits the text into lines and builds
 * the characters at LayoutSize through a CTextObj. It then scales, spreads or places them by the
 * fit mode, inside the frame less its margins. The outlines go into m_path only, rebuilt on each
 * load and on each change of shape. Transform either resizes the box, which may lay the text out
 * again, or folds the matrix into m_frameMatrix.
 */
#include "text/CTextFrame.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "TextSupport.h"
#include "mfc/CArchive.h"
#include "mfc/CArchiveException.h"
#include "mfc/CPropertySheet.h"
#include "mfc/CWnd.h"
#include "model/HashBytes.h"
#include "model/TMatrixRecord.h"
#include "pathkit/NumericToolkit.h"
#include "pathkit/PathDraw.h"
#include "support/GeometryRecords.h"
#include "text/CCharacter.h"
#include "text/CTextLine.h"
#include "text/CTextObj.h"
#include "text/CharCodes.h"
#include "text/FontCache.h"
#include "text/KernPair.h"
#include "text/LetteringHost.h"
#include "text/LetteringSettings.h"
#include "text/TextResourceIds.h"
#include "win32/nls.h"
#include "win32/user.h"

IMPLEMENT_SERIAL(CTextFrame, CPathObj, VERSIONABLE_SCHEMA | 0)

namespace {

// The size the characters are made at; the fit scales them.
constexpr float LayoutSize = 500.0f;
// Codes as GetNextCharCode returns them: a line feed starts a new line, and a carriage return is
// dropped, so a CR LF pair gives a single break.
constexpr std::uint16_t LF = 10;
constexpr std::uint16_t CR = 13;
// The values a record from before version 2, 3 or 4 takes for the fields it lacks, as
// SerializeFields sets them.
constexpr float InitialLineSpacing = 1.2f;
constexpr BYTE InitialPlaceMode = 1;
constexpr BYTE InitialCharAlignment = 1;

// Plain differences of the box's edges, so a box with no extent gives 0; Layout treats 0 or less
// as nothing to fit.
float Width(const floatBBox& b) {
    return b.right - b.left;
}
float Height(const floatBBox& b) {
    return b.top - b.bottom;
}

// Widens a line by the factor f through its characters' spacing (all but the last gap).
void SpreadSpacing(CTextLine* line, float f) {
    const int n = line->GetCount();
    // The sum of charSpacing times size over every gap but the last, leaving aspect out; a
    // one-character line has no gaps and sums to 0.
    auto sum = [&] {
        float s = 0;
        for (int k = 0; k < n - 1; ++k)
            s += line->GetChar(k)->m_style.charSpacing * line->GetChar(k)->m_style.size;
        return s;
    };
    float spacing = sum();
    // With no spacing at all there is nothing to scale, so every character gets a small spacing to
    // multiply.
    if (spacing == 0) {
        for (int k = 0; k < n; ++k)
            line->GetChar(k)->m_style.charSpacing = 0.01f;
        spacing = sum();
    }
    // A sum still 0 (a single character) or not finite leaves the line as it is.
    if (!(spacing != 0) || !std::isfinite(spacing)) return;
    // The factor makes the summed spacing grow by length × (f − 1). For example, length 100, f 1.2
    // and spacing 10 give factor 1 + 100 × 0.2 / 10 = 3, so the spacing becomes 30, a gain of 20.
    const float factor = 1 + line->GetLength() * (f - 1) / spacing;
    for (int k = 0; k < n - 1; ++k)
        line->GetChar(k)->m_style.charSpacing *= factor;
}

// Moves the lines apart so that together they gain e.
void SpreadLines(CTextObj& text, float e) {
    const int n = text.GetLineCount();
    // A single line has no gap between lines to widen.
    if (n < 2) return;
    // Each of the n lines gets e / (n − 1). For example, 3 lines and e = 20 add 10 to every pitch.
    for (int i = 0; i < n; ++i)
        text.GetLine(i)->m_fPitch += e / float(n - 1);
}

void Scale(CTextObj& text, float s) {
    // Scales about the origin; the box is refreshed because Fill reads text.m_bbox right after.
    floatTMatrix m;
    m.Scale(s, s);
    text.Transform(m);
    text.RefreshBBox();
}

} // namespace

CTextFrame::CTextFrame() : m_frameBox(0, 0, 100, 50) {
    // The frame path is built at once, so GetBBox has a box before any layout.
    BuildBox(m_frameBox, m_framePath);
}

CTextFrame::CTextFrame(const floatBBox& box, const char* text, const char* fontName, DWORD fitMode,
                       BYTE autoKerning, BYTE customKerning, float charSpacing, float wordSpacing,
                       float aspect, BYTE vertical, BYTE reversed, float lineSpacing,
                       BYTE alignment, BYTE placeMode, BYTE weld, float marginLeft, float marginTop,
                       float marginRight, float marginBottom, BYTE charAlignment,
                       BYTE autoBaselineShift)
    : m_frameBox(box), m_text(text != nullptr ? text : ""),
      m_fontName(fontName != nullptr ? fontName : ""), m_nFitMode(fitMode),
      m_fCharSpacing(charSpacing), m_fWordSpacing(wordSpacing), m_fAspect(aspect),
      m_fLineSpacing(lineSpacing), m_fMarginLeft(marginLeft), m_fMarginRight(marginRight),
      m_fMarginTop(marginTop), m_fMarginBottom(marginBottom), m_bAutoKerning(autoKerning),
      m_bCustomKerning(customKerning), m_bVertical(vertical), m_bReversed(reversed),
      m_nAlignment(alignment), m_nPlaceMode(placeMode), m_bWeld(weld),
      m_nCharAlignment(charAlignment), m_bAutoBaselineShift(autoBaselineShift) {
    BuildBox(m_frameBox, m_framePath);
    // Null text or font become empty strings; with no text, Layout would only empty the outline.
    if (!m_text.IsEmpty()) Layout();
}

CTextFrame::~CTextFrame() = default;

void CTextFrame::SerializeFields(CArchive& ar, WORD version) {
    if (ar.IsStoring()) {
        StoreTMatrix(ar, m_frameMatrix);
        // The fields are always stored in full; on loading, the version says which trailing groups
        // are present.
        ar << m_frameBox << m_text << m_fontName << DWORD(m_nFitMode) << m_bAutoKerning
           << m_bCustomKerning << m_fCharSpacing << m_fWordSpacing << m_fAspect << m_framePath
           << m_bVertical << m_bReversed << m_fLineSpacing << m_fMarginLeft << m_fMarginTop
           << m_fMarginRight << m_fMarginBottom << m_nAlignment << m_nPlaceMode << m_bWeld
           << m_nCharAlignment << m_bAutoBaselineShift;
        return;
    }
    DWORD fitMode;
    LoadTMatrix(ar, m_frameMatrix);
    ar >> m_frameBox >> m_text >> m_fontName >> fitMode >> m_bAutoKerning >> m_bCustomKerning >>
        m_fCharSpacing >> m_fWordSpacing >> m_fAspect >> m_framePath >> m_bVertical >> m_bReversed;
    m_nFitMode = fitMode;
    // What an older record lacks takes the initial value.
    m_fLineSpacing = InitialLineSpacing;
    m_fMarginLeft = m_fMarginTop = m_fMarginRight = m_fMarginBottom = 0;
    m_nAlignment = 0;
    m_nPlaceMode = InitialPlaceMode;
    m_bWeld = 0;
    m_nCharAlignment = InitialCharAlignment;
    m_bAutoBaselineShift = 0;
    // Version 2 adds spacing, margins, alignment, place mode and weld; version 3 adds character
    // alignment; version 4 adds automatic baseline shift.
    if (version >= 2)
        ar >> m_fLineSpacing >> m_fMarginLeft >> m_fMarginTop >> m_fMarginRight >>
            m_fMarginBottom >> m_nAlignment >> m_nPlaceMode >> m_bWeld;
    if (version >= 3) ar >> m_nCharAlignment;
    if (version >= 4) ar >> m_bAutoBaselineShift;
}

void CTextFrame::Serialize(CArchive& ar) {
    CSignObj::Serialize(ar);
    if (ar.IsStoring()) {
        // The layer goes out as the bit pattern of its int16 and is read back through the same
        // cast.
        ar << WORD(Version) << DWORD(m_path.colour) << WORD(m_path.layer) << WORD(m_path.pathFlags);
        SerializeFields(ar, Version);
        return;
    }
    WORD version, layer, flags;
    DWORD colour;
    ar >> version;
    if (version > Version) AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    ar >> colour >> layer >> flags;
    m_path.colour = colour;
    m_path.layer = std::int16_t(layer);
    m_path.pathFlags = flags;
    SerializeFields(ar, version);
    // A finite matrix may still lay the frame out past the float range, where it could not be
    // stored again. The frame path is the rectangle through the matrix: that is known before
    // any font is asked for.
    if (!BoxStaysFinite(m_frameBox, m_frameMatrix) || !AttributesCanBeLaidOut())
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    // The character outlines are not in the record: Layout rebuilds them from the loaded fields.
    Layout();
    // Margins may place the text beyond the rectangle.
    if (!IsFinitePath(m_path))
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
}

BOOL CTextFrame::AttributesCanBeLaidOut() const {
    // Margins are not checked here; a margin that pushes the text out of range is caught by the
    // IsFinitePath test after layout.
    for (float v : {m_fCharSpacing, m_fWordSpacing, m_fLineSpacing, m_fAspect})
        if (!std::isfinite(v)) return FALSE;
    return std::fabs(m_fAspect) <= MaxStoredAspect;
}

DWORD CTextFrame::StoreStamp() {
    // Its fields are set in many places: a frame is compared in full at every step.
    MarkChanged();
    // The hash starts from the object's own stamp and takes every field in a fixed order, so
    // moving or adding a field changes every stamp.
    m_nSavedStamp = m_nStamp;
    const float matrix[6] = {m_frameMatrix.m11, m_frameMatrix.m12, m_frameMatrix.m21,
                             m_frameMatrix.m22, m_frameMatrix.dx,  m_frameMatrix.dy};
    const float box[4] = {m_frameBox.left, m_frameBox.right, m_frameBox.bottom, m_frameBox.top};
    HashBytes(matrix, sizeof matrix, &m_nSavedStamp);
    HashBytes(box, sizeof box, &m_nSavedStamp);
    HashBytes(static_cast<const char*>(m_text), DWORD(m_text.GetLength()), &m_nSavedStamp);
    HashBytes(static_cast<const char*>(m_fontName), DWORD(m_fontName.GetLength()), &m_nSavedStamp);
    HashBytes(&m_nFitMode, 4, &m_nSavedStamp);
    HashBytes(&m_bAutoKerning, 1, &m_nSavedStamp);
    HashBytes(&m_bCustomKerning, 1, &m_nSavedStamp);
    for (const float* v : {&m_fCharSpacing, &m_fWordSpacing, &m_fAspect})
        HashBytes(v, 4, &m_nSavedStamp);
    HashBytes(&m_bVertical, 1, &m_nSavedStamp);
    HashBytes(&m_bReversed, 1, &m_nSavedStamp);
    for (const float* v :
         {&m_fLineSpacing, &m_fMarginLeft, &m_fMarginRight, &m_fMarginTop, &m_fMarginBottom})
        HashBytes(v, 4, &m_nSavedStamp);
    for (const BYTE* b :
         {&m_nAlignment, &m_nPlaceMode, &m_bWeld, &m_nCharAlignment, &m_bAutoBaselineShift})
        HashBytes(b, 1, &m_nSavedStamp);
    return m_nSavedStamp;
}

void CTextFrame::SerializeState(CArchive& ar, CSignDoc* pDoc) {
    CPathObj::SerializeState(ar, pDoc);
    // Fields are read at the current Version, since undo state is written and read by this same
    // code.
    SerializeFields(ar, Version);
    // The path was stored prepared: preparing it again could reorder or turn round a contour
    // whose area is next to nothing.
    if (ar.IsLoading()) m_framePath.Validate(SP_CTRLBOX_INVALID | SP_CLUSTERS_INVALID);
}

floatBBox* CTextFrame::GetBBox() {
    // An empty frame path means the frame has no box to report.
    return m_framePath.subPaths.Filled() ? &m_framePath.accBox : nullptr;
}

void CTextFrame::PaintOutline(CDC* pDC, const floatTMatrix& m, int) {
    ::Paint(pDC, m, m_framePath, PP_STROKE);
}

bool CTextFrame::IsPlainScale(const floatTMatrix& m) const {
    // True only with no frame matrix yet and m a scale by non-negative factors (no rotation, skew
    // or mirroring), so the box stays an upright rectangle.
    return m_frameMatrix.IsIdentMatrix() && m.m12 == 0 && m.m21 == 0 && m.m11 >= 0 && m.m22 >= 0;
}

BOOL CTextFrame::StaysFiniteUnder(const floatTMatrix& m) {
    if (!CPathObj::StaysFiniteUnder(m) || !PathStaysFinite(m_framePath, m)) return 0;
    // A plain scale is checked on the box's new corners; anything else is checked on the product
    // the frame matrix would become.
    if (IsPlainScale(m)) return BoxStaysFinite(m_frameBox, m) ? 1 : 0;
    return ProductIsFinite(m_frameMatrix, m) ? 1 : 0;
}

void CTextFrame::Transform(const floatTMatrix& m) {
    // Refused whole: a part left past the float range would be stored and refused when read.
    if (!StaysFiniteUnder(m)) return;
    if (IsPlainScale(m)) {
        float x1 = m_frameBox.left, y1 = m_frameBox.bottom;
        float x2 = m_frameBox.right, y2 = m_frameBox.top;
        m.Transform(x1, y1);
        m.Transform(x2, y2);
        m_frameBox = floatBBox(x1, y1, x2, y2);
        // When a non-stretching frame changes its proportions, the text is fitted again. For
        // example, a scale of 2 by 1 gives a ratio of 2 and a new layout, while a scale of 2 by 2
        // gives 1 and the outlines are simply scaled below.
        if (m_nFitMode != Stretch && !(std::fabs(1 - m.m11 / m.m22) < 0.0001f)) {
            // The text is fitted afresh into the new rectangle.
            Layout();
            return;
        }
    } else {
        // The box keeps its own coordinates, and the frame matrix carries the rotation or skew.
        m_frameMatrix *= m;
    }
    CPathObj::Transform(m);
    m_framePath.Transform(m);
    m_framePath.Prepare();
}

BOOL CTextFrame::CanDistort() {
    return 0;
}

CSignObj* CTextFrame::GetEditablePath() {
    // The editable path is a plain path-object copy of the laid-out outlines.
    return CPathObj::Duplicate();
}

CSignObj* CTextFrame::Duplicate() {
    auto* pCopy = new CTextFrame;
    static_cast<Path&>(pCopy->m_path) = Path(m_path);
    CopyInto(pCopy);
    pCopy->m_frameMatrix = m_frameMatrix;
    pCopy->m_frameBox = m_frameBox;
    pCopy->m_framePath = Path(m_framePath);
    pCopy->m_text = m_text;
    pCopy->m_fontName = m_fontName;
    pCopy->m_nFitMode = m_nFitMode;
    pCopy->m_fCharSpacing = m_fCharSpacing;
    pCopy->m_fWordSpacing = m_fWordSpacing;
    pCopy->m_fAspect = m_fAspect;
    pCopy->m_fLineSpacing = m_fLineSpacing;
    pCopy->m_fMarginLeft = m_fMarginLeft;
    pCopy->m_fMarginRight = m_fMarginRight;
    pCopy->m_fMarginTop = m_fMarginTop;
    pCopy->m_fMarginBottom = m_fMarginBottom;
    pCopy->m_bAutoKerning = m_bAutoKerning;
    pCopy->m_bCustomKerning = m_bCustomKerning;
    pCopy->m_bVertical = m_bVertical;
    pCopy->m_bReversed = m_bReversed;
    pCopy->m_nAlignment = m_nAlignment;
    pCopy->m_nPlaceMode = m_nPlaceMode;
    pCopy->m_bWeld = m_bWeld;
    pCopy->m_nCharAlignment = m_nCharAlignment;
    pCopy->m_bAutoBaselineShift = m_bAutoBaselineShift;
    return pCopy;
}

void CTextFrame::SetupPropertySheet(CPropertySheet* pSheet, int) {
    if (pSheet == nullptr) return;
    CString title;
    title.LoadString(IDS_FRAME_PROPERTIES);
    pSheet->SetTitle(title);
}

void CTextFrame::ExtendContextMenu(CMenu* pMenu) {
    AppendTextContextItem(pMenu);
}

void CTextFrame::Edit(CWnd* pWnd) {
    if (pWnd == nullptr) return;
    // Both commands are posted, so they run in this order after Edit returns: first the text tool,
    // then the property change.
    PostMessageA(pWnd->GetSafeHwnd(), WM_COMMAND, ID_TEXT_TOOL, 0);
    PostMessageA(pWnd->GetSafeHwnd(), WM_COMMAND, ID_TOOL_PROPERTY_CHANGE, 0);
}

BOOL CTextFrame::IsEditable() {
    return 0;
}

void CTextFrame::Layout() {
    // The frame path is rebuilt from the box and matrix on every layout, even for empty text.
    BuildBox(m_frameBox, m_framePath);
    if (!m_frameMatrix.IsIdentMatrix()) {
        m_framePath.Transform(m_frameMatrix);
        m_framePath.Prepare();
    }
    // No text, no outlines: nothing deleted stays to be cut.
    EmptyOutline(m_path);
    if (m_text.IsEmpty()) return;

    // The frame's own font and style; baseline shift, kerning and italic angle those of a plain
    // character style.
    LetteringSettings settings;
    // The characters are made at LayoutSize whatever the frame's size; the fit below brings them
    // to it.
    settings.DefaultFont = m_fontName;
    settings.Style.size = LayoutSize;
    settings.Style.aspect = m_fAspect;
    settings.Style.charSpacing = m_fCharSpacing;
    settings.Style.slant = m_bVertical;
    settings.Style.charAlign = m_nCharAlignment;
    settings.WordSpacingFactor = m_fWordSpacing;

    floatBBox textBox(m_frameBox.left + m_fMarginLeft, m_frameBox.bottom + m_fMarginBottom,
                      m_frameBox.right - m_fMarginRight, m_frameBox.top - m_fMarginTop);
    // Margins wider than the frame leave no room (the box's corners would pass each other).
    const bool roomLeft = m_frameBox.left + m_fMarginLeft < m_frameBox.right - m_fMarginRight &&
                          m_frameBox.bottom + m_fMarginBottom < m_frameBox.top - m_fMarginTop;

    // The lines, split at line feeds, carriage returns passed over.
    std::vector<std::vector<std::uint16_t>> lines(1);
    int pos = 0;
    // The loop ends at code 0. For example, "AB\r\nC" gives the lines {A, B} and {C}, and a final
    // line feed leaves an empty last line.
    while (std::uint16_t code = GetNextCharCode(m_text, pos)) {
        if (code == CR) continue;
        if (code == LF)
            lines.emplace_back();
        else
            lines.back().push_back(code);
    }

    CFontCache fresh(ProgramFontFolders());
    CFontCache* kept = ProgramFontCache();
    // A program-wide cache is used when one exists; otherwise a cache built from the font folders
    // lives only for this layout.
    CFontCache& cache = kept != nullptr ? *kept : fresh;
    CTextObj text;
    const float distance = LayoutSize * m_fLineSpacing;
    const bool dbcs = GetSystemMetrics(SM_DBCSENABLED) != 0;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        std::vector<std::uint16_t>& codes = lines[n];
        if (m_bReversed) std::reverse(codes.begin(), codes.end());
        const float offset = float(n) * distance;
        // Vertical lines advance along x: toward negative x when the system has double-byte
        // support, toward positive x otherwise.
        CTextLine* line = m_bVertical ? new CTextLine(dbcs ? -offset : offset, 0, nullptr, 0, 1)
                                      : new CTextLine(0, -offset, nullptr, 0, 0);
        text.m_children.Add(line);
        line->m_fPitch = distance;
        line->m_nAlign = m_nAlignment;
        line->m_bAutoKerning = m_bAutoKerning;
        line->m_bCustomKerning = m_bCustomKerning;
        line->m_bAutoBLShift = m_bAutoBaselineShift;
        for (std::uint16_t code : codes)
            line->m_children.Add(MakeCharacter(code, nullptr, &text, line, cache, settings));
        // Kerning pairs are applied only to horizontal lines, to each pair of adjacent characters.
        if (!m_bVertical)
            for (int i = 1; i < line->GetCount(); ++i)
                KernPair(line, i, &text, cache);
        line->Layout(text.m_fontNames, cache, nullptr);
    }
    text.RefreshBBox();

    const float W = Width(textBox), H = Height(textBox);
    floatTMatrix fit;
    bool placed = roomLeft && Width(text.m_bbox) > 0 && Height(text.m_bbox) > 0;
    if (placed && m_nFitMode == Fill) {
        const float w = Width(text.m_bbox), h = Height(text.m_bbox);
        const int count = text.GetLineCount();
        if (!m_bVertical) {
            if (count > 1 && H / W > h / w) {
                Scale(text, W / w);
                SpreadLines(text, H - Height(text.m_bbox));
            } else {
                Scale(text, H / h);
                const float f = W / Width(text.m_bbox);
                for (int i = 0; i < count; ++i)
                    SpreadSpacing(text.GetLine(i), f);
            }
        } else {
            // The same choice turned round for vertical text, where lines stack across the width.
            if (count > 1 && W / H > w / h) {
                Scale(text, H / h);
                SpreadLines(text, W - Width(text.m_bbox));
            } else {
                Scale(text, W / w);
                const float f = H / Height(text.m_bbox);
                for (int i = 0; i < count; ++i)
                    SpreadSpacing(text.GetLine(i), f);
            }
        }
        // The spread lines and spacing are laid out again before the final box is measured and
        // moved into the text box.
        text.LayoutText(0, cache);
        placed = Width(text.m_bbox) > 0 && Height(text.m_bbox) > 0;
        if (placed) TransferBBox(text.m_bbox, textBox, fit, 0, 1, 0, 0, 0);
    } else if (placed && m_nFitMode == Stretch) {
        // Stretch maps the text box onto the inner box and may distort the characters.
        BoxTransformation(fit, text.m_bbox, textBox);
    } else if (placed && m_nFitMode == Place) {
        // Place modes 0 and 2 pass 0 as the fifth TransferBBox argument and other modes pass 1;
        // only mode 2 sets the two arguments after it.
        const int corner = m_nPlaceMode == 0 || m_nPlaceMode == 2;
        const int farCorner = m_nPlaceMode == 2;
        TransferBBox(text.m_bbox, textBox, fit, 0, corner ? 0 : 1, farCorner, farCorner, 0);
    }
    // The outlines, made in layout coordinates, are carried first by the fit and then by the frame
    // matrix.
    fit *= m_frameMatrix;
    // When nothing could be placed, or the product is not finite, m_path stays empty and only the
    // frame remains.
    if (!placed || !IsFiniteMatrix(fit)) return;

    // Weld adds the text to the path as a whole; otherwise each character's outline is appended
    // separately.
    if (m_bWeld)
        text.AddToPath(m_path);
    else
        AppendCharacterOutlines(text, m_path);
    m_path.Transform(fit);
    m_path.Prepare();
}
