/*
 * Registers the dimension-line tool, binding its command id to DimLineEditMode, and repaints the
 * active document around a change to a dimensional line.
 */
#include "effects/EffectTools.h"

#include <dimension/CDimensionalLine.h>
#include <dimension/DimensionIds.h>
#include <doc/CSignDoc.h>
#include <mfc/CFrameWnd.h>
#include <mfc/CWinApp.h>

#include "effects/DimLineEditMode.h"

// With before true it only marks the line's current box. With before false it also recomputes
// bounds and updates every view. Without an active sign document it does nothing.
void RedrawAppliedDimLine(CDimensionalLine* line, bool before) {
    CWnd* main = AfxGetMainWnd();
    auto* frame = dynamic_cast<CFrameWnd*>(main);
    auto* doc = frame != nullptr ? dynamic_cast<CSignDoc*>(frame->GetActiveDocument()) : nullptr;
    if (doc == nullptr) return;
    doc->InvalidateUndoBox(line->GetBBox());
    if (!before) {
        doc->RecalcBounds();
        doc->UpdateAllViews(nullptr);
    }
}

void RegisterDimLineTools(const ToolRegistrar& registrar) {
    registrar({{ID_TOOL_DIMLINE, ToolTest::Kind, ToolEnable::Always},
               RUNTIME_CLASS(DimLineEditMode),
               MakerOf<DimLineEditMode>()});
}
