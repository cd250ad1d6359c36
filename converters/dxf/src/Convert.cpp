#include <algorithm>
#include <cstring>
#include <string>

#include "converters/ConverterEntries.h"
#include "pathkit/FileStreams.h"

#include "DxfConverter.h"

namespace {
// What the last conversion passed over.
std::string leftOut;
} // namespace

// Declared with the entry types the callers use: a definition of another type does not compile.
CONVERTER_ENTRY ConvertEntry Convert;
CONVERTER_ENTRY LeftOutEntry LeftOut;

CONVERTER_ENTRY int Convert(const char* source, const char* target, AbortHandler* progress) {
    leftOut.clear();
    FileInStream in(source);
    if (!in.IsOpen()) return -1;
    long size = in.Size();
    FileOutStream out(target);
    if (!out.IsOpen()) return -1;
    dxf::Stats stats;
    int result = dxf::ConvertDxf(in, size, out, progress, &stats);
    leftOut = dxf::LeftOutText(stats);
    if (out.Close() != 0) result = -1;
    // A drawing read wrongly leaves nothing behind.
    if (stats.badNumber) FileOutStream(target).Close();
    return result;
}

// What the last conversion passed over (converters/LeftOutText.h): copied into buffer (cut to
// fit, always terminated); the whole text's length.
CONVERTER_ENTRY int LeftOut(char* buffer, int size) {
    if (buffer && size > 0) {
        const std::size_t n = std::min(leftOut.size(), std::size_t(size - 1));
        std::memcpy(buffer, leftOut.data(), n);
        buffer[n] = 0;
    }
    return int(leftOut.size());
}
