/*
 * Keeps the standard sheet list as three global arrays in which index i gives sheet i's name,
 * width and height. LoadStdSheets empties the list and reads the StandardSheets section under the
 * numbered keys Name, W and H. When the file gives no count, it fills in the built-in sheets and
 * writes them back. SaveStdSheets writes the list under the same keys, counting from 1.
 */
#include "support/StdSheets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "settings/CIniFile.h"

// AddStdSheet appends to all three arrays together, which keeps their indexes aligned.
ConstStrDynArr StdSheetNames(50, DynArr<const char*>::DefaultLimit);
floatDynArr StdSheetWidths(50, DynArr<const char*>::DefaultLimit);
floatDynArr StdSheetHeights(50, DynArr<const char*>::DefaultLimit);

namespace {

constexpr const char* section = "StandardSheets";

struct BuiltIn {
    const char* name;
    float width;
    float height;
};

// A0 is 840 x 1188 here, and the B series has 1028 and 514.
constexpr BuiltIn builtIns[] = {
    {"A0", 840, 1188}, {"A1", 594, 840}, {"A2", 420, 594}, {"A3", 297, 420},   {"A4", 210, 297},
    {"A5", 148, 210},  {"A6", 105, 148}, {"A7", 74, 105},  {"A8", 52, 74},     {"A9", 37, 52},
    {"A10", 26, 37},   {"A11", 18, 26},  {"A12", 13, 18},  {"B0", 1028, 1456}, {"B1", 728, 1028},
    {"B2", 514, 728},  {"B3", 364, 514}, {"B4", 257, 364}, {"B5", 182, 257},   {"B6", 128, 182},
    {"B7", 91, 128},   {"B8", 64, 91},   {"B9", 45, 64},   {"B10", 32, 45},    {"B11", 22, 32},
    {"B12", 16, 22},
};

void ClearList() {
    StdSheetNames.Destroy();
    StdSheetWidths.Reset();
    StdSheetHeights.Reset();
}

} // namespace

bool AddStdSheet(const char* name, float width, float height) {
    // A full list refuses the sheet and leaves all three arrays unchanged.
    if (StdSheetNames.Filled() >= DynArr<const char*>::DefaultLimit) return false;
    StdSheetNames.AppendCopy(name);
    StdSheetWidths.Append(width);
    StdSheetHeights.Append(height);
    return true;
}

void LoadStdSheets(const char* path) {
    CIniFile file(path, 1);
    ClearList();
    // The count is 0 when the key is missing.
    const int count = int(file.GetInt(section, "NumberOfSheets", 0));
    // The count is not trusted: no more than the list holds, and only the sheets the file
    // names are looked up (an index without a name is left out anyway).
    const int last = std::min(count, int(DynArr<const char*>::DefaultLimit));
    for (const unsigned index : file.IndexedKeys(section, "Name")) {
        const int i = int(index);
        // The break relies on ascending indexes: with a count of 3 and keys Name1, Name2 and
        // Name5, Name5 ends the loop.
        if (i > last) break;
        char key[24];
        char name[80]; // 79 characters at most
        std::snprintf(key, sizeof key, "Name%d", i);
        file.GetString(section, key, "", name, sizeof name);
        std::snprintf(key, sizeof key, "W%d", i);
        const double width = file.GetFloat(section, key, 0);
        std::snprintf(key, sizeof key, "H%d", i);
        const double height = file.GetFloat(section, key, 0);
        // A width or height beyond float range turns infinite in the cast and is skipped as well.
        if (name[0] == '\0' || width == 0 || height == 0 || !std::isfinite(float(width)) ||
            !std::isfinite(float(height)))
            continue;
        AddStdSheet(name, float(width), float(height));
    }
    // Only a count of 0 brings in the built-ins; a positive count with no usable entries leaves
    // the list empty.
    if (count == 0) {
        for (const BuiltIn& b : builtIns)
            AddStdSheet(b.name, b.width, b.height);
        SaveStdSheets(path);
    }
}

void SaveStdSheets(const char* path) {
    CIniFile file(path, 1);
    const int count = StdSheetNames.Filled();
    file.WriteInt(section, "NumberOfSheets", count);
    for (int i = 0; i < count; ++i) {
        char key[24];
        // Keys count from 1, and LoadStdSheets reads indexes up to the count.
        std::snprintf(key, sizeof key, "Name%d", i + 1);
        file.WriteString(section, key, StdSheetNames[std::uint16_t(i)]);
        std::snprintf(key, sizeof key, "W%d", i + 1);
        file.WriteFloat(section, key, StdSheetWidths[std::uint16_t(i)]);
        std::snprintf(key, sizeof key, "H%d", i + 1);
        file.WriteFloat(section, key, StdSheetHeights[std::uint16_t(i)]);
    }
}
