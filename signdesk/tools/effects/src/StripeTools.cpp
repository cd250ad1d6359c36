/*
 * Registers the stripe, shadow and measure tools, each with its tool id, kind test and enable
 * rule, its runtime class and a maker that creates the mode.
 */
#include "effects/EffectTools.h"

#include <view/SignViewIds.h>

#include "effects/MeasureToolMode.h"
#include "effects/ShadowMode.h"
#include "effects/StripeMode.h"

void RegisterStripeTools(const ToolRegistrar& registrar) {
    registrar({{SignViewIds::StripeTool, ToolTest::Kind, ToolEnable::Always},
               RUNTIME_CLASS(StripeMode),
               MakerOf<StripeMode>()});
    // Unlike the other two tools, this one is enabled only while something is selected.
    registrar({{SignViewIds::ShadowTool, ToolTest::Kind, ToolEnable::WithSelection},
               RUNTIME_CLASS(ShadowMode),
               MakerOf<ShadowMode>()});
    registrar({{SignViewIds::MeasureTool, ToolTest::Kind, ToolEnable::Always},
               RUNTIME_CLASS(MeasureToolMode),
               MakerOf<MeasureToolMode>()});
}
