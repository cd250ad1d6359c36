#include "effects/EffectTools.h"

void RegisterStripeTools(const SelectToolRegistrar&) {}
