#pragma once
// The base of the sign view's tools: an operating mode that knows, from the view it is
// installed in, its design, the program's settings and the tools' options, and keeps one XOR
// feedback that the view's hide, show and repaint calls drive. A tool draws its feedback in
// DrawXorFeedback and shows or hides it through `feedback` (or a HiddenFeedback scope). The
// fields a tool puts on its options bar through `barFields` are read by the tool's command
// routing. The edit commands a tool takes over are the framework's (ID_EDIT_UNDO, ID_EDIT_REDO).

#include <utility>

#include <mfc/FrameworkIds.h>
#include <sheet/COleOperatingMode.h>
#include <view/ToolSettings.h>
#include <view/ToolTable.h>

#include "toolkit/ToolBarFields.h"
#include "toolkit/XorFeedback.h"

class CSignDoc;
class CSignView;
struct AppSettings;
struct Services;
struct ToolOptions;
struct SignDocSettings;

class ToolMode : public COleOperatingMode {
    DECLARE_DYNAMIC(ToolMode)
public:
    ToolMode();
    ~ToolMode() override;

    // The band's and the tool's feedback.
    void HideFeedback() override;
    void ShowFeedback() override;
    void DrawFeedback(CDC* dc, const floatTMatrix* matrix) override;
    // The bar fields' Enter and leaving first.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // Settings handed to the tool come before its view's.
    void UseSettings(AppSettings& settings) { appSettings.Use(settings); }
    void UseOptions(ToolOptions& options) { appSettings.Use(options); }
    // The context the tool is made for (by its maker, before anything else sees the tool):
    // its settings and options come before the view's.
    void TakeContext(const ToolContext& made);
    const ToolContext& Context() const { return context; }
    // What a tool this one starts is made for: this view, its design, settings and options.
    ToolContext ContextForTool() const;
    // A tool this one starts, made for ContextForTool().
    template <class T, class... Args> T* NextTool(Args&&... args) const {
        T* tool = new T(std::forward<Args>(args)...);
        tool->TakeContext(ContextForTool());
        return tool;
    }

    // The view as the program's sign view, and its design; null outside one.
    CSignView* SignView() const;
    CSignDoc* Doc() const;
    AppSettings& Settings() const { return appSettings.Of(view); }
    SignDocSettings& DocSettings() const { return appSettings.DocOf(view); }
    // The tools' options the program keeps while it runs: the context's, else the template's
    // of the view's design.
    ToolOptions& Options() const { return appSettings.OptionsOf(view); }
    // The program's services, through the view's design (empty ones outside a program).
    const Services& ProgramServices() const;
    BOOL FeedbackShown() const { return feedback.IsShown(); }
    // View pixels per millimetre (1 without a view or a scale).
    float Scale() const;

    ToolSettings appSettings;

protected:
    // The tool's XOR feedback, drawn in the given DC with world-to-pixel matrix m.
    virtual void DrawXorFeedback(CDC* dc, const floatTMatrix& m) { (void)dc, (void)m; }

    XorFeedback feedback;
    ToolBarFields barFields;

private:
    ToolContext context;
};

// The maker of tool T for the registrar's entry: the new tool takes the context it is made for.
template <class T> MakeTool MakerOf() {
    return [](const ToolContext& context) -> COleOperatingMode* {
        T* tool = new T;
        tool->TakeContext(context);
        return tool;
    };
}
