/*
 * Keeps a dimension as parameters (two measured points, an offset, a kind that is horizontal,
 * vertical or aligned, and arrow, lettering and unit settings) and derives the object's one path
 * from them. BuildGeometry turns the dimension line's ends into extension lines, two arrows and,
 * when asked, a label of the measured length. Take, SetPoint, Transform, Duplicate and both loads
 * rebuild that path from the fields. A record is a version word, the path object's record and then
 * the fields. Loading refuses a later version, an out-of-range kind or placement, and an outline
 * that is not finite.
 */
#include "dimension/CDimensionalLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <mfc/CArchive.h>
#include <mfc/CArchiveException.h>
#include <mfc/CMenu.h>
#include <mfc/CPropertySheet.h>
#include <mfc/CWnd.h>
#include <model/FiniteGeometry.h>
#include <model/HashBytes.h>
#include <pathkit/NumericToolkit.h>
#include <pathkit/Path.h>
#include <pathkit/TMatrix.h>
#include <settings/CUnit.h>
#include <support/CopyMenuItem.h>
#include <support/GeometryRecords.h>
#include <text/CTextObj.h>
#include <win32/user.h>

#include "dimension/CDimLinePage.h"
#include "dimension/DimLineSettings.h"
#include "dimension/DimensionIds.h"

IMPLEMENT_SERIAL(CDimensionalLine, CConstantPath, VERSIONABLE_SCHEMA | 0)

namespace {

// Turning by this maps (x, y) to nearly (-y, x), the left normal; its cosine is not exactly zero.
constexpr float QuarterTurn = 1.5707964f;
// The shape tool's context-menu item, taken from its menu.
constexpr UINT ShapeMenu = 105;
constexpr UINT ShapeMenuItem = 32869;

float Length(const floatPoint& v) {
    // Squares are taken in double so that large coordinates do not overflow before the root.
    return float(std::sqrt(double(v.x) * v.x + double(v.y) * v.y));
}

// v scaled to length `length`; v itself when it has none.
floatPoint ScaledTo(const floatPoint& v, float length) {
    const float l = Length(v);
    // A negative length reverses the direction, as negative offsets need.
    return l == 0 ? v : v * (double(length) / l);
}

// The factor lengths are divided by: 1 when the stored one is none.
float UsableUnitPerMM(float unitPerMM) {
    return std::isfinite(unitPerMM) && unitPerMM > 0 ? unitPerMM : 1.0f;
}

void EmptyPath(Path& p) {
    p.ClosePath();
    p.subPaths.Reset();
    p.ctrlBox = floatBBox();
    p.accBox = floatBBox();
}

void ThrowBadIndex(CArchive& ar) {
    AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
}

// A length the outline is built from: one that is no finite number is damage, as a stored
// coordinate is.
float ReadLength(CArchive& ar) {
    float v;
    ar >> v;
    if (!std::isfinite(v)) ThrowBadIndex(ar);
    return v;
}

} // namespace

// Returns an offset of length |d| at right angles to p→q, on its left for positive d. (1, 1)→(4,
// 1) with d = 2 gives (0, 2), and (0, 0)→(0, 5) with d = -3 gives (3, 0); coincident points give
// (0, 0).
floatPoint PerpendicularOffset(const floatPoint& p, const floatPoint& q, float d) {
    const floatPoint v = q - p;
    if (v.x == 0 && v.y == 0) return {0, 0};
    const double c = std::cos(double(QuarterTurn)), s = std::sin(double(QuarterTurn));
    const floatPoint turned(float(v.x * c - v.y * s), float(v.x * s + v.y * c));
    return ScaledTo(turned, d);
}

