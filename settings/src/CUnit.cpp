/*
 * Converts lengths between millimetres and a unit index. Until a unit table is loaded it uses the
 * built-in cases (mm, cm, inch, pixels, custom); once the table has any entry, it uses only the
 * table's factors. The table is two process-wide arrays, names and factors, which share each index
 * and must always grow and shrink together. LoadUnitTable empties and refills them from a profile
 * file and then resets AppUnit's current unit to 0 if that unit no longer exists.
 */
#include "settings/CUnit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "settings/CIniFile.h"
#include "settings/DynArrays.h"

CUnit AppUnit;

namespace {

// Growth step and upper bound of both table arrays. The bound also caps the declared
// NumberOfUnits, and indices into the table are 16-bit.
constexpr std::uint16_t TableStep = 50;
constexpr std::uint16_t TableLimit = 65534;

// A function-local static is built on its first call, so the table already exists whenever other
// code first reads it.
ConstStrDynArr& UnitNames() {
    static ConstStrDynArr names(TableStep, TableLimit);
    return names;
}

floatDynArr& UnitFactors() {
    static floatDynArr factors(TableStep, TableLimit);
    return factors;
}

// A negative index, or one at or past the filled count (such as 2 or 400 in a two-unit table),
// fails here, and the callers then return the value unchanged.
bool TableUnit(int u) {
    return u >= 0 && u < int(UnitFactors().Filled());
}

} // namespace

// A table factor is millimetres per unit, so 914.4 mm divided by a factor of 914.4 gives 1 yard.
// Pixels and custom both divide by mmPerUnit.
double CUnit::FromMM(float mm, int u) const {
    u = Resolve(u);
    if (GetUnitTableCount() > 0)
        return TableUnit(u) ? mm / double(UnitFactors()[std::uint16_t(u)]) : double(mm);
    switch (u) {
    case MM:
        return mm;
    case CM:
        return mm * 0.1;
    case INCH:
        return mm * 0.03937007874015748;
    case PIXELS:
    case CUSTOM:
        return mm / double(mmPerUnit);
    default:
        return mm;
    }
}

double CUnit::ToMM(float value, int u) const {
    u = Resolve(u);
    if (GetUnitTableCount() > 0)
        return TableUnit(u) ? value * double(UnitFactors()[std::uint16_t(u)]) : double(value);
    switch (u) {
    case MM:
        return value;
    case CM:
        return value * 10.0;
    case INCH:
        return value * 25.4;
    case PIXELS:
    case CUSTOM:
        return value * double(mmPerUnit);
    default:
        return value;
    }
}

// The result is never null: an unnamed table slot, an unknown index or an unset custom name all
// give "".
const char* CUnit::GetName(int u) const {
    u = Resolve(u);
    if (GetUnitTableCount() > 0) {
        const char* name = TableUnit(u) ? UnitNames()[std::uint16_t(u)] : nullptr;
        return name ? name : "";
    }
    switch (u) {
    case MM:
        return "mm";
    case CM:
        return "cm";
    case INCH:
        return "inch";
    case PIXELS:
        return "pixels";
    case CUSTOM:
        return customName ? customName : "";
    default:
        return "";
    }
}

namespace {
// Factors that differ by float rounding only (relative 1e-6) name the same unit.
bool SameFactor(float a, float b) {
    // 25.4 against 25.4 × (1 + 4e-7) differs by about 1e-5, which is under the bound of 2.54e-5,
    // so the two match; at 4e-6 the gap of about 1e-4 is past the bound. A zero factor matches
    // only zero.
    return a == b ||
           std::fabs(double(a) - b) <= 1e-6 * std::max(std::fabs(double(a)), std::fabs(double(b)));
}
} // namespace

// The first match in table order wins, so a duplicate factor is named after its earlier unit.
// Custom shares mmPerUnit with pixels, so that factor is named "pixels".
const char* CUnit::GetNameByFactor(float factor) const {
    if (std::uint16_t n = GetUnitTableCount(); n > 0) {
        for (std::uint16_t i = 0; i < n; ++i)
            if (SameFactor(UnitFactors()[i], factor)) return UnitNames()[i] ? UnitNames()[i] : "";
        return "";
    }
    if (SameFactor(factor, 1.0f)) return "mm";
    if (SameFactor(factor, 10.0f)) return "cm";
    if (SameFactor(factor, 25.4f)) return "inch";
    if (SameFactor(factor, mmPerUnit)) return "pixels";
    return "";
}

std::uint16_t GetUnitTableCount() {
    return UnitFactors().Filled();
}

// The name goes in first. If appending the factor throws, the name copy is freed and its slot
// removed before the rethrow, so both arrays keep the same length.
void AddUnitToTable(const char* name, float mmPerUnit) {
    UnitNames().AppendCopy(name);
    try {
        UnitFactors().Append(mmPerUnit);
    } catch (...) {
        UnitNames().DeleteStrings(std::uint16_t(UnitNames().Filled() - 1), 1);
        UnitNames().UnAppend();
        throw;
    }
}

void LoadUnitTable(const char* path) {
    CIniFile file(path, 1);
    // Both arrays are emptied before reading, so a file with no usable unit leaves the count at 0
    // and the built-in units back in force.
    UnitNames().Destroy();
    UnitFactors().Destroy();

    // The count is not trusted: no more than the table holds, and only the units the file
    // names are looked up (an index without a name is left out anyway).
    unsigned n = file.GetInt("Units", "NumberOfUnits", 0);
    if (n > TableLimit) n = TableLimit;
    char key[32];
    char name[80];
    for (unsigned i : file.IndexedKeys("Units", "Name")) {
        if (i > n) break;
        std::snprintf(key, sizeof key, "Name%u", i);
        file.GetString("Units", key, "", name, sizeof name);
        std::snprintf(key, sizeof key, "Unit%uPerMM", i);
        float factor = float(file.GetFloat("Units", key, 0.0));
        // A factor that is no finite positive length cannot convert anything.
        if (name[0] == '\0' || factor == 0.0f || !std::isfinite(factor)) continue;
        // Kept units are packed in the order they are read: file unit 3, coming after a skipped
        // unit 2, lands at table index 1.
        AddUnitToTable(name, factor);
    }
    // With no table, valid indices run up to CUSTOM. For example, a current unit of CUSTOM after
    // loading a one-unit table becomes 0.
    unsigned units = GetUnitTableCount() > 0 ? GetUnitTableCount() : CUnit::CUSTOM + 1;
    if (AppUnit.unit >= units) AppUnit.unit = 0;
}

double MmToCurrentUnit(float mm) {
    return AppUnit.FromMM(mm, -1);
}

double CurrentUnitToMm(float value) {
    return AppUnit.ToMM(value, -1);
}
