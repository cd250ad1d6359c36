#include "effects/EffectTools.h"

void RegisterFillTools(const SelectToolRegistrar&) {}
