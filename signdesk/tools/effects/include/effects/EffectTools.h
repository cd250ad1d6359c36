#pragma once
// The sign view's tool entries of the effect tools.

#include <view/ToolTable.h>

// Hands each entry (command, the class its command tests, its maker) to the registrar.
void RegisterEffectTools(const ToolRegistrar& registrar);

// Each family's own entries.
void RegisterFillTools(const ToolRegistrar& registrar);
void RegisterStripeTools(const ToolRegistrar& registrar);
void RegisterDimLineTools(const ToolRegistrar& registrar);

class CDimensionalLine;

// Apply on a dimension line's page, for the program's services: the line's old and new area
// redrawn, the design's bounds made again.
void RedrawAppliedDimLine(CDimensionalLine* line, bool before);
