#pragma once
// The resource table of a shared object read from its file as data, for modules loaded
// without running their code. The image owns copies of the table, its names and data.

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "win32/ResourceTable.h"

namespace sdmodule {

struct ElfResourceImage {
    SdResourceDirectory directory{};
    std::vector<SdResourceEntry> entries;
    std::deque<std::string> texts;                       // names, type names
    std::deque<std::vector<unsigned char>> blocks;       // entry data, each NUL-terminated
};

// Null with a reason when the file is no shared object of this machine, carries no
// SdResourceTable, or any part of the table lies outside the file's loaded bytes.
std::unique_ptr<ElfResourceImage> readElfResources(const std::string& path, std::string& error);
// The same on bytes already in memory (the file's whole content).
std::unique_ptr<ElfResourceImage> readElfResources(const unsigned char* bytes, std::size_t size,
                                                   std::string& error);

} // namespace sdmodule
