// Fitted tracing recorded member for member (tests/data/identity-fitted.txt): the test set and
// random noise under the default preset and two other settings of tolerance, simplification
// and switches. Work on the fitter's speed must keep these outlines exactly.

#include <gtest/gtest.h>

#include <cstdio>

#include <pathkit/Path.h>
#include <traceconv/TraceConv.h>

#include "IdentityFixture.h"
#include "TraceTestUtil.h"

namespace {

TEST(FittedIdentity, OutlinesKeepTheRecordedMembers) {
    pathtest::IdentityTable table(SD_TEST_DATA_DIR "/identity-fitted.txt");
    const std::vector<NamedBitmap> inputs = TestSetAndNoise(777);
    struct Setting {
        int a, b, c;
        float f;
        int smooth, snap, connections;
    };
    for (Setting s : {Setting{10, 3, 3, 0.5f, 1, 1, 1}, Setting{0, 0, 0, 0.25f, 0, 0, 0},
                      Setting{2, 1, 1, 1.0f, 1, 0, 1}}) {
        for (const NamedBitmap& in : inputs) {
            SetTraceParam(nullptr, s.a, s.b, s.c, s.f);
            SetExtTraceParam(s.smooth, 1, 1, s.snap, s.snap, s.connections, 5, 5, 0);
            HDIB dib = MakeMonoDib(in.pixels);
            PrepareTracing(dib);
            Path out;
            TraceAll(dib, out);
            GlobalFree(dib);
            pathtest::Identity id;
            id.Add(out);
            char name[96];
            std::snprintf(name, sizeof name, "%s/a%d-b%d-c%d-f%g-s%d%d%d", in.name.c_str(), s.a,
                          s.b, s.c, double(s.f), s.smooth, s.snap, s.connections);
            table.Check(name, id);
        }
    }
}

} // namespace
