/*
 * Serves as the base for objects whose path is regenerated from parameters and a placement matrix
 * rather than edited. Loading reads the shared object record, a version word, colour, layer, path
 * flags and the matrix. RebuildShape then recreates the path, and a non-finite result aborts the
 * load. Subclasses read and write their own fields between SerializeShapeRecord and
 * RebuildLoadedShape. Transform moves the path and the matrix together, so later rebuilds land in
 * the same place.
 */
#include "model/CShapeObj.h"

#include "mfc/CArchive.h"
#include "mfc/CArchiveException.h"
#include "model/FiniteGeometry.h"
#include "model/HashBytes.h"
#include "model/TMatrixRecord.h"

IMPLEMENT_SERIAL(CShapeObj, CPathObj, VERSIONABLE_SCHEMA | 0)

namespace {

// The shape's own fields after its object record: colour, layer, path flags, placement.
void StoreShapeFields(CArchive& ar, const ColorPath& path, const floatTMatrix& matrix) {
    // The layer is written as a WORD and read back through int16_t, so negative layers survive the
    // round trip.
    ar << DWORD(path.colour) << WORD(path.layer) << WORD(path.pathFlags);
    StoreTMatrix(ar, matrix);
}

void LoadShapeFields(CArchive& ar, ColorPath& path, floatTMatrix& matrix) {
    DWORD colour;
    WORD layer, flags;
    ar >> colour >> layer >> flags;
    path.colour = colour;
    path.layer = std::int16_t(layer);
    path.pathFlags = flags;
    LoadTMatrix(ar, matrix);
}

} // namespace

CShapeObj::CShapeObj() = default;
CShapeObj::~CShapeObj() = default;

void CShapeObj::SerializeShapeRecord(CArchive& ar) {
    CSignObj::Serialize(ar);
    if (ar.IsStoring()) {
        ar << WORD(Version);
        StoreShapeFields(ar, m_path, m_matrix);
        return;
    }
    WORD version;
    ar >> version;
    // Records from a newer schema are refused.
    if (version > Version) AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    LoadShapeFields(ar, m_path, m_matrix);
}

void CShapeObj::Serialize(CArchive& ar) {
    SerializeShapeRecord(ar);
    if (ar.IsLoading()) RebuildLoadedShape(ar);
}

void CShapeObj::RebuildLoadedShape(CArchive& ar) {
    RebuildShape();
    if (!IsFinitePath(m_path))
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
}

void CShapeObj::SerializeShapeState(CArchive& ar, CSignDoc* pDoc) {
    CSignObj::SerializeState(ar, pDoc);
    if (ar.IsStoring()) {
        StoreShapeFields(ar, m_path, m_matrix);
        return;
    }
    LoadShapeFields(ar, m_path, m_matrix);
}

void CShapeObj::SerializeState(CArchive& ar, CSignDoc* pDoc) {
    // State restore rebuilds without the finiteness check that a file load makes.
    SerializeShapeState(ar, pDoc);
    if (ar.IsLoading()) RebuildShape();
}

void CShapeObj::UpdateStamp() {
    CPathObj::UpdateStamp();
    const float placement[6] = {m_matrix.m11, m_matrix.m12, m_matrix.m21,
                                m_matrix.m22, m_matrix.dx,  m_matrix.dy};
    HashBytes(placement, sizeof placement, &m_nStamp);
}

void CShapeObj::Transform(const floatTMatrix& m) {
    // The whole transform is refused, changing nothing, when the path or the matrix product would
    // become non-finite.
    if (!StaysFiniteUnder(m)) return;
    CPathObj::Transform(m);
    // The matrix is updated as well as the path, so the next rebuild from parameters keeps the new
    // placement.
    m_matrix *= m;
    UpdateStamp();
}

BOOL CShapeObj::StaysFiniteUnder(const floatTMatrix& m) {
    return CPathObj::StaysFiniteUnder(m) && ProductIsFinite(m_matrix, m) ? 1 : 0;
}

CSignObj* CShapeObj::GetEditablePath() {
    // Returns a plain path copy of the current contour, which carries no shape parameters and can
    // be edited.
    return CPathObj::Duplicate();
}

BOOL CShapeObj::IsEditable() {
    return 0;
}

double CShapeObj::GetStartAngle() {
    return 0.0;
}

int CShapeObj::GetHandleCount() {
    return 0;
}

BOOL CShapeObj::GetHandlePoint(int, floatPoint&) {
    return 0;
}

void CShapeObj::MoveHandle(int, floatPoint, UINT) {}

KeyHints CShapeObj::HandleKeys(int) {
    return {};
}

void CShapeObj::RebuildShape() {
    UpdateStamp();
}

void CShapeObj::GetHandlesBox(floatBBox& out) {
    // With a path the box starts from its cached box; with none it starts from the first handle
    // that reports a point; with neither, out is left unchanged.
    bool first = m_path.subPaths.Filled() == 0;
    if (!first) out = m_path.accBox;
    const int count = GetHandleCount();
    for (int i = 0; i < count; ++i) {
        floatPoint p;
        if (!GetHandlePoint(i, p)) continue;
        if (first) {
            out = p;
            first = false;
        } else {
            out += p;
        }
    }
}
