#include "shape/ShapeTools.h"

#include <utility>

#include "shape/RegShapeMode.h"

void RegisterShapeTools(const ToolRegistrar& registrar) {
    registrar({{ShapeToolIds::RegShape, ToolTest::Exact, ToolEnable::Always},
               RUNTIME_CLASS(RegShapeMode),
               MakerOf<RegShapeMode>()});
    // Once the tool runs, it answers these two commands itself (RegShapeMode::ChooseKind).
    for (const auto& [command, kind] :
         {std::pair{ShapeToolIds::Rectangle, int(CRegShapeObj::Polygon)},
          std::pair{ShapeToolIds::Ellipse, int(CRegShapeObj::Ellipse)}}) {
        registrar({{command, ToolTest::Exact, ToolEnable::Always},
                   RUNTIME_CLASS(RegShapeMode),
                   [kind](const ToolContext& context) -> COleOperatingMode* {
                       auto* tool = new RegShapeMode;
                       tool->TakeContext(context);
                       tool->startKind = kind;
                       return tool;
                   }});
    }
}
