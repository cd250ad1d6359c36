// OLE objects of the design: their records, drawing, conversions and the view's hooks.
#include "foreign/COleObj.h"

#include <cmath>
#include <cstdint>

#include <doc/CSignDoc.h>
#include <mfc/CArchive.h>
#include <mfc/CArchiveException.h>
#include <mfc/CDC.h>
#include <mfc/CException.h>
#include <mfc/CGdiObject.h>
#include <mfc/CMenu.h>
#include <mfc/CMetaFileDC.h>
#include <mfc/CPropertySheet.h>
#include <mfc/CWaitCursor.h>
#include <mfc/CWinApp.h>
#include <mfc/CWnd.h>
#include <model/CObjTreeIterator.h>
#include <model/HashBytes.h>
#include <model/ViewColors.h>
#include <pathkit/PathDraw.h>
#include <rasterkit/CDibDC.h>
#include <support/CopyMenuItem.h>
#include <support/PrivateMessages.h>
#include <win32/DeviceRange.h>
#include <win32/wingdi_meta.h>

#include "foreign/CEMFObj.h"
#include "foreign/CForeignObj.h"
#include "foreign/COleTracker.h"
#include "foreign/ForeignResourceIds.h"
#include "foreign/MetafileToObjects.h"

#include "ContentRaster.h"

IMPLEMENT_SERIAL(COleObj, CClippedObj, VERSIONABLE_SCHEMA | 0)

namespace {

// An item without a cached size is shown this big (millimetres).
constexpr float DefaultSide = 100.0f;

// A nonzero return keeps the enumeration going; skipping EMR_SETROP2 keeps the caller's R2_BLACK.
int CALLBACK PlayAllButRop(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int objects,
                           LPARAM) {
    if (record->iType != EMR_SETROP2) ::PlayEnhMetaFileRecord(dc, table, record, UINT(objects));
    return 1;
}

// Uses the transformed vector's length, so rotation does not change it: width 0.5 through a scale
// of 4 gives 2, and anything shorter than half a unit rounds to 0 and is raised to 1.
int PenWidth(const floatTMatrix& m, float width) {
    float x = width, y = 0;
    m.dTransform(x, y);
    const int w = SdDeviceCoord(std::floor(std::hypot(double(x), double(y)) + 0.5));
    return w < 1 ? 1 : w;
}

// Every subpath is stroked, open ones too, and the old pen is selected back before the new one
// goes out of scope.
void StrokeContour(CDC* pDC, const floatTMatrix& m, Path& path, int width, COLORREF colour) {
    CPen pen(PS_SOLID, width, colour);
    CPen* old = pDC->SelectObject(&pen);
    for (SubPath& sp : path.subPaths)
        Paint(pDC, m, sp, PP_STROKE);
    pDC->SelectObject(old);
}

} // namespace

COleObj::COleObj() = default;

// The cached extent is in hundredths of a millimetre: 2540 by 1270 gives a 25.4 by 12.7 mm box.
// Without a positive extent the box is DefaultSide square.
COleObj::COleObj(CMPCntrItem* pItem) {
    TakeItem(pItem);
    SIZE extent{};
    if (pItem != nullptr && pItem->GetCachedExtent(&extent) && extent.cx > 0 && extent.cy > 0) {
        m_extent = extent;
        m_bbClip = floatBBox(0, 0, extent.cx * 0.01f, extent.cy * 0.01f);
    } else {
        m_bbClip = floatBBox(0, 0, DefaultSide, DefaultSide);
    }
    ResetContour();
    RefreshBBox();
}

COleObj::~COleObj() {
    ReleaseItem();
}

void COleObj::TakeItem(CMPCntrItem* pItem) {
    // Taking the item already held does nothing, which keeps ReleaseItem from closing and deleting
    // it.
    if (pItem == m_pItem) return;
    ReleaseItem();
    m_pItem = pItem;
    if (m_pItem != nullptr) m_pItem->m_pOwner = this;
}

void COleObj::ReleaseItem() {
    // m_pItem and the item's m_pOwner are cleared before Close, so change notifications raised
    // while closing find no owner and leave this object alone.
    CMPCntrItem* item = m_pItem;
    m_pItem = nullptr;
    if (item == nullptr) return;
    item->m_pOwner = nullptr;
    item->Close(OLECLOSE_SAVEIFDIRTY);
    item->Delete(TRUE);
}

