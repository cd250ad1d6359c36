#pragma once
// The transparency tool: the fill tool working on the objects' transparency fills, with a
// slider (0 to 200, half percent steps) and a percentage field that set either the uniform
// transparency of the selected top-level objects or the level of the highlighted handle. The
// slider's value can be dragged onto a transparency fill.

#include <functional>

#include <support/CDragSlider.h>

#include "effects/FillMode.h"

namespace TransparencyIds {
constexpr UINT ToolBar = 311;
constexpr UINT Slider = 1536, Field = 1537;
constexpr int SliderMax = 200;
// Status texts: a handle's level, the value dragged over the sheet (each a percentage).
constexpr UINT HandleLevelText = 2291, DragValueText = 292;
} // namespace TransparencyIds

// The tool's slider: the scroll reports the bar hands back to it (WM_HSCROLL) call moved.
class TransparencySlider : public CDragSlider {
public:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    std::function<void()> moved;
};

class TransparencyMode : public FillMode {
    DECLARE_DYNCREATE(TransparencyMode)
public:
    TransparencyMode();

    void CollectFills() override;
    void ApplyFill(CFillObj* fill) override;
    void ShowHandleColor(int index) override;
    BOOL UsesGreyTextures() override { return TRUE; }
    void BuildToolBar() override;
    void DestroyToolBar() override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL OnCtrlDragEnter(CWnd* sender, UINT flags, int x, int y) override;
    BOOL OnCtrlDragLeave(CWnd* sender, UINT flags, int x, int y) override;
    BOOL OnCtrlDragOver(CWnd* sender, UINT flags, int x, int y) override;
    BOOL OnCtrlDrop(CWnd* sender, UINT flags, int x, int y) override;

    // The slider's position onto the highlighted handle, or onto the objects without a
    // transparency fill.
    void ApplySliderValue();
    // A typed percentage 0..100 moves the slider and is applied; others beep.
    void OnFieldText(const CString& text);
    // The slider reported: the field follows; code 0 (its click) applies, -1 only shows.
    void OnSliderNotify(int code);
    int SliderPos() const;
    void SetSliderPos(int s);

    TransparencySlider slider;
    CFilterEdit field;

private:
    bool FromSlider(CWnd* sender) const { return sender != nullptr && sender == &slider; }
    // The position when there is no slider window.
    int sliderPos = 0;
};
