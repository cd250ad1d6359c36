// A module with code and resources. Its constructor leaves a file where
// SD_DATA_MODULE_MARKER points, so that a test sees whether any of its code ran.

#include <cstdio>
#include <cstdlib>

namespace {

struct Marker {
    Marker() {
        if (const char* path = std::getenv("SD_DATA_MODULE_MARKER"))
            if (std::FILE* file = std::fopen(path, "w")) std::fclose(file);
    }
} marker;

} // namespace

extern "C" __attribute__((visibility("default"))) int DataModuleEntry() {
    return 42;
}
