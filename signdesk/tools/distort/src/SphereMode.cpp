/*
 * Drives a sphere bulge set by two handles: the centre, and a radius handle whose distance from
 * the centre is the radius. SetParams passes the centre, the radius and half the angle option in
 * radians to trans, and runs after every handle move and angle change. On its first activation the
 * tool adds an angle label, field and spin to the mode tool bar. Committing the field checks the
 * value and rebuilds the preview. Accept starts the tool over on the bent selection.
 */
#include "distort/SphereMode.h"

#include <algorithm>
#include <app/ToolOptions.h>
#include <cmath>
#include <cstdlib>
#include <vector>

#include <app/ModeToolBar.h>
#include <doc/CSignDoc.h>
#include <mfc/CDC.h>
#include <mfc/CGdiObject.h>
#include <mfc/CGdiSelection.h>
#include <mfc/CString.h>
#include <mfc/CToolBar.h>
#include <model/CSign.h>
#include <model/ToolGeometry.h>
#include <sheet/COleSheetFrame.h>
#include <sheet/COleSheetView.h>
#include <support/MeasureFields.h>
#include <view/CSignView.h>
#include <win32/user.h>

IMPLEMENT_DYNCREATE(SphereMode, DistortionMode)

BEGIN_MESSAGE_MAP(SphereMode, DistortionMode)
ON_COMMAND(DistortIds::Accept, OnSphereAccept)
END_MESSAGE_MAP()

namespace {

constexpr int MarkerRadius = 4;
constexpr double DegToRad = 0.017453292519943295;

} // namespace

SphereMode::SphereMode() : trans(Path::DefAccuracy, 30, 0, 0) {}

void SphereMode::SetParams() {
    const double r =
        std::hypot(double(radiusHandle.x) - centre.x, double(radiusHandle.y) - centre.y);
    // With the angle option at 90, trans gets 45 degrees, about 0.785 radians; for a 100 by 60 box
    // at rest the radius is hypot(50, 30), about 58.31.
    trans.SetParams(centre.x, centre.y, r, Options().SphereAngle * 0.5 * DegToRad);
}

void SphereMode::ResetHandles() {
    centre = floatPoint((baseBox.left + baseBox.right) / 2, (baseBox.bottom + baseBox.top) / 2);
    // The radius handle starts at the box's left-bottom corner, so the circle passes through all
    // four box corners.
    radiusHandle = baseBox.LB();
    SetParams();
}

void SphereMode::DrawHandles(CDC* dc, const floatTMatrix& m) {
    floatPoint c = centre;
    m.Transform(c.x, c.y);
    const double r =
        std::hypot(double(radiusHandle.x) - centre.x, double(radiusHandle.y) - centre.y);
    float rx = float(r), ry = 0;
    // The radius goes through the matrix as a vector, without translation, to give its length in
    // pixels.
    m.dTransform(rx, ry);
    const int pixels = int(std::fabs(rx));
    const int cx = int(std::floor(c.x + 0.5f)), cy = int(std::floor(c.y + 0.5f));
    // A null brush leaves the circle unfilled; it is restored before the markers are drawn.
    CGdiSelection brushSelection(dc, GdiStock{NULL_BRUSH});
    dc->Ellipse(cx - pixels, cy - pixels, cx + pixels, cy + pixels);
    brushSelection.Restore();
    DrawRoundMarker(dc, cx, cy, MarkerRadius);
    floatPoint h = radiusHandle;
    m.Transform(h.x, h.y);
    DrawRoundMarker(dc, int(std::floor(h.x + 0.5f)), int(std::floor(h.y + 0.5f)), MarkerRadius);
}

int SphereMode::HitHandle(const floatPoint& p) {
    const float t = HandleTolerance();
    const floatPoint* handles[2] = {&centre, &radiusHandle};
    for (int i = 0; i < 2; ++i)
        if (std::max(std::fabs(p.x - handles[i]->x), std::fabs(p.y - handles[i]->y)) < t) return i;
    return -1;
}

void SphereMode::GetHandlePoint(int index, floatPoint& out) {
    if (index == 0) out = centre;
    if (index == 1) out = radiusHandle;
}

