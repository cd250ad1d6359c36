#pragma once
// The sign view's tool entries of the node tools: 32802 the node tool, 32796 the freehand tool.

#include <view/ToolTable.h>

namespace NodeToolIds {
constexpr UINT NodeEdit = 32802;
constexpr UINT Freehand = 32796;
} // namespace NodeToolIds

// Hands each entry (command, the class its command tests, its maker) to the registrar.
void RegisterNodeTools(const ToolRegistrar& registrar);
