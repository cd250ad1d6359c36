#include "model/TMatrixRecord.h"

#include <cmath>

#include "mfc/CArchive.h"
#include "mfc/CArchiveException.h"

void StoreTMatrix(CArchive& ar, const floatTMatrix& m) {
    ar << m.m11 << m.m12 << m.m21 << m.m22 << m.dx << m.dy;
}

void LoadTMatrix(CArchive& ar, floatTMatrix& m) {
    float v[6];
    for (float& f : v) {
        ar >> f;
        // What a member that is no number touches is no number either, and cannot be stored
        // again: the record is damaged.
        if (!std::isfinite(f))
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    }
    m = floatTMatrix(v[0], v[1], v[2], v[3], v[4], v[5]);
}