BOOL SphereMode::DragHandle() {
    if (draggedHandle == 0) {
        if (currentWorld == centre) return FALSE;
        // The centre carries the radius handle: the radius stays.
        radiusHandle.x += currentWorld.x - centre.x;
        radiusHandle.y += currentWorld.y - centre.y;
        centre = currentWorld;
    } else if (draggedHandle == 1) {
        if (currentWorld == radiusHandle) return FALSE;
        radiusHandle = currentWorld;
    } else {
        return FALSE;
    }
    SetParams();
    return TRUE;
}

// ---- the angle field

void SphereMode::Activate() {
    // Taken before the base activation: only an activation that finds no angle field window yet
    // extends the tool bar.
    const BOOL fresh = angleField.m_hWnd == nullptr;
    DistortionMode::Activate();
    auto* signView = dynamic_cast<CSignView*>(view);
    CToolBar* bar = signView != nullptr ? signView->GetModeToolBar() : nullptr;
    if (!fresh || bar == nullptr || bar->m_hWnd == nullptr) return;
    // Three more places after the cell count: label, field, spin.
    const int first = bar->GetCount();
    std::vector<UINT> ids;
    for (int i = 0; i < first; ++i)
        ids.push_back(bar->GetItemID(i));
    std::vector<UINT> styles;
    std::vector<int> widths;
    for (int i = 0; i < first; ++i) {
        UINT id, style;
        int width;
        bar->GetButtonInfo(i, id, style, width);
        styles.push_back(style);
        widths.push_back(width);
    }
    ids.push_back(DistortIds::FieldLabel);
    ids.push_back(SphereIds::AngleField);
    ids.push_back(DistortIds::FieldSpin);
    // SetButtons would move the cell-count controls' places: keep the old entries as they are.
    bar->SetButtons(ids.data(), int(ids.size()));
    for (int i = 0; i < first; ++i)
        bar->SetButtonInfo(i, ids[size_t(i)], styles[size_t(i)], widths[size_t(i)]);
    // The spin's place becomes a separator of zero width.
    bar->SetButtonInfo(first + 2, DistortIds::FieldSpin, TBBS_SEPARATOR, 0);
    // Room for an angle of three digits beside the spin.
    if (barFields.Add(bar, view,
                      {.index = first,
                       .edit = &angleField,
                       .id = SphereIds::AngleField,
                       .widest = "8888",
                       .allowed = "0123456789.",
                       .label = &angleLabel,
                       .labelId = DistortIds::FieldLabel,
                       .labelWidth = 20,
                       .labelBitmap = SphereIds::AngleLabelBitmap,
                       .spin = &angleSpin,
                       .spinId = DistortIds::FieldSpin,
                       .commit = [this] { CommitAngleField(); }})) {
        // The spin runs from 0 to 180 degrees and starts, like the field, at the current option.
        angleSpin.SetRange(0, 180);
        angleSpin.SetPos(int(Options().SphereAngle));
        SetWindowFloat(&angleField, Options().SphereAngle);
    }
    RecalcModeToolBar(bar);
}

void SphereMode::Deactivate(COleOperatingMode* next) {
    DistortionMode::Deactivate(next);
}

void SphereMode::CommitAngleField() {
    if (angleField.m_hWnd == nullptr) return;
    CString text;
    angleField.GetWindowText(text);
    char* end = nullptr;
    // Text that yields no number leaves the option as it was, without a beep; a number followed by
    // other text is taken up to where parsing stopped.
    const double value = std::strtod(text, &end);
    if (end != nullptr && end != static_cast<const char*>(text)) {
        // A value outside 0 to 180, or one that is not a number, beeps and puts the current option
        // back in the field.
        if (!(value >= 0 && value <= 180)) {
            MessageBeep(0);
            SetWindowFloat(&angleField, Options().SphereAngle);
        } else {
            Options().SphereAngle = float(value);
        }
    }
    // Whatever was typed, the preview is rebuilt with the option now in force.
    feedback.Hide();
    BuildPreviewGrid();
    SetParams();
    BendPreview();
    ShowFeedbackNow();
}

void SphereMode::OnSphereAccept() {
    // Only after an apply: the step stays, and with appliedStep cleared the next apply records a
    // new step.
    if (appliedStep == 0) return;
    appliedStep = 0;
    feedback.Hide();
    if (CSignDoc* doc = Doc()) {
        doc->m_sheet.UpdateSelection();
        // The bent selection's box becomes the new base.
        baseBox = doc->m_sheet.m_bbSelection;
    }
    BuildPreviewGrid();
    BendPreview();
    ShowFeedbackNow();
}
