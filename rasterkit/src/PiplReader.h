#pragma once
// The property list of a "PIPL" resource (rasterkit/FilterAbi.h), bounded by the resource:
// a property whose data would run past the end ends the list.

#include <cstddef>
#include <string>

struct PiplFields {
    std::string category; // at most 79 characters
    std::string name;     // at most 79
    std::string entry;    // at most 49
};

// Updates the fields from the properties found; returns the number of names (filters).
int ReadPipl(const unsigned char* data, std::size_t size, PiplFields& fields);
