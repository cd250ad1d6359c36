#pragma once
// The sign view's tool entries of the effect tools.

#include <view/ToolTable.h>

// Hands each entry (command, the class its command tests, its maker) to the registrar.
void RegisterEffectTools(const ToolRegistrar& registrar);

// Each family's own entries.
void RegisterFillTools(const ToolRegistrar& registrar);
void RegisterStripeTools(const ToolRegistrar& registrar);
void RegisterDimLineTools(const ToolRegistrar& registrar);
