/*
 * Sets up a bench program in the constructor and takes it down in the destructor. The constructor
 * makes a settings folder for the process under the temp directory, turns snapping and the grid
 * off, adds the bench's tools and font files, then opens the design. The destructor closes the
 * program and deletes the folder. At and Command use the view, so they need an open design.
 */
#include "tooltest/BenchProgram.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>

#include <doc/SignDocSettings.h>
#include <sheet/SheetSettings.h>
#include <view/CSignView.h>
#include <win32/FontTesting.h>

BenchProgram::BenchProgram(const std::string& name,
                           const std::function<void(const ToolRegistrar&)>& tools,
                           const std::vector<std::string>& fontFiles, int width, int height,
                           const std::function<void(AppSettings&)>& prepare) {
    // The folder's leaf is the name lower-cased with spaces as dashes, plus the process id: "Move
    // Bench" in process 412 gives "move-bench-412".
    std::string leaf;
    for (char c : name)
        leaf += c == ' ' ? '-' : char(std::tolower(static_cast<unsigned char>(c)));
    folder = std::filesystem::temp_directory_path() / (leaf + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    settings.Doc.SnapToObject = settings.Doc.SnapToCorners = FALSE;
    settings.Doc.SnapToGuideLines = FALSE;
    settings.Sheet.Grid = FALSE;
    // prepare runs after the defaults above, so it can change them back, and before Open reads the
    // settings.
    if (prepare) prepare(settings);
    tools(program.services.tools.Registrar());
    program.LoadResources(SIGNDESK_RES);
    SdUseFontFiles(fontFiles);
    program.Open(name, settings, folder, width, height);
    frame = program.frame;
    view = program.view;
    doc = view != nullptr ? view->GetSignDoc() : nullptr;
}

BenchProgram::~BenchProgram() {
    program.Close();
    std::error_code ignored;
    // The error code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(folder, ignored);
}

CPoint BenchProgram::At(const floatPoint& p) const {
    CPoint c;
    view->WorldToClient(p.x, p.y, c);
    return c;
}

void BenchProgram::Command(UINT id) {
    view->SendMessage(WM_COMMAND, id, 0);
}
