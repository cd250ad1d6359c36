/*
 * A tool mode for an embedded OLE item of the sign. On activation it remembers the container item
 * of the first selected object. A click then either closes that item, saving it if dirty, when it
 * is not the in-place active one, or ends the active item's UI; either way it records a step and
 * posts WM_SELECTTOOL. The in-place active item is looked up afresh through the program's view
 * hooks on every call. A viewport change moves the active item's window onto its owner's bounding
 * box in client coordinates, and Refresh recomputes the sheet's bounds before acting as a click.
 */
#include "effects/OLEMode.h"

#include <doc/CSignDoc.h>
#include <foreign/COleObj.h>
#include <mfc/COleClientItem.h>
#include <model/CSign.h>
#include <pathkit/PathDraw.h>
#include <sheet/COleSheetView.h>
#include <support/PrivateMessages.h>
#include <view/CSignView.h>
#include <view/Services.h>
#include <win32/user.h>

IMPLEMENT_DYNCREATE(OLEMode, ToolMode)

BEGIN_MESSAGE_MAP(OLEMode, ToolMode)
ON_COMMAND(OLEModeIds::Refresh, OnRefresh)
END_MESSAGE_MAP()

COleOperatingMode* MakeOLEMode() {
    return new OLEMode;
}

// Null when the view is not a CSignView, there is no document, or no inPlaceActiveItem hook is
// installed; otherwise the hook's answer is returned as is.
InPlaceItem* OLEMode::ActiveItem() const {
    auto* signView = dynamic_cast<CSignView*>(view);
    CSignDoc* doc = Doc();
    const SignViewHooks& hooks = ProgramServices().view;
    if (signView == nullptr || doc == nullptr || !hooks.inPlaceActiveItem) return nullptr;
    return hooks.inPlaceActiveItem(*doc, *signView);
}

void OLEMode::SetView(COleSheetView* sheetView, BOOL fresh) {
    COleOperatingMode::SetView(sheetView, fresh);
    if (view == nullptr) return;
    view->cursor = ::LoadCursorA(nullptr, IDC_ARROW);
    ::SetCursor(view->cursor);
}

void OLEMode::Activate() {
    if (auto* signView = dynamic_cast<CSignView*>(view))
        signView->LoadModeToolBar(OLEModeIds::ToolBar);
    // Cleared first, so every early return below leaves no item from an earlier activation.
    m_pItem = nullptr;
    CSignDoc* doc = Doc();
    const SignViewHooks& hooks = ProgramServices().view;
    if (doc == nullptr || !hooks.containerItem) return;
    CSign& sheet = doc->m_sheet;
    const int first = sheet.m_nFirstSelected;
    // A negative or out-of-range first selection index leaves m_pItem null, and a click then only
    // closes nothing.
    if (first < 0 || first >= sheet.GetSize()) return;
    m_pItem = dynamic_cast<COleClientItem*>(hooks.containerItem(sheet.GetObj(first)));
}

BOOL OLEMode::OnLButtonDown(UINT, int, int) {
    InPlaceItem* active = ActiveItem();
    CObject* inPlace = active != nullptr ? active->GetClientItem() : nullptr;
    // When nothing is in-place active and no item was remembered, both sides are null and compare
    // equal, so neither branch closes or deactivates anything.
    if (inPlace != m_pItem) {
        if (m_pItem != nullptr) m_pItem->Close(OLECLOSE_SAVEIFDIRTY);
    } else if (active != nullptr && active->IsUIActive()) {
        active->DeactivateUI();
    }
    if (CSignDoc* doc = Doc()) doc->RecordStep("OLE editing");
    // Posted, not sent, so the tool switch runs after this handler has returned.
    if (view != nullptr) view->PostMessage(WM_SELECTTOOL, 0, 0);
    return TRUE;
}

void OLEMode::OnViewportChanged() {
    InPlaceItem* active = ActiveItem();
    if (active == nullptr || view == nullptr) return;
    // Only a CMPCntrItem with an owner object can be placed, since the position comes from the
    // owner's box.
    auto* item = dynamic_cast<CMPCntrItem*>(active->GetClientItem());
    if (item == nullptr || item->m_pOwner == nullptr) return;
    const floatBBox* box = item->m_pOwner->GetBBox();
    if (box == nullptr) return;
    floatBBox world = *box;
    floatTMatrix m;
    view->GetWorldToClientMatrix(m);
    CRect position;
    ::Transform(m, world, position);
    // Normalised so that left is not past right and top not past bottom, whatever the matrix does
    // to the axes.
    position.NormalizeRect();
    active->SetItemPosition(position);
}

void OLEMode::OnRefresh() {
    if (CSignDoc* doc = Doc()) doc->m_sheet.RefreshBounds(0);
    // Refresh then behaves like a click; the click handler ignores its arguments, so zeros are
    // passed.
    OnLButtonDown(0, 0, 0);
}
