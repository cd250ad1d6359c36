/*
 * Wraps the clean-up property sheet as a view's tool window. It is created once, shown again when
 * it was only hidden, and counts as open only while visible. It acts on the current tool through
 * the tool's clean-up target side. BindCleanupSheet gives the view hooks a maker of this window.
 */
#include "node/CleanupSheetWindow.h"

#include <dialogs/CleanupIds.h>
#include <sheet/COleOperatingMode.h>
#include <view/CSignView.h>

CleanupSheetWindow::CleanupSheetWindow(CSignView& view) : sheet(IDS_CLEANUP_CAPTION, &view) {}

CleanupSheetWindow::~CleanupSheetWindow() {
    Destroy();
}

BOOL CleanupSheetWindow::Create(CSignView* parent) {
    // A sheet that still has its window is reused instead of being created a second time.
    if (sheet.m_hWnd != nullptr && ::IsWindow(sheet.m_hWnd)) {
        // Closed with its buttons it is only hidden.
        sheet.ShowWindow(SW_SHOW);
        return TRUE;
    }
    if (!sheet.Create(parent)) return FALSE;
    sheet.ShowWindow(SW_SHOW);
    return TRUE;
}

BOOL CleanupSheetWindow::IsOpen() const {
    return sheet.m_hWnd != nullptr && ::IsWindow(sheet.m_hWnd) && ::IsWindowVisible(sheet.m_hWnd);
}

void CleanupSheetWindow::Destroy() {
    if (sheet.m_hWnd != nullptr) sheet.DestroyWindow();
}

// The alignment line is read only while the sheet is visible; otherwise FALSE and the outputs are
// left as they were.
BOOL CleanupSheetWindow::GetAlignmentLine(BOOL& horizontal, float& value) const {
    return IsOpen() && sheet.GetAlignmentLine(horizontal, value);
}

void CleanupSheetWindow::SetTarget(COleOperatingMode* tool) {
    // A tool that is no CCleanupTarget is passed on as null.
    sheet.SetTarget(dynamic_cast<CCleanupTarget*>(tool));
}

void CleanupSheetWindow::ClearTarget() {
    sheet.ClearTarget();
}

void BindCleanupSheet(SignViewHooks& hooks) {
    // Each call makes a new window for the given view; the caller owns it.
    hooks.cleanupSheet = [](CSignView& view) -> std::unique_ptr<ViewToolWindow> {
        return std::make_unique<CleanupSheetWindow>(view);
    };
}
