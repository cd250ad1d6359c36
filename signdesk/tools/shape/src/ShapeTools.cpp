#include "shape/ShapeTools.h"

#include "shape/RegShapeMode.h"

void RegisterShapeTools(const ToolRegistrar& registrar) {
    registrar({{ShapeToolIds::RegShape, ToolTest::Exact, ToolEnable::Always},
               RUNTIME_CLASS(RegShapeMode),
               MakerOf<RegShapeMode>()});
}
