#pragma once
// The view's clean-up sheet: the sheet in the view's tool-window slot, bound once at start-up
// before any view exists.

#include <memory>

#include <dialogs/CCleanupSheet.h>
#include <view/SignViewHooks.h>

class CleanupSheetWindow : public ViewToolWindow {
public:
    explicit CleanupSheetWindow(CSignView& view);
    ~CleanupSheetWindow() override;

    BOOL Create(CSignView* parent) override;
    BOOL IsOpen() const override;
    void Destroy() override;
    BOOL GetAlignmentLine(BOOL& horizontal, float& value) const override;
    // A node tool becomes the target; any other tool none.
    void SetTarget(COleOperatingMode* tool) override;
    void ClearTarget() override;

    CCleanupSheet sheet;
};

// Makes every new sign view of the hooks own a clean-up sheet.
void BindCleanupSheet(SignViewHooks& hooks);
