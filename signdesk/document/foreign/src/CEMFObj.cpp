// Enhanced metafile objects.
#include "foreign/CEMFObj.h"

#include <strings.h>

#include <content/CBmpSheet.h>
#include <mfc/CArchive.h>
#include <mfc/CWaitCursor.h>
#include <mfc/CWinApp.h>
#include <win32/wingdi.h>

#include "foreign/ForeignResourceIds.h"
#include "foreign/MetafileToObjects.h"

IMPLEMENT_SERIAL(CEMFObj, CForeignObj, VERSIONABLE_SCHEMA | 0)

namespace {

// Plays every record but the raster operation, so that the caller's black stays in force.
int CALLBACK PlayAllButRop(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int objects,
                           LPARAM) {
    // A nonzero return keeps EnumEnhMetaFile going, so one skipped record never ends the playback.
    if (record->iType != EMR_SETROP2) ::PlayEnhMetaFileRecord(dc, table, record, UINT(objects));
    return 1;
}

} // namespace

// Returns the slider's value, or -1 when the dialog is cancelled; callers stop on any negative
// result and scale the value by 0.01, so 20 becomes 0.2.
int AskConversionPrecision() {
    CSliderValueDlg dialog(20);
    if (dialog.DoModal() != IDOK) return -1;
    return dialog.value;
}

CEMFObj::CEMFObj() {
    Hold(new EMFContainer);
}

CEMFObj::CEMFObj(const char* path) {
    auto* content = new EMFContainer;
    // The container is held before it is loaded, so if loading throws, the base destructor still
    // releases it.
    Hold(content);
    content->LoadFile(path);
    FitToContent();
}

CEMFObj::CEMFObj(HENHMETAFILE metafile) {
    auto* content = new EMFContainer;
    Hold(content);
    content->Take(metafile);
    FitToContent();
}

// The clip box is set from the container's box before the contour and bounding box are rebuilt.
void CEMFObj::FitToContent() {
    m_bbClip = GetContainer()->box;
    ResetContour();
    RefreshBBox();
}

BOOL CEMFObj::IsLoaded() {
    return GetContainer() != nullptr && GetContainer()->metafile != nullptr ? 1 : 0;
}

void CEMFObj::LoadInlineContent(CArchive& ar) {
    // An empty record hands the container a null handle instead of calling SetEnhMetaFileBits.
    const std::vector<BYTE> bits = LoadCompressedPicture(ar);
    GetContainer()->Take(bits.empty() ? nullptr
                                      : ::SetEnhMetaFileBits(UINT(bits.size()), bits.data()));
}

void CEMFObj::DrawContent(CDC* pDC, const floatTMatrix&, const CRect& device, int) {
    // The matrix is ignored: the container plays the picture into the already mapped device
    // rectangle.
    GetContainer()->Play(pDC, device);
}

void CEMFObj::DrawSilhouette(CDC* pDC, const floatTMatrix&, const CRect& device) {
    ::EnumEnhMetaFile(pDC->m_hDC, GetContainer()->metafile, PlayAllButRop, nullptr, &device);
}

BOOL CEMFObj::CanExportTo(const char* format) {
    if (format != nullptr && strcasecmp(format, "WMF") == 0) return 0;
    return CClippedObj::CanExportTo(format);
}

CSignObj* CEMFObj::ConvertToPaths() {
    if (!IsLoaded()) return nullptr;
    const int precision = AskConversionPrecision();
    if (precision < 0) return nullptr;
    CWaitCursor wait;
    // The precision in hundredths becomes a fraction; the result then gets this object's
    // transparency and is combined with a copy of its contour by operation 2 before its box is
    // refreshed.
    CSignObj* made = MetafileToObjects(GetContainer()->metafile, &m_bbClip, precision * 0.01f, 1);
    if (made == nullptr) {
        CString text;
        text.LoadString(IDS_CONVERT_NOTHING);
        AfxMessageBox(text, MB_OK);
        return nullptr;
    }
    made->m_fTransparency = m_fTransparency;
    if (m_pTransparencyFill != nullptr) made->SetTransparencyFill(m_pTransparencyFill);
    Path contour(m_path);
    made->ApplyBooleanOp(2, contour);
    made->RefreshBBox();
    return made;
}
