#pragma once
// The sphere-envelope tool: no handles; the selection's box is bent onto the circle around
// it. Its one button (33000) takes the circle's square instead of the box as the source.

#include <model/CEnvSphereTrans.h>

#include "distort/DistortionMode.h"

namespace EnvSphereIds {
constexpr UINT FitToBox = 33000;
constexpr UINT FitToBoxBitmap = 358;
} // namespace EnvSphereIds

class EnvSphereMode : public DistortionMode {
    DECLARE_DYNCREATE(EnvSphereMode)
public:
    EnvSphereMode();
    void ResetHandles() override;
    NonLinearTrans* GetTransform() override { return &trans; }
    UINT ExtraButton() const override { return EnvSphereIds::FitToBox; }

    CEnvSphereTrans trans;
    int fitToBox = 0;

protected:
    void OnFitToBox();
    void OnUpdateFitToBox(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()
};
