#include "effects/EffectTools.h"

#include "effects/ColoringMode.h"
#include "effects/FillMode.h"
#include "effects/TransparencyMode.h"

void RegisterFillTools(const SelectToolRegistrar& registrar) {
    registrar(FillIds::FillTool, RUNTIME_CLASS(FillMode), [] { return new FillMode; });
    registrar(FillIds::TransparencyTool, RUNTIME_CLASS(TransparencyMode),
              [] { return new TransparencyMode; });
    registrar(FillIds::ColoringTool, RUNTIME_CLASS(ColoringMode), [] { return new ColoringMode; });
}