// Draws a shaft and a head whose base lies arrowSize back from the tip and whose sides sit a third
// of arrowSize off the axis: start (0, 0), tip (10, 0) and size 3 give base (7, 0) and corners (7,
// ∓1). Type 0 is open with the shaft reaching the tip; types 1 and 2 stop the shaft at the base
// and close the head; other types draw nothing.
void DrawArrowLine(const floatPoint& start, const floatPoint& tip, float arrowSize, BYTE arrowType,
                   Path& path) {
    if (arrowType > 2) return;
    // Coincident start and tip give a zero a, so the head collapses onto the tip.
    const floatPoint a = ScaledTo(tip - start, arrowSize);
    const floatPoint w(-a.y / 3, a.x / 3);
    const floatPoint base = tip - a;
    if (arrowType == 0) {
        path.MoveTo(start);
        path.LineTo(tip);
        path.MoveTo(base - w);
        path.LineTo(tip);
        path.LineTo(base + w);
    } else {
        path.MoveTo(start);
        path.LineTo(base);
        path.MoveTo(base - w);
        path.LineTo(tip);
        path.LineTo(base + w);
        path.LineTo(base - w);
        path.Close();
    }
    path.ClosePath();
}

// The constructor MFC's serial creation uses: a default settings record fills the parameters until
// a loaded record overwrites them.
CDimensionalLine::CDimensionalLine() {
    DimLineSettings defaults;
    Take(defaults);
}

CDimensionalLine::CDimensionalLine(DimLineSettings& settings) {
    Take(settings);
}

// Copies the new-line settings and builds the path with its label. An empty font name is filled
// from the string resource in the caller's record as well, so it stays filled for later lines.
// Points, offset and kind are left as they are.
void CDimensionalLine::Take(DimLineSettings& s) {
    if (s.FontName.IsEmpty()) s.FontName.LoadString(IDS_DIMLINE_DEFAULT_FONT);
    m_arrowSize = s.ArrowSize;
    m_arrowType = s.ArrowType;
    m_letterSize = s.LetterSize;
    m_prefix = s.Prefix;
    m_suffix = s.Suffix;
    m_fontName = s.FontName;
    m_unitPerMM = s.UnitPerMM;
    m_precision = s.Precision;
    m_textPos = s.TextPos;
    m_align = s.Align;
    FinishDefaultOutline();
    BuildGeometry(TRUE);
}

CDimensionalLine::~CDimensionalLine() = default;

void CDimensionalLine::FinishDefaultOutline() {
    if (m_fOutlineWidth == 0) m_fOutlineWidth = 0.01f;
    m_clrOutline = 0;
}

// One field order serves records and undo snapshots, so the store and load branches must stay in
// step; the test's byte fixture holds this layout.
void CDimensionalLine::SerializeFields(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << m_first.x << m_first.y << m_second.x << m_second.y << m_offset << m_kind
           << m_arrowSize << m_arrowType << m_letterSize << m_prefix << m_suffix << m_fontName
           << m_unitPerMM << m_textPos << m_align << m_precision;
        return;
    }
    // The end points and the lengths are finite, or the record is damaged; a unit per
    // millimetre that is none is kept (the label divides by 1 then).
    ar >> m_first >> m_second;
    m_offset = ReadLength(ar);
    ar >> m_kind;
    m_arrowSize = ReadLength(ar);
    ar >> m_arrowType;
    m_letterSize = ReadLength(ar);
    ar >> m_prefix >> m_suffix >> m_fontName >> m_unitPerMM >> m_textPos >> m_align >> m_precision;
}

void CDimensionalLine::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << WORD(Version);
        CPathObj::Serialize(ar);
        SerializeFields(ar);
        return;
    }
    WORD version;
    ar >> version;
    if (version > Version) ThrowBadIndex(ar);
    CPathObj::Serialize(ar);
    SerializeFields(ar);
    // Checked before BuildGeometry, which picks the ends, the label shift and the anchor by these
    // values.
    if (m_kind > Aligned || m_textPos > 2 || m_align > 2) ThrowBadIndex(ar);
    // The path is emptied and built again from the fields just read.
    BuildGeometry(TRUE);
    // Finite values may still build the outline past the float range, where it could not be
    // stored again.
    if (!IsFinitePath(m_path)) ThrowBadIndex(ar);
}

