/*
 * Gives a document's services from its template, or one shared empty set when it has none.
 */
#include "view/Services.h"

#include <app/CSignDocTemplate.h>

const Services& Services::Of(const CDocument* doc) {
    static const Services none;
    const auto* services = dynamic_cast<const Services*>(CSignDocTemplate::ServicesOf(doc));
    return services != nullptr ? *services : none;
}
