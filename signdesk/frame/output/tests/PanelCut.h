#pragma once
// A design cut in panels through one device binding, for the end-to-end tests: panel k holds
// the design's x from width k to width (k + 1) and is placed margin across the media and
// margin + width k along it, clipped to its own box of width by height.
#include <vector>

#include <gtest/gtest.h>
#include <pathkit/Path.h>
#include <pathkit/TMatrix.h>
#include <plot/CutSession.h>

inline void CutInPanels(std::vector<Path>& design, const char* driver, const char* section,
                        const char* devices, int panels, float width, float height, float margin) {
    CutSession session;
    session.overCut = 0;
    session.optimization = 0;
    ASSERT_TRUE(session.plotter.Attach(driver, section, devices, nullptr));
    const float steps = 1 / session.plotter.GetStepSize();
    session.plotter.headX = session.plotter.headY = 0;
    session.plotter.Init(1);
    session.plotter.Start(1);
    session.plotter.SetSpeed(1);
    for (int k = 0; k < panels; ++k) {
        floatTMatrix toDevice(steps, 0, 0, steps, (margin - width * float(k)) * steps,
                              (margin + width * float(k)) * steps);
        floatBBox clip(margin * steps, (margin + width * float(k)) * steps,
                       (margin + width) * steps, (margin + width * float(k) + height) * steps);
        for (Path& p : design)
            session.PlotPath(p, toDevice, clip, 0, 0, 0, 0, nullptr);
    }
    session.plotter.Home();
    session.plotter.End();
    EXPECT_EQ(session.plotter.aborted, 0);
    session.plotter.Exit();
    session.plotter.Detach();
}
