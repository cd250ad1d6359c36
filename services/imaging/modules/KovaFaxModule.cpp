// "kovafax": the toolkit's fax codec by ordinal, forwarding into the stand-in's codec.
#include <imaging/KovaFilter.h>

#include "OrdinalEntry.h"

extern "C" {
__attribute__((visibility("default"))) extern const SdOrdinalEntry SdOrdinalTable[];
const SdOrdinalEntry SdOrdinalTable[] = {
    OrdinalEntry(KOVA_ORD_FAX_DECODE, &KovaFaxDecode),
    OrdinalEntry(KOVA_ORD_FAX_ENCODE, &KovaFaxEncode),
    {0, nullptr},
};
} // extern "C"
