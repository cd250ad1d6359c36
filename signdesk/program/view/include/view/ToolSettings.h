#pragma once
// The program's settings and the tools' options as a tool reaches them: through its view, else
// (a tool on a view outside a program, as on the bare sheet framework) defaults of the tool's
// own.

#include <memory>

struct AppSettings;
struct SignDocSettings;
struct ToolOptions;
class COleSheetView;

class ToolSettings {
public:
    ToolSettings();
    ~ToolSettings();
    AppSettings& Of(const COleSheetView* view) const;
    // The settings of the view's design (those the design was handed), else Of(view)'s.
    SignDocSettings& DocOf(const COleSheetView* view) const;
    // Settings handed to the tool itself come before the view's.
    void Use(AppSettings& settings) { handed = &settings; }
    // The options of the template of the view's design; handed ones come first.
    ToolOptions& OptionsOf(const COleSheetView* view) const;
    void Use(ToolOptions& options) { handedOptions = &options; }

private:
    AppSettings* handed = nullptr;
    mutable std::unique_ptr<AppSettings> own;
    ToolOptions* handedOptions = nullptr;
    mutable std::unique_ptr<ToolOptions> ownOptions;
};