void COleObj::Serialize(CArchive& ar) {
    CClippedObj::Serialize(ar);
    if (ar.IsStoring()) {
        ar << Version;
        ar.WriteObject(m_pItem);
        ar << LONG(m_extent.cx) << LONG(m_extent.cy);
        return;
    }
    // Loading: a version above Version is refused before anything else is read.
    WORD version = 0;
    ar >> version;
    if (version > Version) AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    auto* item = static_cast<CMPCntrItem*>(ar.ReadObject(RUNTIME_CLASS(CMPCntrItem)));
    // An item belongs to one object: a second reference is damage.
    if (item != nullptr && item->m_pOwner != nullptr && item->m_pOwner != this)
        AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
    LONG cx = 0, cy = 0;
    try {
        ar >> cx >> cy;
    } catch (...) {
        // An item read with this record and held by nothing else goes with it.
        if (item != nullptr && item->GetDocument() == nullptr) delete item;
        throw;
    }
    // An item read with its object (pasted objects) joins the document being read into.
    if (item != nullptr && item->GetDocument() == nullptr)
        if (auto* doc = dynamic_cast<COleDocument*>(ar.m_pDocument)) doc->AddItem(item);
    // TakeItem releases any item held before, only after the whole record has been read.
    TakeItem(item);
    m_extent = SIZE{cx, cy};
}

DWORD COleObj::StoreStamp() {
    // The extent is hashed into the saved stamp after the base's part, so a change of size alone
    // changes the stamp.
    CClippedObj::StoreStamp();
    const LONG extent[2] = {m_extent.cx, m_extent.cy};
    HashBytes(extent, sizeof extent, &m_nSavedStamp);
    return m_nSavedStamp;
}

void COleObj::SerializeState(CArchive& ar, CSignDoc* pDoc) {
    CClippedObj::SerializeState(ar, pDoc);
    // Within this method the extent comes before the item, the reverse of Serialize; storing and
    // loading here keep the same order.
    if (ar.IsStoring()) {
        ar << LONG(m_extent.cx) << LONG(m_extent.cy);
        ar.WriteObject(m_pItem);
        return;
    }
    // The current item is released first, so any loaded item that still has an owner is refused.
    ReleaseItem();
    LONG cx = 0, cy = 0;
    ar >> cx >> cy;
    m_extent = SIZE{cx, cy};
    auto* item = static_cast<CMPCntrItem*>(ar.ReadObject(RUNTIME_CLASS(CMPCntrItem)));
    if (item != nullptr && item->m_pOwner != nullptr)
        AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
    if (item != nullptr && pDoc != nullptr && item->GetDocument() == nullptr) pDoc->AddItem(item);
    TakeItem(item);
}

BOOL COleObj::AcceptsTransform(const floatTMatrix& m) {
    // Only positive scalings along the axes: mirroring, rotation and shearing are refused.
    return m.m11 > 0 && m.m22 > 0 && m.m12 == 0 && m.m21 == 0 && ClipBoxStaysFinite(m) ? 1 : 0;
}

CRect COleObj::DeviceRect(const floatTMatrix& m) {
    CRect r;
    ::Transform(m, m_bbClip, r);
    r.NormalizeRect();
    return r;
}

void COleObj::Paint(CDC* pDC, const floatTMatrix& m, int mode, int layer, int flag,
                    const PaintContext& context) {
    // Unlike CForeignObj::Paint, mode 1 clips with the contour too, the outline in mode 2 and
    // above is always drawn with the clip dropped, and screens get the tracker frame.
    if (pDC == nullptr || m_pItem == nullptr || GetLayer() != static_cast<signed char>(layer))
        return;
    const CRect device = DeviceRect(m);
    CRect clip, visible;
    pDC->GetClipBox(&clip);
    if (!visible.IntersectRect(&device, &clip) || visible.Width() == 0 || visible.Height() == 0)
        return;
    // Transparent objects drawn in mode 2 or above into a DIB go through DrawTransparent.
    if (mode >= 2 && flag == 0 && pDC->IsKindOf(RUNTIME_CLASS(CDibDC)) &&
        (m_fTransparency > 0 || m_pTransparencyFill != nullptr)) {
        DrawTransparent(static_cast<CDibDC*>(pDC), m, mode, layer);
        return;
    }
    // PostScript printers clip with the contour themselves; the content that the driver
    // writes after the pass-through stays inside it.
    const bool psClip = BeginPostScriptClip(pDC, m, m_path, context);
    if (mode >= 1) {
        pDC->SaveDC();
        // The item is drawn only if the contour clip could be set up, by the PostScript
        // pass-through or by Clip.
        const bool clipped = psClip || Clip(pDC, m, m_path) != 0;
        if (clipped) m_pItem->Draw(pDC, &device, DVASPECT_CONTENT);
        if (mode >= 2 && m_fOutlineWidth > 0 && m_clrOutline != NO_COLOR) {
            pDC->RestoreDC(-1);
            pDC->SaveDC();
            StrokeContour(pDC, m, m_path, PenWidth(m, m_fOutlineWidth), m_clrOutline);
        }
        pDC->RestoreDC(-1);
    }
    if (mode <= 1) {
        // Both strokes cover the whole contour, so the line colour drawn second is the one left
        // visible.
        StrokeContour(pDC, m, m_path, 1, context.colors.CurveColor);
        StrokeContour(pDC, m, m_path, 1, context.colors.LineColor);
    }
    if (psClip) EndPostScriptClip(pDC);
    // The frame is hatched while the item is open in its server or active in place.
    if (!pDC->IsPrinting()) {
        const UINT state = m_pItem->GetItemState();
        const UINT style =
            state == COleClientItem::openState || state == COleClientItem::activeUIState
                ? UINT(CRectTracker::hatchInside)
                : 0u;
        COleTracker(m_bbClip, m, style).Draw(pDC);
    }
}

