#include "foreign/PathRecordFile.h"

#include <cmath>
#include <cstring>
#include <vector>

#include <pathkit/BezRecordFile.h>
#include <pathkit/FileStreams.h>
#include <pathkit/Path.h>

namespace {
bool FiniteCoordinate(const unsigned char* bytes, float factor) {
    float v;
    std::memcpy(&v, bytes, sizeof v);
    return std::isfinite(float(double(v) * factor));
}
} // namespace

void ReadPathRecordFile(const char* file, Path& out, float scaleX, float scaleY) {
    FileInStream in(file);
    if (!in.IsOpen()) return;
    // The records up to the end record; a coordinate that is not finite ends them, and the
    // sub-path it fell in is dropped.
    std::vector<unsigned char> records;
    size_t subPathStart = 0;
    unsigned char record[BezRecordSize];
    while (in.Read(record, int(BezRecordSize)) == int(BezRecordSize)) {
        if (record[0] == BezEndCommand) break;
        if (!FiniteCoordinate(record + 1, scaleX) || !FiniteCoordinate(record + 5, scaleY)) {
            records.resize(subPathStart);
            break;
        }
        if ((record[0] & 7) == PC_MOVETO) subPathStart = records.size();
        records.insert(records.end(), record, record + BezRecordSize);
    }
    ReadBezRecords(records.data(), records.size(), out, scaleX, scaleY);
}
