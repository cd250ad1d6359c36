#pragma once
// The sign view's tool entries of the shape tools: 32791 the regular-shape tool as it was left;
// 32790 and 32792, the tool box's rectangle and ellipse, the same tool drawing that kind.

#include <view/SignViewIds.h>
#include <view/ToolTable.h>

namespace ShapeToolIds {
constexpr UINT RegShape = SignViewIds::RegShapeTool;
constexpr UINT Rectangle = SignViewIds::RectangleTool;
constexpr UINT Ellipse = SignViewIds::EllipseTool;
} // namespace ShapeToolIds

// Hands each entry (command, the class its command tests, its maker) to the registrar.
void RegisterShapeTools(const ToolRegistrar& registrar);
