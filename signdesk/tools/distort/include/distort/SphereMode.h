#pragma once
// The sphere tool: a centre handle and a radius handle define a lens bulge; its angle (0 to
// 180 degrees, kept for the program run) is typed on the tool bar.

#include <model/CSphereTrans.h>

#include "distort/DistortionMode.h"

namespace SphereIds {
constexpr UINT AngleField = 1547;
constexpr UINT AngleLabelBitmap = 268;
} // namespace SphereIds

class SphereMode : public DistortionMode {
    DECLARE_DYNCREATE(SphereMode)
public:
    SphereMode();
    void Activate() override;
    void Deactivate(COleOperatingMode* next) override;
    void ResetHandles() override;
    void DrawHandles(CDC* dc, const floatTMatrix& m) override;
    NonLinearTrans* GetTransform() override { return &trans; }
    int HitHandle(const floatPoint& p) override;
    void GetHandlePoint(int index, floatPoint& out) override;
    BOOL DragHandle() override;

    // The transformation from the handles and the angle.
    void SetParams();
    // The angle field committed: 0 to 180 taken, anything else beeps; the preview follows.
    void CommitAngleField();

    CSphereTrans trans;
    floatPoint centre{0, 0};
    floatPoint radiusHandle{0, 0};
    CStatic angleLabel;
    CFilterEdit angleField;
    CCommitSpinCtrl angleSpin;

protected:
    // Accept keeps the handles: the box becomes the result's, the preview is bent again.
    void OnSphereAccept();
    DECLARE_MESSAGE_MAP()
};
