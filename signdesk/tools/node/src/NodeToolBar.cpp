// The node tool's options bar: its buttons, and the corner radius and smoothing tolerance fields
// with their labels; the tool's cursors.
#include "node/NodeEditMode.h"

#include <app/ToolOptions.h>
#include <cmath>
#include <vector>

#include <app/ModeToolBar.h>
#include <mfc/CStatusBar.h>
#include <mfc/CToolBar.h>
#include <mfc/CWinApp.h>
#include <sheet/COleSheetFrame.h>
#include <sheet/COleSheetView.h>
#include <support/MeasureFields.h>
#include <view/CSignView.h>
#include <win32/nls.h>
#include <win32/user.h>
#include <win32/wingdi.h>

namespace {

// The bar's own buttons are items 0 to 12; five separators follow: a gap, then label and field
// of the radius and of the tolerance.
constexpr int RadiusItem = 14, ToleranceItem = 16;
// Separator widths in bar order: gap, radius label, radius field, tolerance label, tolerance
// field; each label's width is read as AddedWidths[item - first], which with 13 loaded buttons
// gives 18 for both.
constexpr int AddedWidths[5] = {2, 18, 40, 18, 40};

} // namespace

void NodeEditMode::CreateToolBarControls() {
    auto* signView = dynamic_cast<CSignView*>(view);
    if (signView == nullptr) return;
    CToolBar* bar = signView->GetModeToolBar();
    if (bar == nullptr || bar->m_hWnd == nullptr) return;
    // A radius field already on the bar means the controls were built before, so a repeated call
    // adds nothing.
    if (::GetDlgItem(bar->m_hWnd, int(NodeIds::RadiusField)) != nullptr) return;
    // The tool's own buttons are loaded first; their ids are then read back so SetButtons can
    // rebuild the same buttons with five separators after them.
    signView->LoadModeToolBar(NodeIds::ToolBar);
    std::vector<UINT> ids;
    for (int i = 0; i < bar->GetCount(); ++i)
        ids.push_back(bar->GetItemID(i));
    const int first = int(ids.size());
    ids.insert(ids.end(), 5, ID_SEPARATOR);
    bar->SetButtons(ids.data(), int(ids.size()));
    for (int i = 0; i < 5; ++i)
        bar->SetButtonInfo(first + i, ID_SEPARATOR, TBBS_SEPARATOR, AddedWidths[i]);
    struct Field {
        int item;
        CStatic* label;
        UINT labelId, bitmap;
        CFilterEdit* edit;
        UINT editId;
    };
    const Field fields[2] = {{RadiusItem, &labels[0], NodeIds::RadiusLabel, NodeIds::RadiusBitmap,
                              &radiusField, NodeIds::RadiusField},
                             {ToleranceItem, &labels[1], NodeIds::ToleranceLabel,
                              NodeIds::ToleranceBitmap, &toleranceField, NodeIds::ToleranceField}};
    for (const Field& f : fields) {
        // A label sits at item and its field at item + 1; a bar too short to hold both stops here,
        // so the tolerance is not added when the radius did not fit.
        if (f.item + 1 >= bar->GetCount()) break;
        // A radius or a tolerance of four digits.
        barFields.Add(bar, view,
                      {.index = f.item,
                       .edit = f.edit,
                       .id = f.editId,
                       .widest = "8888",
                       .allowed = "0123456789.",
                       .label = f.label,
                       .labelId = f.labelId,
                       .labelWidth = AddedWidths[f.item - first],
                       .labelBitmap = f.bitmap,
                       .commit = [this, id = f.editId] { CommitToolBarField(id); }});
    }
    // The bar is laid out again once its controls are in place.
    RecalcModeToolBar(bar);
}

// Removal of the added labels and fields is left to barFields.
void NodeEditMode::DestroyToolBarControls() {
    barFields.Destroy();
}

// Copies the stored corner radius and smoothing tolerance into their fields, skipping any field
// whose window does not exist.
void NodeEditMode::ShowToolBarValues() {
    if (radiusField.m_hWnd != nullptr) SetWindowMeasure(&radiusField, Options().Node.CornerRadius);
    if (toleranceField.m_hWnd != nullptr)
        SetWindowMeasure(&toleranceField, Options().Node.SmoothTolerance);
}

// Reads the edited field back into the options; any id other than the radius field's is handled as
// the tolerance.
void NodeEditMode::CommitToolBarField(UINT id) {
    const bool radius = id == NodeIds::RadiusField;
    CFilterEdit& field = radius ? radiusField : toleranceField;
    float& stored = radius ? Options().Node.CornerRadius : Options().Node.SmoothTolerance;
    if (field.m_hWnd == nullptr) return;
    float mm = 0;
    const float low = radius ? MinRadius : MinTolerance, high = radius ? MaxRadius : MaxTolerance;
    // Unreadable, non-finite or out-of-range input beeps and restores the stored value in the
    // field, so the options keep only values between low and high.
    if (!GetWindowMeasure(&field, mm) || !std::isfinite(mm) || mm < low || mm > high) {
        MessageBeep(0);
        SetWindowMeasure(&field, stored);
        return;
    }
    // Changes under 0.01 are dropped, so typing 2.004 over a stored 2.0 keeps 2.0.
    if (std::fabs(mm - stored) < 0.01f) return;
    stored = mm;
}

// Loads the cursor resource id from the application's resources, falling back to the system arrow
// when it is missing, then stores it in view->cursor and sets it at once.
void NodeEditMode::ShowCursor(UINT id) {
    HCURSOR cursor = ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id));
    if (cursor == nullptr) cursor = ::LoadCursorA(nullptr, IDC_ARROW);
    if (view != nullptr) view->cursor = cursor;
    ::SetCursor(cursor);
}
