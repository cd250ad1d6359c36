// Files of any content under the names the import reads itself (project bitmaps, Bezier
// records, text paths, designs, raster pictures, metafiles, artwork): an object or none,
// nothing leaked.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

#include <doc/CSignDoc.h>
#include <mfc/CWinApp.h>
#include <model/CSignObj.h>
#include <win32/module.h>

#include "foreign/ForeignImport.h"

namespace {
class FuzzApp : public CWinApp {
public:
    FuzzApp() : CWinApp("Import Fuzz") {}
};

// The picture readers load the filter modules and the toolkit's libraries beside the program and
// free them again. They carry coverage counters, which the fuzzer reads for every module it saw
// loaded: held here for the whole run, none is unloaded under it.
void HoldPictureModules() {
    std::error_code error;
    const auto folder = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("imgflt-", 0) == 0 || name.rfind("kova", 0) == 0) {
            ::LoadLibraryA(entry.path().c_str());
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzApp app;
    static const bool held = (HoldPictureModules(), true);
    (void)held;
    static const char* const names[] = {"x.rtc", "x.bez", "x.wpf", "x.wtp", "x.png",
                                        "x.bmp", "x.wmf", "x.emf", "x.ai",  "x.eps"};
    if (size < 1) return 0;
    const std::string file = "/tmp/foreign-fuzz-" + std::to_string(::getpid()) + "-" +
                             names[data[0] % (sizeof names / sizeof *names)];
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (f == nullptr) return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    CSignDoc doc;
    doc.m_bAutoDelete = FALSE;
    delete ReadForeignObject(doc, file.c_str(), ForeignImportSettings{});
    std::remove(file.c_str());
    return 0;
}
