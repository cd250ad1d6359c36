#pragma once
// The trace tool's entry: 32854, which the selection tool hands over to it for a selected
// bitmap object.

#include <view/ToolTable.h>

// Hands the entry (command, the tool's class, its maker) to the registrar.
void RegisterTraceTools(const ToolRegistrar& registrar);