// Seeds the saved stamp with the current one, then folds in the bytes of each parameter, strings
// by their characters. An unchanged line gives the same value again; a changed field, such as the
// text position or suffix in the tests, gives another.
DWORD CDimensionalLine::StoreStamp() {
    // Its fields are set in many places: a dimension is compared in full at every step.
    MarkChanged();
    m_nSavedStamp = m_nStamp;
    DWORD* h = &m_nSavedStamp;
    HashBytes(&m_first, 8, h);
    HashBytes(&m_second, 8, h);
    HashBytes(&m_kind, 1, h);
    HashBytes(&m_offset, 4, h);
    HashBytes(&m_arrowSize, 4, h);
    HashBytes(&m_arrowType, 1, h);
    HashBytes(&m_letterSize, 4, h);
    HashBytes(&m_precision, 1, h);
    for (const CString* s : {&m_prefix, &m_suffix, &m_fontName})
        HashBytes(LPCSTR(*s), DWORD(s->GetLength()), h);
    HashBytes(&m_unitPerMM, 4, h);
    HashBytes(&m_textPos, 1, h);
    HashBytes(&m_align, 1, h);
    return m_nSavedStamp;
}

// The undo snapshot: the path object's state and then the same fields, with no version word;
// loading rebuilds the path with its label.
void CDimensionalLine::SerializeState(CArchive& ar, CSignDoc* pDoc) {
    CPathObj::SerializeState(ar, pDoc);
    SerializeFields(ar);
    if (ar.IsLoading()) BuildGeometry(TRUE);
}

// The direction an offset of 1 moves the dimension line: up for horizontal, right for vertical,
// and the left normal of first→second for aligned, which is (0, 0) when the points coincide.
floatPoint CDimensionalLine::OffsetDirection() const {
    switch (m_kind) {
    case Horizontal:
        return {0, 1};
    case Vertical:
        return {1, 0};
    default:
        return PerpendicularOffset(m_first, m_second, 1);
    }
}

// A horizontal line with first (0, 0) and offset 10 gives (0, 10); an aligned one from (0, 0) to
// (30, 40) with offset 10 gives (-8, 6).
floatPoint CDimensionalLine::GetDimensionPoint() const {
    switch (m_kind) {
    case Horizontal:
        return {m_first.x, m_first.y + m_offset};
    case Vertical:
        return {m_first.x + m_offset, m_first.y};
    default:
        return m_first + PerpendicularOffset(m_first, m_second, m_offset);
    }
}

// Other handles report FALSE and leave out unchanged.
BOOL CDimensionalLine::GetPoint(int which, floatPoint& out) const {
    switch (which) {
    case 0:
        out = m_first;
        return TRUE;
    case 1:
        out = m_second;
        return TRUE;
    case 2:
        out = GetDimensionPoint();
        return TRUE;
    default:
        return FALSE;
    }
}

// Moves one handle and rebuilds without the label. For horizontal and vertical lines, moving the
// first point sets the offset to the projection of the old dimension point, so the dimension line
// stays put: first (0, 0) with offset 10, moved to (5, 4), gives offset 6. Aligned lines keep
// their offset and move with their points.
void CDimensionalLine::SetPoint(int which, float x, float y) {
    const floatPoint u = OffsetDirection();
    const double uu = double(u.x) * u.x + double(u.y) * u.y;
    const floatPoint d = GetDimensionPoint();
    const floatPoint p(x, y);
    switch (which) {
    case 0:
        m_first = p;
        if (m_kind != Aligned && uu != 0) {
            const floatPoint v = d - m_first;
            m_offset = float((double(v.x) * u.x + double(v.y) * u.y) / uu);
        }
        break;
    case 1:
        m_second = p;
        break;
    case 2: {
        const floatPoint v = p - m_first;
        // The dragged point's projection from the first point: first (5, 4) dragged to (30, -2) on
        // a horizontal line gives -6; a zero direction gives 0.
        m_offset = uu == 0 ? 0.0f : float((double(v.x) * u.x + double(v.y) * u.y) / uu);
        break;
    }
    default:
        return;
    }
    BuildGeometry(FALSE);
}

namespace {

// The dimension line's ends for the kind.
void DimensionEnds(const CDimensionalLine& line, floatPoint& a, floatPoint& b) {
    switch (line.m_kind) {
    case CDimensionalLine::Horizontal:
        a = {line.m_first.x, line.m_first.y + line.m_offset};
        b = {line.m_second.x, line.m_first.y + line.m_offset};
        break;
    case CDimensionalLine::Vertical:
        a = {line.m_first.x + line.m_offset, line.m_first.y};
        b = {line.m_first.x + line.m_offset, line.m_second.y};
        break;
    default: {
        const floatPoint v = PerpendicularOffset(line.m_first, line.m_second, line.m_offset);
        a = line.m_first + v;
        b = line.m_second + v;
        break;
    }
    }
}

} // namespace

