/*
 * Sets up a sphere envelope: a circle through the four corners of the base box is cut into four
 * quarter arcs, which become the bottom, right, top and left edges of the patch given to trans.
 * The patch's source box is either the circle's bounding square or, with fitToBox on, the base box
 * itself. The toggle command switches the source and then rebuilds the preview grid, the handles
 * and the bent preview in that order.
 */
#include "distort/EnvSphereMode.h"

#include <cmath>

#include <mfc/CCmdUI.h>
#include <model/UnitCircle.h>
#include <pathkit/TMatrix.h>

IMPLEMENT_DYNCREATE(EnvSphereMode, DistortionMode)

BEGIN_MESSAGE_MAP(EnvSphereMode, DistortionMode)
ON_COMMAND(EnvSphereIds::FitToBox, OnFitToBox)
ON_UPDATE_COMMAND_UI(EnvSphereIds::FitToBox, OnUpdateFitToBox)
END_MESSAGE_MAP()

EnvSphereMode::EnvSphereMode() : trans(Path::DefAccuracy, 30, 0, 0) {}

void EnvSphereMode::ResetHandles() {
    // A box without width or height leaves trans as it was.
    if (!(baseBox.right > baseBox.left) || !(baseBox.top > baseBox.bottom)) return;
    Path circle(Path::DefAccuracy);
    MakeUnitCircle(circle);
    const float cx = (baseBox.left + baseBox.right) / 2, cy = (baseBox.bottom + baseBox.top) / 2;
    // r is half the box diagonal, so the circle passes through all four box corners; for a 40 by
    // 40 box, r = hypot(20, 20), about 28.28, and the bounding square runs from about -8.28 to
    // 48.28.
    const float r = float(std::hypot(double(cx) - baseBox.left, double(cy) - baseBox.bottom));
    // The quarter arcs then run between 45, 135, 225 and 315 degrees about the centre.
    floatTMatrix m(1, 0, 0, 1, 0, 0);
    m.Rotate(-0.7853982f);
    m.Scale(r, r);
    m.Translate(cx, cy);
    circle.Transform(m);
    circle.Prepare();
    const SubPath& sp = circle.subPaths[0];
    PathMember right = sp.members[0];
    PathMember top = sp.members[1];
    PathMember left = sp.members[2];
    const PathMember bottom = sp.members[3];
    // Bottom and top left to right, the sides upwards.
    top.Reverse();
    left.Reverse();
    const floatBBox square(cx - r, cy - r, cx + r, cy + r);
    trans.SetPatch(fitToBox ? baseBox : square, bottom, right, top, left);
}

void EnvSphereMode::OnFitToBox() {
    fitToBox = !fitToBox;
    // Feedback is hidden before the source changes and shown again only after the preview is bent
    // anew.
    feedback.Hide();
    BuildPreviewGrid();
    ResetHandles();
    BendPreview();
    ShowFeedbackNow();
}

void EnvSphereMode::OnUpdateFitToBox(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(fitToBox ? 1 : 0);
}
