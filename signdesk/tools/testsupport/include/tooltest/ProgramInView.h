#pragma once
// The program as the tools see it, for tests and benches: the program's resource module
// current, its application with the sign template on given settings and the fixture's own tool
// options and services (fresh for each fixture: the tools a test registers, the hooks it sets),
// and a new design in a frame of a given size with its view.

#include <filesystem>
#include <memory>
#include <string>

#include <app/ToolOptions.h>
#include <view/Services.h>
#include <win32/base.h>

class CWinApp;
class CSignFrame;
class CSignView;
class CSignDoc;
class SerialScope;
struct AppSettings;

class ProgramInView {
public:
    ProgramInView();
    ~ProgramInView();
    ProgramInView(const ProgramInView&) = delete;
    ProgramInView& operator=(const ProgramInView&) = delete;

    // The resource module at path becomes the current one; FALSE when it cannot be loaded.
    BOOL LoadResources(const char* path);
    // The previous module current again, the loaded one freed.
    void FreeResources();
    // The application called appName, its profile in folder, on settings (which must outlive
    // it), and a new design in a frame of width x height, shown. FALSE when the frame, view or
    // design is missing.
    BOOL Open(const std::string& appName, AppSettings& settings,
              const std::filesystem::path& folder, int width, int height);
    // The application and everything it made go.
    void Close();

    ToolOptions toolOptions;
    Services services;
    std::unique_ptr<CWinApp> app;
    CSignFrame* frame = nullptr;
    CSignView* view = nullptr;
    CSignDoc* doc = nullptr;
    // While the design is open, objects the test makes take its serial numbers, as the
    // program's objects do in its document's commands.
    std::unique_ptr<SerialScope> serials;
    HMODULE resources = nullptr;
    HINSTANCE previousResources = nullptr;
};
