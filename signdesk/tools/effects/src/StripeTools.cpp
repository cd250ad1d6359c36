#include "effects/EffectTools.h"

#include <view/SignViewIds.h>

#include "effects/MeasureToolMode.h"
#include "effects/ShadowMode.h"
#include "effects/StripeMode.h"

void RegisterStripeTools(const SelectToolRegistrar& registrar) {
    registrar(SignViewIds::StripeTool, RUNTIME_CLASS(StripeMode), [] { return new StripeMode; });
    registrar(SignViewIds::ShadowTool, RUNTIME_CLASS(ShadowMode), [] { return new ShadowMode; });
    registrar(SignViewIds::MeasureTool, RUNTIME_CLASS(MeasureToolMode),
              [] { return new MeasureToolMode; });
}
