/*
 * Turns a module's info, load and save functions into its exported ordinal table. Each entry is
 * wrapped in BoundEntry, so the toolkit libraries named by the bit mask are bound only for the
 * span of that call. The table ends with a {0, nullptr} entry.
 */
#pragma once
// A filter module's only export: its ordinal table (100 fltInfo, 101 fltLoad, 102 fltSave;
// a module that only reads leaves 102 out). Each entry runs with the toolkit libraries the
// module names bound (ToolkitServices.h); without them it fails with FLT_ERR_READ before
// touching anything.

#include <win32/module.h>

#include "ToolkitServices.h"

namespace flt {

template <unsigned Libraries, typename Request, int (*Entry)(Request*)>
int BoundEntry(Request* request) {
    // The scope binds on construction and unbinds on destruction, so the services are valid only
    // inside Entry.
    ServiceScope scope(Libraries);
    return scope.Bound() ? Entry(request) : FLT_ERR_READ;
}

template <unsigned Libraries, typename Request, int (*Entry)(Request*)>
inline SdOrdinalEntry TableEntry(int ordinal) {
    // The pointer passes through a plain function pointer type on its way to FARPROC.
    return {WORD(ordinal), reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(
                               &BoundEntry<Libraries, Request, Entry>))};
}

} // namespace flt

// The table is given C linkage and default visibility so the loader finds it under the name
// SdOrdinalTable.
#define IMGFILTER_ORDINAL_TABLE(libraries, info, load, save)                                       \
    extern "C" {                                                                                   \
    __attribute__((visibility("default"))) extern const SdOrdinalEntry SdOrdinalTable[];           \
    const SdOrdinalEntry SdOrdinalTable[] = {                                                      \
        flt::TableEntry<libraries, KOVAFLTINFOREQUEST, &info>(100),                                \
        flt::TableEntry<libraries, KOVAFLTLOADREQUEST, &load>(101),                                \
        flt::TableEntry<libraries, KOVAFLTSAVEREQUEST, &save>(102),                                \
        {0, nullptr}};                                                                             \
    }

// This is the same table without ordinal 102, for modules that only read.
#define IMGFILTER_ORDINAL_TABLE_READ_ONLY(libraries, info, load)                                   \
    extern "C" {                                                                                   \
    __attribute__((visibility("default"))) extern const SdOrdinalEntry SdOrdinalTable[];           \
    const SdOrdinalEntry SdOrdinalTable[] = {                                                      \
        flt::TableEntry<libraries, KOVAFLTINFOREQUEST, &info>(100),                                \
        flt::TableEntry<libraries, KOVAFLTLOADREQUEST, &load>(101),                                \
        {0, nullptr}};                                                                             \
    }
