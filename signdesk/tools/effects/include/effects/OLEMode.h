#pragma once
// The OLE editing tool: current while the selected OLE object is open in place. It keeps the
// in-place window over the object while the view scrolls or zooms; a click on the sheet ends
// the in-place editing ("OLE editing") and the selection tool returns. No object server runs
// here, so nothing is ever in place in the program; the tool works on the view's in-place item.

#include <toolkit/ToolMode.h>

class COleClientItem;
class CSignDoc;
class InPlaceItem;

namespace OLEModeIds {
// The options bar, and its command: refresh the boxes, then end as a click does.
constexpr UINT ToolBar = 132;
constexpr UINT Refresh = 32821;
} // namespace OLEModeIds

class OLEMode : public ToolMode {
    DECLARE_DYNCREATE(OLEMode)
public:
    OLEMode() = default;

    // Takes the item of the sheet's first selected object.
    void Activate() override;
    BOOL OnLButtonDown(UINT flags, int x, int y) override;
    void OnViewportChanged() override;
    void SetView(COleSheetView* sheetView, BOOL fresh) override;

    COleClientItem* m_pItem = nullptr;

protected:
    void OnRefresh();
    DECLARE_MESSAGE_MAP()

private:
    InPlaceItem* ActiveItem() const;
};

// The view's oleMode hook.
COleOperatingMode* MakeOLEMode();
