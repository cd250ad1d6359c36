/*
 * Keeps one process-wide list of message map records. Constructing an SdMessageMapRegistration
 * adds its record, and destroying it removes the record again. SdMessageMaps hands out a copy of
 * the list.
 */
#include "mfc/MessageMaps.h"

#include <algorithm>

namespace {

std::vector<SdMessageMapRecord>& Registered() {
    // A function-local static is built on first use, so registrations made by other files' static
    // initializers find the list ready whatever the order of initialization.
    static std::vector<SdMessageMapRecord> maps;
    return maps;
}

} // namespace

SdMessageMapRegistration::SdMessageMapRegistration(const char* className, const char* baseName,
                                                   const AFX_MSGMAP* (*map)())
    : getMap(map) {
    Registered().push_back({className, baseName, map});
}

// A plug-in's maps go with it.
SdMessageMapRegistration::~SdMessageMapRegistration() {
    auto& maps = Registered();
    // Records are matched by map function alone, so every record with this getMap goes, duplicates
    // included.
    maps.erase(std::remove_if(maps.begin(), maps.end(),
                              [&](const SdMessageMapRecord& r) { return r.getMap == getMap; }),
               maps.end());
}

std::vector<SdMessageMapRecord> SdMessageMaps() {
    // The caller gets a copy, so later registrations or removals do not change what it holds.
    return Registered();
}
