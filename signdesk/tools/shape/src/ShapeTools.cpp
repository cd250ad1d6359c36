#include "shape/ShapeTools.h"

#include <utility>

#include "shape/RegShapeMode.h"

void RegisterShapeTools(const ToolRegistrar& registrar) {
    registrar({{ShapeToolIds::RegShape, ToolTest::Exact, ToolEnable::Always},
               RUNTIME_CLASS(RegShapeMode),
               MakerOf<RegShapeMode>()});
    // Once the tool runs, it answers these two commands itself (RegShapeMode::ChooseKind).
    for (const auto& [command, shapeKind] :
         {std::pair{ShapeToolIds::Rectangle, int(CRegShapeObj::Polygon)},
          std::pair{ShapeToolIds::Ellipse, int(CRegShapeObj::Ellipse)}}) {
        // Captured as a variable of its own: Clang before 16 refuses to capture a structured
        // binding.
        const int kind = shapeKind;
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
