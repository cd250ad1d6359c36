#include "node/FreehandMode.h"

#include <algorithm>
#include <cmath>

#include <app/DefaultAttributes.h>
#include <doc/CSignDoc.h>
#include <mfc/CClientDC.h>
#include <mfc/CDC.h>
#include <mfc/CGdiObject.h>
#include <model/CPathObj.h>
#include <model/CSign.h>
#include <model/ViewHooks.h>
#include <pathkit/Path.h>
#include <pathkit/PathDraw.h>
#include <sheet/COleSheetView.h>
#include <sheet/SheetSettings.h>
#include <win32/user.h>

#include "node/NodeTools.h"
#include "node/StrokeFit.h"

IMPLEMENT_DYNCREATE(FreehandMode, NodeEditMode)

namespace {
constexpr float kFitPixels = 5.0f;
} // namespace

float FreehandMode::FitAccuracy() const {
    return kFitPixels * float(std::clamp(FitSlider, 0, 100)) / 100.0f / Scale();
}

void FreehandMode::SetView(COleSheetView* sheetView, BOOL fresh) {
    NodeEditMode::SetView(sheetView, fresh);
    stroke.clear();
    strokeDrawn = FALSE;
}

void FreehandMode::DrawStroke(std::size_t first) {
    if (view == nullptr || !view->m_hWnd || stroke.size() < 2) return;
    floatTMatrix m;
    view->GetWorldToClientMatrix(m);
    CClientDC dc(view);
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* oldPen = dc.SelectObject(&pen);
    const int oldRop = dc.SetROP2(R2_NOTXORPEN);
    for (std::size_t i = std::max<std::size_t>(first, 1); i < stroke.size(); ++i) {
        PathMember segment(stroke[i - 1], stroke[i]);
        Draw(&dc, m, segment, PD_CURVE);
    }
    dc.SetROP2(oldRop);
    dc.SelectObject(oldPen);
}

void FreehandMode::Sample(int x, int y) {
    floatPoint p;
    view->ClientToWorld(x, y, p);
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    // Back at the first point: the stroke closes there.
    const float pick = PointTolerance();
    if (stroke.size() > 2 && std::max(std::fabs(p.x - stroke[0].x), std::fabs(p.y - stroke[0].y)) < pick)
        p = stroke[0];
    if (!stroke.empty() && stroke.back() == p) return;
    if (stroke.size() >= MaxStrokePoints) {
        if (!overflowBeeped) MessageBeep(0);
        overflowBeeped = TRUE;
        return;
    }
    stroke.push_back(p);
    if (strokeDrawn) DrawStroke(stroke.size() - 1);
}

BOOL FreehandMode::OnLButtonDown(UINT flags, int x, int y) {
    bandStart = bandEnd = CPoint(x, y);
    dragState = DragNone;
    stroke.clear();
    strokeDrawn = FALSE;
    overflowBeeped = FALSE;
    if (flags & MK_SHIFT) return TRUE;
    if (m_pSign == nullptr) return TRUE;
    ShowKeyHints(1, 0, 0, 1);
    if (!(flags & MK_CONTROL)) {
        InvalidateNodeDisplay();
        UnselectAllNodes();
        InvalidateMarkedNodes();
        m_pSign->UnselectAll();
        InvalidateMarkedNodes();
        view->Invalidate(FALSE);
        view->UpdateWindow();
    }
    view->SetCapture();
    captured = TRUE;
    floatPoint p;
    view->ClientToWorld(x, y, p);
    if (CSignDoc* doc = Doc()) doc->SnapPoint(&p, SnapTolerance(), 0);
    if (std::isfinite(p.x) && std::isfinite(p.y)) stroke.push_back(p);
    strokeDrawn = TRUE;
    return TRUE;
}

void FreehandMode::OnMouseMove(UINT flags, int x, int y) {
    if (!captured) {
        ShowKeyHints(0, 0, 0, 0);
        (void)flags;
        return;
    }
    Sample(x, y);
    bandEnd = CPoint(x, y);
}

BOOL FreehandMode::OnLButtonUp(UINT, int x, int y) {
    if (!captured) return TRUE;
    Sample(x, y);
    ::ReleaseCapture();
    captured = FALSE;
    if (strokeDrawn) DrawStroke(0);
    strokeDrawn = FALSE;
    CSignDoc* doc = Doc();
    if (stroke.size() < 2 || doc == nullptr) {
        stroke.clear();
        return TRUE;
    }
    if (stroke.back() != stroke.front()) doc->SnapPoint(&stroke.back(), SnapTolerance(), 0);
    auto* obj = new CPathObj;
    if (!FitStroke(stroke, FitAccuracy(), obj->m_path)) {
        delete obj;
        stroke.clear();
        return TRUE;
    }
    obj->m_path.Prepare();
    ApplyDefaultAttributes(obj, Settings());
    m_pSign->Add(obj);
    obj->RefreshBBox();
    obj->UpdateStamp();
    obj->Select();
    m_pSign->CountLayerObjects();
    m_pSign->RefreshBounds(1);
    m_pSign->UpdateSelection();
    ComputeSelectionBox();
    CountSelectedNodes(nullptr, nullptr, nullptr);
    view->InvalidateWorldRect(&obj->m_path.ctrlBox, TRUE, 8);
    view->UpdateWindow();
    Record("Freehand drawing");
    stroke.clear();
    return TRUE;
}

void FreehandMode::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    if (key == VK_SPACE && !captured) {
        view->PostMessage(WM_COMMAND, NodeToolIds::NodeEdit, 0);
        return;
    }
    NodeEditMode::OnKeyDown(key, repeat, flags);
}

void FreehandMode::HideFeedback() {
    if (captured && strokeDrawn) {
        DrawStroke(0);
        strokeDrawn = FALSE;
    }
}

void FreehandMode::ShowFeedback() {
    if (captured && !strokeDrawn) {
        DrawStroke(0);
        strokeDrawn = TRUE;
    }
}
