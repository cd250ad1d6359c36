/*
 * OLE client item that reports server changes to its owning COleObj through m_pOwner: each change
 * updates the owner's stamp and redraw area, and a new cached extent resizes the owner's clip box
 * and contour with the top-left corner kept. The destructor clears the owner's link back to the
 * item.
 */
#include "foreign/CMPCntrItem.h"

#include <doc/CSignDoc.h>
#include <support/BoxTransforms.h>

#include "foreign/COleObj.h"

IMPLEMENT_SERIAL(CMPCntrItem, COleClientItem, 0)

CMPCntrItem::CMPCntrItem(COleDocument* pContainer) : COleClientItem(pContainer) {}

CMPCntrItem::~CMPCntrItem() {
    if (m_pOwner != nullptr) m_pOwner->m_pItem = nullptr;
    m_pOwner = nullptr;
}

void CMPCntrItem::OnChange(OLE_NOTIFICATION nCode, DWORD dwParam) {
    COleClientItem::OnChange(nCode, dwParam);
    COleObj* owner = m_pOwner;
    if (owner == nullptr) return;
    owner->UpdateStamp();
    auto* doc = dynamic_cast<CSignDoc*>(GetDocument());
    SIZE extent{};
    if (GetCachedExtent(&extent) &&
        (extent.cx != owner->m_extent.cx || extent.cy != owner->m_extent.cy)) {
        owner->m_extent = extent;
        if (doc != nullptr) doc->InvalidateUndoBox(owner->GetBBox());
        const floatBBox old = owner->m_bbClip;
        // The extent is in hundredths of a millimetre: 5000 by 3000 at top-left 10,80 gives left
        // 10, right 60, bottom 50, top 80.
        floatBBox box(old.left, old.top - extent.cy * 0.01f, old.left + extent.cx * 0.01f, old.top);
        floatTMatrix m;
        m.BoxTransformation(old.left, old.bottom, old.right, old.top, box.left, box.bottom,
                            box.right, box.top);
        owner->TransformContour(m);
        owner->m_bbClip = box;
        owner->RefreshBBox();
        if (doc != nullptr) doc->RecalcBounds();
    }
    if (doc != nullptr) doc->InvalidateUndoBox(owner->GetBBox());
}
