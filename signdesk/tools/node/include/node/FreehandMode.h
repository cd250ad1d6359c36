#pragma once
// The freehand tool: the pointer positions of one drag are sampled, fitted with cubic curves
// and stored as a new path object with the current attributes. A stroke ending on its first
// point closes. It keeps the node tool's display, undo and commands.

#include <vector>

#include <pathkit/Point.h>

#include "node/NodeEditMode.h"

class FreehandMode : public NodeEditMode {
    DECLARE_DYNCREATE(FreehandMode)
public:
    // The most points one stroke samples; further moves beep once and are not sampled.
    static constexpr std::size_t MaxStrokePoints = 0xFFFE;
    // How closely the fit follows the stroke, 0 to 100; the fit's accuracy is 5 pixels times
    // this in hundredths.
    static inline int FitSlider = 50;

    void SetView(COleSheetView* sheetView, BOOL fresh) override;
    BOOL OnLButtonDown(UINT flags, int x, int y) override;
    BOOL OnLButtonUp(UINT flags, int x, int y) override;
    void OnMouseMove(UINT flags, int x, int y) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void HideFeedback() override;
    void ShowFeedback() override;
    int GetSubModeId() const override { return 9; }

    // The fit's accuracy in millimetres at the view's zoom.
    float FitAccuracy() const;

    std::vector<floatPoint> stroke;

private:
    // Samples the pointer at (x, y) into the stroke.
    void Sample(int x, int y);
    // XOR-draws the stroke's segments from index first on.
    void DrawStroke(std::size_t first);

    BOOL strokeDrawn = FALSE;
    BOOL overflowBeeped = FALSE;
};
