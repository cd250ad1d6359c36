#pragma once
// The base of the sign view's tools: an operating mode that knows, from the view it is
// installed in, its design and the program's settings, and keeps one XOR feedback that the
// view's hide, show and repaint calls drive. A tool draws its feedback in DrawXorFeedback and
// shows or hides it through `feedback` (or a HiddenFeedback scope). The fields a tool puts on
// its options bar through `barFields` are read by the tool's command routing. The edit commands
// a tool takes over are the framework's (ID_EDIT_UNDO, ID_EDIT_REDO).

#include <mfc/FrameworkIds.h>
#include <sheet/COleOperatingMode.h>
#include <view/ToolSettings.h>

#include "toolkit/ToolBarFields.h"
#include "toolkit/XorFeedback.h"

class CSignDoc;
class CSignView;
struct AppSettings;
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

    // The view as the program's sign view, and its design; null outside one.
    CSignView* SignView() const;
    CSignDoc* Doc() const;
    AppSettings& Settings() const { return appSettings.Of(view); }
    SignDocSettings& DocSettings() const { return appSettings.DocOf(view); }
    BOOL FeedbackShown() const { return feedback.IsShown(); }
    // View pixels per millimetre (1 without a view or a scale).
    float Scale() const;

    ToolSettings appSettings;

protected:
    // The tool's XOR feedback, drawn in the given DC with world-to-pixel matrix m.
    virtual void DrawXorFeedback(CDC* dc, const floatTMatrix& m) { (void)dc, (void)m; }

    XorFeedback feedback;
    ToolBarFields barFields;
};
