#pragma once
// The sign view's tool entries of the node tools: 32802 the node tool, 32796 the freehand tool.

#include <functional>

#include <win32/base.h>

struct CRuntimeClass;
class COleOperatingMode;

namespace NodeToolIds {
constexpr UINT NodeEdit = 32802;
constexpr UINT Freehand = 32796;
} // namespace NodeToolIds

using MakeNodeTool = std::function<COleOperatingMode*()>;
using NodeToolRegistrar =
    std::function<void(UINT command, CRuntimeClass* toolClass, MakeNodeTool make)>;

// Hands each entry (command, the class its command tests, its maker) to the registrar.
void RegisterNodeTools(const NodeToolRegistrar& registrar);
