#include "effects/EffectTools.h"

void RegisterDimLineTools(const SelectToolRegistrar&) {}
