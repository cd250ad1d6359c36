#pragma once
// The sign view's tool entries of the effect tools.

#include <select/SelectTools.h>

// Hands each entry (command, the class its command tests, its maker) to the registrar.
void RegisterEffectTools(const SelectToolRegistrar& registrar);

// Each family's own entries.
void RegisterFillTools(const SelectToolRegistrar& registrar);
void RegisterStripeTools(const SelectToolRegistrar& registrar);
void RegisterDimLineTools(const SelectToolRegistrar& registrar);