// Returns a new enhanced metafile that the caller must delete, or null without a positive cached
// extent.
HENHMETAFILE COleObj::PictureAsMetafile() {
    if (m_pItem == nullptr) return nullptr;
    SIZE extent{};
    if (!m_pItem->GetCachedExtent(&extent) || extent.cx <= 0 || extent.cy <= 0) return nullptr;
    CMetaFileDC recorder;
    // The frame is given in hundredths of a millimetre, the unit CreateEnhanced expects.
    const RECT frame{0, 0, extent.cx, extent.cy};
    if (!recorder.CreateEnhanced(nullptr, nullptr, &frame, nullptr)) return nullptr;
    // The frame in the reference device's pixels, as the metafile's header maps it (HORZRES
    // per HORZSIZE, whole millimetres), so that the picture fills its frame when played.
    const int hr = recorder.GetDeviceCaps(HORZRES), hs = recorder.GetDeviceCaps(HORZSIZE);
    const int vr = recorder.GetDeviceCaps(VERTRES), vs = recorder.GetDeviceCaps(VERTSIZE);
    // For example an extent of 5000 on a reference device of 1920 pixels over 508 mm gives 5000 ×
    // 1920 / 50800, truncated to 188 pixels.
    const RECT bounds{0, 0, hs > 0 ? LONG(double(extent.cx) * hr / (hs * 100.0)) : extent.cx,
                      vs > 0 ? LONG(double(extent.cy) * vr / (vs * 100.0)) : extent.cy};
    m_pItem->Draw(&recorder, &bounds, DVASPECT_CONTENT);
    return recorder.CloseEnhanced();
}

void COleObj::DrawOutlineOnLayer(CDC* pDC, const floatTMatrix& m, int layer) {
    if (pDC == nullptr || GetLayer() != static_cast<signed char>(layer) ||
        m_path.subPaths.Filled() == 0)
        return;
    // The picture is rebuilt on every call and deleted after playing.
    HENHMETAFILE picture = PictureAsMetafile();
    if (picture == nullptr) return;
    const CRect device = DeviceRect(m);
    pDC->SaveDC();
    pDC->SetROP2(R2_BLACK);
    ::EnumEnhMetaFile(pDC->m_hDC, picture, PlayAllButRop, nullptr, &device);
    pDC->RestoreDC(-1);
    ::DeleteEnhMetaFile(picture);
}

// Output into a device whose origin is the area's top-left corner, 100 units a millimetre
// times the scale.
void COleObj::DrawGdiPath(CDC* pDC, const floatBBox* area, int layer, int clip, float scale) {
    if (pDC == nullptr || area == nullptr || m_pItem == nullptr ||
        GetLayer() != static_cast<signed char>(layer))
        return;
    const float W = (area->right - area->left) * scale * 100;
    const float H = (area->top - area->bottom) * scale * 100;
    floatTMatrix d;
    d.BoxTransformation(area->left, area->top, area->right, area->bottom, 0, 0, W, H);
    const CRect device = DeviceRect(d);
    const bool outline = m_fOutlineWidth > 0 && m_clrOutline != NO_COLOR;
    pDC->SaveDC();
    // If no contour path can be made the item is drawn unclipped; the outline is stroked while the
    // clip is still selected.
    if (clip && MakePath(pDC, d, m_path, 1, 0)) pDC->SelectClipPath(RGN_AND);
    m_pItem->Draw(pDC, &device, DVASPECT_CONTENT);
    if (outline) StrokeContour(pDC, d, m_path, PenWidth(d, m_fOutlineWidth), m_clrOutline);
    pDC->RestoreDC(-1);
}

