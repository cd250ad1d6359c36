// Windows metafile objects.
#include "foreign/CWMFObj.h"

#include <strings.h>

#include <cmath>
#include <vector>

#include <mfc/CArchive.h>
#include <mfc/CWaitCursor.h>
#include <mfc/CWinApp.h>
#include <pathkit/EMFReader.h>
#include <win32/wingdi.h>

#include "foreign/CEMFObj.h"
#include "foreign/ForeignResourceIds.h"
#include "foreign/MetafileToObjects.h"

IMPLEMENT_SERIAL(CWMFObj, CForeignObj, VERSIONABLE_SCHEMA | 0)

namespace {

int CALLBACK PlayAllButRop(HDC dc, HANDLETABLE* table, METARECORD* record, int objects, LPARAM) {
    constexpr WORD SetRop2 = 0x0104;
    // A nonzero return keeps EnumMetaFile going through the remaining records.
    if (record->rdFunction != SetRop2) ::PlayMetaFileRecord(dc, table, record, UINT(objects));
    return 1;
}

} // namespace

CWMFObj::CWMFObj() {
    Hold(new WMFContainer);
}

CWMFObj::CWMFObj(const char* path) {
    auto* content = new WMFContainer;
    Hold(content);
    // The container is held before loading, so if loading throws, the base destructor still
    // releases it.
    content->LoadFile(path);
    FitToContent();
}

CWMFObj::CWMFObj(HMETAFILE metafile, float width, float height) {
    auto* content = new WMFContainer;
    Hold(content);
    content->Take(metafile, width, height);
    FitToContent();
}

void CWMFObj::FitToContent() {
    m_bbClip = GetContainer()->box;
    ResetContour();
    RefreshBBox();
}

BOOL CWMFObj::IsLoaded() {
    return GetContainer() != nullptr && GetContainer()->metafile != nullptr ? 1 : 0;
}

void CWMFObj::LoadInlineContent(CArchive& ar) {
    const std::vector<BYTE> bits = LoadCompressedPicture(ar);
    HMETAFILE wmf = bits.empty() ? nullptr : ::SetMetaFileBitsEx(UINT(bits.size()), bits.data());
    // Inline records give the container a size of 0 by 0.
    GetContainer()->Take(wmf, 0, 0);
}

void CWMFObj::DrawContent(CDC* pDC, const floatTMatrix&, const CRect& device, int) {
    // The matrix is ignored: the container plays the picture into the device rectangle.
    GetContainer()->Play(pDC, device);
}

// As Play, with every record but the raster operation.
void CWMFObj::DrawSilhouette(CDC* pDC, const floatTMatrix&, const CRect& device) {
    const int saved = pDC->SaveDC();
    // The rectangle's corners go to device pixels through the attribute DC when there is one, then
    // become the viewport origin and extent under MM_ANISOTROPIC.
    POINT corners[2] = {{device.left, device.top}, {device.right, device.bottom}};
    ::LPtoDP(pDC->m_hAttribDC != nullptr ? pDC->m_hAttribDC : pDC->m_hDC, corners, 2);
    ::SetMapMode(pDC->m_hDC, MM_ANISOTROPIC);
    ::SetViewportOrgEx(pDC->m_hDC, corners[0].x, corners[0].y, nullptr);
    ::SetViewportExtEx(pDC->m_hDC, corners[1].x - corners[0].x, corners[1].y - corners[0].y,
                       nullptr);
    ::EnumMetaFile(pDC->m_hDC, GetContainer()->metafile, PlayAllButRop, 0);
    // Restoring the saved state puts back the caller's mapping mode and viewport.
    pDC->RestoreDC(saved);
}

BOOL CWMFObj::CanExportTo(const char* format) {
    // WMF export is refused, in any letter case; other formats go to the base.
    if (format != nullptr && strcasecmp(format, "WMF") == 0) return 0;
    return CClippedObj::CanExportTo(format);
}

// Clipped output goes through an enhanced metafile, which clips with the contour.
void CWMFObj::DrawGdiPath(CDC* pDC, const floatBBox* box, int layer, int clip, float scale) {
    // Unclipped or unloaded drawing takes the base path.
    if (!clip || !IsLoaded()) {
        CForeignObj::DrawGdiPath(pDC, box, layer, clip, scale);
        return;
    }
    HENHMETAFILE emf = EnhancedCopy();
    if (emf == nullptr) return;
    // A stack CEMFObj with this object's box, attributes, contour and layer draws the copy and is
    // destroyed on return.
    CEMFObj temporary(emf);
    temporary.m_bbClip = m_bbClip;
    temporary.CopyAttributes(this);
    static_cast<Path&>(temporary.m_path) = Path(m_path);
    temporary.m_path.Prepare();
    temporary.SetLayer(char(GetLayer()), 0);
    temporary.DrawGdiPath(pDC, box, layer, clip, scale);
}

// The records' window mapped onto the picture's size, so that the enhanced metafile's frame
// is the picture's and not only what it draws.
HENHMETAFILE CWMFObj::EnhancedCopy() {
    HMETAFILE wmf = GetContainer()->metafile;
    // The first call asks only for the size; a second read shorter than that gives null.
    const UINT size = ::GetMetaFileBitsEx(wmf, 0, nullptr);
    if (size == 0) return nullptr;
    std::vector<BYTE> bits(size);
    if (::GetMetaFileBitsEx(wmf, size, bits.data()) != size) return nullptr;
    const floatBBox& b = GetContainer()->box;
    // The box is in millimetres and the extents in hundredths: an 80 by 40 mm picture gives 8000
    // by 4000. The caller deletes the returned metafile.
    METAFILEPICT picture{MM_ANISOTROPIC, LONG(std::lround((b.right - b.left) * 100)),
                         LONG(std::lround((b.top - b.bottom) * 100)), nullptr};
    return ::SetWinMetaFileBits(size, bits.data(), nullptr, &picture);
}

CSignObj* CWMFObj::ConvertToPaths() {
    if (!IsLoaded()) return nullptr;
    const int precision = AskConversionPrecision();
    if (precision < 0) return nullptr;
    CWaitCursor wait;
    HENHMETAFILE emf = EnhancedCopy();
    CSignObj* made =
        emf != nullptr ? MetafileToObjects(emf, &m_bbClip, precision * 0.01f, 1) : nullptr;
    // The temporary metafile is deleted whether or not anything was made.
    if (emf != nullptr) ::DeleteEnhMetaFile(emf);
    if (made == nullptr) {
        CString text;
        text.LoadString(IDS_CONVERT_NOTHING);
        AfxMessageBox(text, MB_OK);
        return nullptr;
    }
    // The result takes the transparency but is not combined with the contour.
    made->m_fTransparency = m_fTransparency;
    if (m_pTransparencyFill != nullptr) made->SetTransparencyFill(m_pTransparencyFill);
    made->RefreshBBox();
    return made;
}
