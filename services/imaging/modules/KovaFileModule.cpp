// "kovafile": the toolkit's file library by ordinal, forwarding into the stand-in. Its
// ordinals 103, 106 and 117 are also the kernel's, for other entries: hence a module each.
#include <imaging/KovaFile.h>
#include <imaging/KovaFilter.h>

#include "OrdinalEntry.h"

extern "C" {
__attribute__((visibility("default"))) extern const SdOrdinalEntry SdOrdinalTable[];
const SdOrdinalEntry SdOrdinalTable[] = {
    OrdinalEntry(100, &KovaFileInfo),
    OrdinalEntry(101, &KovaLoadFile),
    OrdinalEntry(103, &KovaSaveFile),
    OrdinalEntry(106, &KovaSetSaveOptions),
    OrdinalEntry(112, &KovaSaveFileOffset),
    OrdinalEntry(113, &KovaLoadFileOffset),
    OrdinalEntry(116, &KovaSaveMemory),
    OrdinalEntry(117, &KovaMemoryInfo),
    OrdinalEntry(118, &KovaLoadMemoryPrepared),
    OrdinalEntry(KOVA_ORD_LOAD_MEMORY, &KovaLoadMemory),
    {0, nullptr},
};
} // extern "C"