CSignObj* COleObj::Duplicate() {
    CWaitCursor wait;
    CMPCntrItem* item = nullptr;
    if (m_pItem != nullptr) {
        // The clone joins the same document; if cloning fails the new item is deleted and a memory
        // exception is thrown.
        item = new CMPCntrItem(m_pItem->GetDocument());
        if (!item->CreateCloneFrom(m_pItem)) {
            item->Delete(TRUE);
            AfxThrowMemoryException();
        }
    }
    // The constructor sizes the copy from the clone's extent; the fields copied next then replace
    // that box with this object's.
    auto* copy = new COleObj(item);
    static_cast<Path&>(copy->m_path) = Path(m_path);
    copy->m_path.pathFlags = m_path.pathFlags;
    copy->m_bbClip = m_bbClip;
    copy->m_extent = m_extent;
    copy->SetLayer(char(GetLayer()), 0);
    copy->m_path.colour = m_path.colour;
    copy->RefreshBBox();
    copy->CopyAttributes(this);
    copy->UpdateStamp();
    return copy;
}

CSignObj* COleObj::ConvertToPaths() {
    if (m_pItem == nullptr) return nullptr;
    const int precision = AskConversionPrecision();
    if (precision < 0) return nullptr;
    CWaitCursor wait;
    HENHMETAFILE picture = PictureAsMetafile();
    CSignObj* made =
        picture != nullptr ? MetafileToObjects(picture, &m_bbClip, precision * 0.01f, 1) : nullptr;
    // The temporary metafile is deleted whichever way the conversion went; nothing of this
    // object's transparency or contour is passed to the result.
    if (picture != nullptr) ::DeleteEnhMetaFile(picture);
    if (made == nullptr) {
        CString text;
        text.LoadString(IDS_CONVERT_NOTHING);
        AfxMessageBox(text, MB_OK);
    }
    return made;
}

// The picture drawn into about the options' work memory in kilobytes of 24-bit pixels, with
// its silhouette as the mask.
CSignObj* COleObj::GetRasterCopy(const RasterCopyOptions& options) {
    if (m_pItem == nullptr) return nullptr;
    return RasterCopyOf(m_bbClip, GetLayer(), options,
                        [this](CDC* pDC, const floatTMatrix&, const CRect& device) {
                            // Success is whatever the item's Draw reports.
                            return m_pItem->Draw(pDC, &device, DVASPECT_CONTENT) != 0;
                        });
}

void COleObj::SetupPropertySheet(CPropertySheet* pSheet, int) {
    if (pSheet == nullptr) return;
    CString title;
    title.LoadString(IDS_OLE_SHEET_TITLE);
    pSheet->SetTitle(title);
}

void COleObj::ExtendContextMenu(CMenu* pMenu) {
    if (pMenu == nullptr) return;
    pMenu->AppendMenu(MF_SEPARATOR);
    CMenu shapes;
    if (!shapes.LoadMenu(105)) return;
    for (UINT id : {32872u, 32854u, 32869u})
        CopyMenuItem(&shapes, pMenu, id);
}

void COleObj::Edit(CWnd* pWnd) {
    // Static items go to the base editor; any other item, or none, shows the no-server message.
    if (m_pItem != nullptr && m_pItem->GetType() == OT_STATIC) {
        CClippedObj::Edit(pWnd);
        return;
    }
    AfxMessageBox(IDS_OLE_NO_SERVER, MB_OK);
}

// ---- the view's hooks ----

CObject* OleContainerItem(CSignObj* obj) {
    // Null for anything that is not an OLE object.
    auto* ole = dynamic_cast<COleObj*>(obj);
    return ole != nullptr ? ole->m_pItem : nullptr;
}

void OleDoVerb(CObject* item, int verb, CWnd& view) {
    auto* client = dynamic_cast<COleClientItem*>(item);
    // When the verb fails, the message is shown and WM_SELECTTOOL is posted to the view.
    if (client != nullptr && client->DoVerb(verb, &view)) return;
    AfxMessageBox(IDS_OLE_NO_SERVER, MB_OK);
    view.PostMessage(WM_SELECTTOOL, 0, 0);
}

void OleDeleteItem(CObject* item) {
    // Objects that are not client items are ignored.
    if (auto* client = dynamic_cast<COleClientItem*>(item)) client->Delete(TRUE);
}

// Walks the object and everything under it, moving each OLE item that belongs to another document
// into doc; with a null doc the items are only removed from their old document.
void AdoptOleItems(CSignObj* obj, COleDocument* doc) {
    if (obj == nullptr) return;
    CObArray tree;
    tree.Add(obj);
    CObjTreeIterator it(&tree);
    for (it.First(); !it.IsDone(); it.Next()) {
        auto* ole = dynamic_cast<COleObj*>(it.Current());
        CMPCntrItem* item = ole != nullptr ? ole->m_pItem : nullptr;
        if (item == nullptr || item->GetDocument() == doc) continue;
        // An item is detached from its old document before joining the new one, so it never sits
        // in two.
        if (COleDocument* from = item->GetDocument()) from->RemoveItem(item);
        if (doc != nullptr) doc->AddItem(item);
    }
    tree.RemoveAll();
}
