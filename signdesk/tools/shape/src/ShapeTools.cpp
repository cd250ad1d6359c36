#include "shape/ShapeTools.h"

#include "shape/RegShapeMode.h"

void RegisterShapeTools(const SelectToolRegistrar& registrar) {
    registrar(ShapeToolIds::RegShape, RUNTIME_CLASS(RegShapeMode), [] { return new RegShapeMode; });
}
