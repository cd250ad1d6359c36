/*
 * The tool base keeps the context it was made for. It passes each of the view's feedback calls to
 * the base mode first and then to its own XOR feedback. Bar-field notifications are answered
 * before the base command routing.
 */
#include "toolkit/ToolMode.h"

#include <cmath>

#include <doc/CSignDoc.h>
#include <sheet/COleSheetView.h>
#include <view/CSignView.h>
#include <view/Services.h>

IMPLEMENT_DYNAMIC(ToolMode, COleOperatingMode)

ToolMode::ToolMode()
    : feedback(*this, [this](CDC* dc, const floatTMatrix& m) { DrawXorFeedback(dc, m); }) {}

ToolMode::~ToolMode() = default;

// Settings and options are installed only when the context carries them; otherwise the view's are
// used.
void ToolMode::TakeContext(const ToolContext& made) {
    context = made;
    if (made.settings != nullptr) UseSettings(*made.settings);
    if (made.options != nullptr) UseOptions(*made.options);
}

ToolContext ToolMode::ContextForTool() const {
    return ToolContext{view, Doc(), &Settings(), &Options()};
}

void ToolMode::HideFeedback() {
    COleOperatingMode::HideFeedback();
    feedback.Hide();
}

void ToolMode::ShowFeedback() {
    COleOperatingMode::ShowFeedback();
    feedback.Show();
}

void ToolMode::DrawFeedback(CDC* dc, const floatTMatrix* matrix) {
    COleOperatingMode::DrawFeedback(dc, matrix);
    feedback.Repaint(dc, matrix);
}

// A notification the bar fields take stops here, so the base routing never sees it.
BOOL ToolMode::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (barFields.OnCmdMsg(nID, nCode, pHandlerInfo)) return TRUE;
    return COleOperatingMode::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

CSignView* ToolMode::SignView() const {
    return dynamic_cast<CSignView*>(view);
}

CSignDoc* ToolMode::Doc() const {
    return view != nullptr ? dynamic_cast<CSignDoc*>(view->GetSheetDoc()) : nullptr;
}

const Services& ToolMode::ProgramServices() const {
    return Services::Of(view != nullptr ? view->GetDocument() : nullptr);
}

// Takes the length of (m11, m12) as the scale: for example, m11 = 3 and m12 = 4 give 5. A zero
// length falls back to 1.
float ToolMode::Scale() const {
    if (view == nullptr) return 1.0f;
    floatTMatrix m;
    view->GetWorldToClientMatrix(m);
    const double s = std::hypot(double(m.m11), double(m.m12));
    return s > 0 ? float(s) : 1.0f;
}
