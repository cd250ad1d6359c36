/*
 * Registers the fill, stripe and dimension-line tools in turn.
 */
#include "effects/EffectTools.h"

void RegisterEffectTools(const ToolRegistrar& registrar) {
    RegisterFillTools(registrar);
    RegisterStripeTools(registrar);
    RegisterDimLineTools(registrar);
}
