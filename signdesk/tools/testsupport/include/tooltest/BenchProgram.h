#pragma once
// The program in a view for the tools' benches: a settings folder of its own (gone at the end),
// snapping to objects, corners and guide lines and the grid off, the tools the bench registers,
// only the given font files in use, and a new design in a frame of the given size.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <app/AppSettings.h>
#include <mfc/CRect.h>
#include <pathkit/Point.h>
#include <tooltest/ProgramInView.h>
#include <view/ToolTable.h>

class BenchProgram {
public:
    // name names the application and its folder; prepare adjusts the settings before the
    // design opens.
    BenchProgram(const std::string& name, const std::function<void(const ToolRegistrar&)>& tools,
                 const std::vector<std::string>& fontFiles, int width = 1920, int height = 1080,
                 const std::function<void(AppSettings&)>& prepare = {});
    ~BenchProgram();
    BenchProgram(const BenchProgram&) = delete;
    BenchProgram& operator=(const BenchProgram&) = delete;

    // The client point of a world point.
    CPoint At(const floatPoint& p) const;
    void Command(UINT id);
    AppSettings& Settings() { return settings; }

    std::filesystem::path folder;
    AppSettings settings;
    ProgramInView program;
    CSignFrame* frame = nullptr;
    CSignView* view = nullptr;
    CSignDoc* doc = nullptr;
};
