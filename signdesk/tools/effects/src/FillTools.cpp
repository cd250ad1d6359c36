/*
 * Registers the fill, transparency and coloring tool modes, each matched by its exact tool id,
 * always enabled, and paired with its runtime class and a maker that builds an instance on demand.
 */
#include "effects/EffectTools.h"

#include "effects/ColoringMode.h"
#include "effects/FillMode.h"
#include "effects/TransparencyMode.h"

void RegisterFillTools(const ToolRegistrar& registrar) {
    registrar({{FillIds::FillTool, ToolTest::Exact, ToolEnable::Always},
               RUNTIME_CLASS(FillMode),
               MakerOf<FillMode>()});
    registrar({{FillIds::TransparencyTool, ToolTest::Exact, ToolEnable::Always},
               RUNTIME_CLASS(TransparencyMode),
               MakerOf<TransparencyMode>()});
    registrar({{FillIds::ColoringTool, ToolTest::Exact, ToolEnable::Always},
               RUNTIME_CLASS(ColoringMode),
               MakerOf<ColoringMode>()});
}
