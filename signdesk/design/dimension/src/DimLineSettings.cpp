#include "dimension/DimLineSettings.h"

DimLineSettings& GetDimLineSettings() {
    static DimLineSettings settings;
    return settings;
}