// Measures the distance between the dimension ends, so a horizontal line from (0, 0) to (50, 20)
// measures 50, and divides it by the unit per millimetre. Precision 0 leaves only the prefix and
// suffix.
CString CDimensionalLine::LabelText() const {
    if (m_precision == 0) return m_prefix + m_suffix;
    floatPoint a, b;
    DimensionEnds(*this, a, b);
    const float unit = UsableUnitPerMM(m_unitPerMM);
    const double value = double(Length(b - a) / unit);
    // Decimals by precision: 1 none, up to 6 five; a larger one formats as 6.
    const int decimals = std::min<int>(m_precision, 6) - 1;
    char number[64];
    // One byte is kept back for the terminator; a failed conversion leaves the number empty.
    const auto made = std::to_chars(number, number + sizeof number - 1, value,
                                    std::chars_format::fixed, decimals);
    *(made.ec == std::errc() ? made.ptr : number) = '\0';
    // The unit is named by the factor actually used: 50 at 10 per millimetre, with precision 3 and
    // prefix "x", gives "x5.00 cm".
    return m_prefix + number + " " + AppUnit.GetNameByFactor(unit) + m_suffix;
}

// Builds the label, arrows and extension lines as separate paths and joins them in that order, so
// the label's contours come first, as the tests expect. Without the label there is no text and no
// gap, which is what SetPoint asks for.
void CDimensionalLine::BuildGeometry(BOOL withLabel) {
    EmptyPath(m_path);
    floatPoint a, b;
    DimensionEnds(*this, a, b);

    Path extension(m_path.accuracy);
    const floatPoint ends[2][2] = {{m_first, a}, {m_second, b}};
    // Each extension line runs from a measured point through its dimension end and past it by the
    // arrow size: (0, 0) to end (0, 10) with size 3 stops at (0, 13).
    for (const auto& end : ends) {
        const floatPoint v = end[1] - end[0];
        extension.MoveTo(end[0]);
        extension.LineTo(end[0] + ScaledTo(v, Length(v) + m_arrowSize));
    }
    extension.ClosePath();

    Path label(m_path.accuracy);
    floatPoint g(0, 0);
    const float l = Length(b - a);
    CString text;
    if (withLabel) {
        text = LabelText();
        TextToPath(label, text, m_fontName, m_letterSize, 1.0f, 0.08f, 0.35f, 0, 1, 1.2f, 0);
        label.RefreshBBoxes();
        const bool shaped = label.subPaths.Filled() != 0;
        const float w = shaped ? label.accBox.right - label.accBox.left : 0.0f;
        // g runs along a→b with a length of 0.55 label widths, so a centred label leaves 1.1
        // widths open. A line of zero length keeps g at (0, 0).
        if (l != 0) g = (b - a) * (0.55 * w / l);
    }

    Path arrows(m_path.accuracy);
    const floatPoint m = (a + b) * 0.5;
    // Only a label centred on the line splits the arrows; otherwise both run from the middle, with
    // their tips at a and b.
    if (m_textPos == 1 && m_align == 1 && !text.IsEmpty()) {
        DrawArrowLine(m - g, a, m_arrowSize, m_arrowType, arrows);
        DrawArrowLine(m + g, b, m_arrowSize, m_arrowType, arrows);
    } else {
        DrawArrowLine(m, a, m_arrowSize, m_arrowType, arrows);
        DrawArrowLine(m, b, m_arrowSize, m_arrowType, arrows);
    }

    // Shifts the label box against the origin by alignment and text position, turns it by g's
    // angle and moves it to a, the middle or b.
    if (withLabel && label.subPaths.Filled() != 0) {
        const floatBBox box = label.accBox;
        const float w = box.right - box.left, h = box.top - box.bottom;
        float sx, sy;
        switch (m_align) {
        // Alignment 0 ends the label a tenth of its width before the anchor, 1 centres it, and 2
        // starts it a tenth past.
        case 0:
            sx = -0.1f * w - box.right;
            break;
        case 1:
            sx = -0.5f * w - box.left;
            break;
        default:
            sx = 0.1f * w - box.left;
            break;
        }
        switch (m_textPos) {
        // Text position 0 sets the top a tenth of the height below the line in the label's frame,
        // 1 centres it, and 2 sets the bottom a tenth above.
        case 0:
            sy = -0.1f * h - box.top;
            break;
        case 1:
            sy = -0.5f * h - box.bottom;
            break;
        default:
            sy = 0.1f * h - box.bottom;
            break;
        }
        const floatPoint anchor = m_align == 0 ? a : m_align == 1 ? m : b;
        floatTMatrix place(1, 0, 0, 1, sx, sy);
        place.Rotate(float(VectAngle(1, 0, g.x, g.y)));
        place.Translate(anchor.x, anchor.y);
        label.Transform(place);
    }

    m_path.Concat(label);
    m_path.Concat(arrows);
    m_path.Concat(extension);
    m_path.Prepare();
    UpdateStamp();
}

