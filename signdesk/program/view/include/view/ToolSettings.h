#pragma once
// The program's settings as a tool reaches them: through its view, else (a tool on a view
// outside a program, as on the bare sheet framework) defaults of the tool's own.

#include <memory>

struct AppSettings;
struct SignDocSettings;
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

private:
    AppSettings* handed = nullptr;
    mutable std::unique_ptr<AppSettings> own;
};
