#pragma once
// The sign view's tool entry of the shape tools: 32791 the regular-shape tool.

#include <view/ToolTable.h>

namespace ShapeToolIds {
constexpr UINT RegShape = 32791;
} // namespace ShapeToolIds

// Hands each entry (command, the class its command tests, its maker) to the registrar.
void RegisterShapeTools(const ToolRegistrar& registrar);
