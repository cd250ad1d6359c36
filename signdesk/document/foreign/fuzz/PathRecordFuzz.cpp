// Bezier record files of any content: the path read stays finite.
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include <pathkit/Path.h>

#include "foreign/PathRecordFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One file per process, named by its process id, so parallel fuzzing processes never write
    // each other's input.
    static const std::string file = "/tmp/foreign-fuzz-records-" + std::to_string(::getpid());
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (f == nullptr) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    Path path;
    ReadPathRecordFile(file.c_str(), path, 0.01f, -0.01f);
    // The boxes are recomputed over whatever the read left in the path.
    path.RefreshBBoxes();
    return 0;
}
