// Files of any content under the names the import reads itself (project bitmaps, Bezier
// records, text paths, designs, raster pictures, metafiles, artwork): an object or none,
// nothing leaked.
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include <doc/CSignDoc.h>
#include <mfc/CWinApp.h>
#include <model/CSignObj.h>

#include "foreign/ForeignImport.h"

namespace {
class FuzzApp : public CWinApp {
public:
    FuzzApp() : CWinApp("Import Fuzz") {}
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzApp app;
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
