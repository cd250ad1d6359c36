#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "converters/ConverterEntries.h"
#include "pathkit/FileStreams.h"

#include "PenTable.h"
#include "PlotFileConverter.h"

namespace {
// What the last conversion passed over.
std::string leftOut;
} // namespace

// Declared with the entry types the callers use: a definition of another type does not compile.
CONVERTER_ENTRY ConvertEntry Convert;
CONVERTER_ENTRY LeftOutEntry LeftOut;

// Reports go to a routine that discards them, as the import shows no window.
CONVERTER_ENTRY int Convert(const char* source, const char* target, AbortHandler* progress) {
    std::vector<std::string> reports;
    leftOut.clear();
    FileInStream in(source);
    if (!in.IsOpen()) {
        reports.push_back("Can't open the source file.");
        return 1;
    }
    FileOutStream out(target);
    if (!out.IsOpen()) {
        reports.push_back("Can't open the temporary file.");
        return 1;
    }
    long size = in.Size();
    if (size <= 0) {
        reports.push_back("Can't convert empty file.");
        return 1;
    }
    PenTable pens(PenTable::DefaultFile());
    std::map<std::string, long> missed;
    plt::ConvertPlot(in, size, out, progress, pens, &reports, &missed);
    leftOut = plt::LeftOutText(missed);
    return out.Close() == 0 ? 0 : 1;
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