// Moves the base object and the measured points but keeps the kind: a quarter turn of (0, 0)–(50,
// 0) gives (0, 0)–(0, 50), still horizontal with offset 10. Only a matrix without turn or shear
// carries the dimension point along; moving by (5, 7) takes it from (0, 10) to (5, 17).
void CDimensionalLine::Transform(const floatTMatrix& m) {
    CSignObj::Transform(m);
    floatPoint d = GetDimensionPoint();
    floatPoint first = m_first, second = m_second;
    m.Transform(first.x, first.y);
    m.Transform(second.x, second.y);
    SetPoint(0, first.x, first.y);
    SetPoint(1, second.x, second.y);
    if (m.m12 == 0 && m.m21 == 0 && m_kind != Aligned) {
        m.Transform(d.x, d.y);
        SetPoint(2, d.x, d.y);
    }
    BuildGeometry(TRUE);
}

BOOL CDimensionalLine::CanDistort() {
    return 0;
}

// A plain path object copy of the built outline, for editing as ordinary lines.
CSignObj* CDimensionalLine::GetEditablePath() {
    return CPathObj::Duplicate();
}

CSignObj* CDimensionalLine::Duplicate() {
    auto* copy = new CDimensionalLine;
    CopyInto(copy);
    copy->m_first = m_first;
    copy->m_second = m_second;
    copy->m_offset = m_offset;
    copy->m_kind = m_kind;
    copy->m_arrowSize = m_arrowSize;
    copy->m_arrowType = m_arrowType;
    copy->m_letterSize = m_letterSize;
    copy->m_prefix = m_prefix;
    copy->m_suffix = m_suffix;
    copy->m_fontName = m_fontName;
    copy->m_unitPerMM = m_unitPerMM;
    copy->m_precision = m_precision;
    copy->m_textPos = m_textPos;
    copy->m_align = m_align;
    copy->BuildGeometry(TRUE);
    copy->RefreshBBox();
    return copy;
}

void CDimensionalLine::SetupPropertySheet(CPropertySheet* pSheet, int) {
    if (pSheet == nullptr) return;
    CString title;
    title.LoadString(IDS_DIMLINE_SHEET_TITLE);
    pSheet->SetTitle(title);
    // Made with new: whoever shows the sheet deletes the pages objects added once it closed.
    auto* page = new CDimLinePage;
    page->Attach(this);
    pSheet->AddPage(page);
    pSheet->SetActivePage(page);
}

void CDimensionalLine::ExtendContextMenu(CMenu* pMenu) {
    if (pMenu == nullptr) return;
    pMenu->AppendMenu(MF_SEPARATOR);
    CMenu menu;
    if (menu.LoadMenu(ShapeMenu)) CopyMenuItem(&menu, pMenu, ShapeMenuItem);
}

// Posted rather than sent, so the dimension tool starts after this returns.
void CDimensionalLine::Edit(CWnd* pWnd) {
    if (pWnd != nullptr) PostMessageA(pWnd->GetSafeHwnd(), WM_COMMAND, ID_TOOL_DIMLINE, 0);
}

BOOL CDimensionalLine::IsEditable() {
    return 0;
}
