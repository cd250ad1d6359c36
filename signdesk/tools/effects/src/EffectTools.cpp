#include "effects/EffectTools.h"

void RegisterEffectTools(const SelectToolRegistrar& registrar) {
    RegisterFillTools(registrar);
    RegisterStripeTools(registrar);
    RegisterDimLineTools(registrar);
}
