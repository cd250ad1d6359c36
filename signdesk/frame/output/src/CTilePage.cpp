/*
 * A property page for editing the tile grid of the shared engine. ShowFields writes the layout's
 * mode, sizes and overlaps into the controls, with showing_ set so the EN_CHANGE notices this
 * causes are ignored. OnCommand reads edits back into engine.tiles and lays out again.
 * OnPreviewMouse hit-tests the preview for tile borders, drags them through DragBorder, or selects
 * a single tile. Each change is followed by a repaint and a status line of selected over total
 * tiles.
 */
#include "output/CTilePage.h"

#include <cmath>

#include <settings/CUnit.h>
#include <win32/controls.h>
#include <win32/user.h>

#include "output/CPrintEngine.h"
#include "output/CTileLayout.h"

namespace {
// Control ids of the page's dialog template; the four mode radio buttons are consecutive from
// IDC_MODE0.
enum : int {
    IDC_MODE0 = 2640,
    IDC_TILE_W = 2600,
    IDC_TILE_H = 2601,
    IDC_OVERLAP_X = 2602,
    IDC_OVERLAP_Y = 2603,
    IDC_STATUS = 1259,
    IDC_RERUN = 2700,
    IDC_ALL = 2701,
    IDC_NONE = 2702,
    IDC_INVERT = 2703,
};
} // namespace

CTilePage::CTilePage(CPrintEngine& e) : CPreviewPage(IDD, e) {}

BOOL CTilePage::OnInitDialog() {
    CPreviewPage::OnInitDialog();
    ShowFields();
    return TRUE;
}

BOOL CTilePage::OnSetActive() {
    BOOL ok = CPreviewPage::OnSetActive();
    ShowFields();
    return ok;
}

void CTilePage::ShowFields() {
    CTileLayout& t = engine.tiles;
    showing_ = true;
    // A mode outside 0..3 is clamped so that one button is always checked.
    CheckRadioButton(IDC_MODE0, IDC_MODE0 + 3, IDC_MODE0 + std::clamp(t.mode, 0, 3));
    float m = t.marksFlag ? t.markMargin : 0;
    CString text;
    // Sizes are shown with the mark margin added back on both sides, in the current unit, matching
    // what OnCommand reads in.
    text.Format("%g", MmToCurrentUnit(t.tileWidth + 2 * m));
    SetDlgItemText(IDC_TILE_W, text);
    text.Format("%g", MmToCurrentUnit(t.tileHeight + 2 * m));
    SetDlgItemText(IDC_TILE_H, text);
    text.Format("%g", MmToCurrentUnit(t.overlapX));
    SetDlgItemText(IDC_OVERLAP_X, text);
    text.Format("%g", MmToCurrentUnit(t.overlapY));
    SetDlgItemText(IDC_OVERLAP_Y, text);
    // Mode 0 always takes the tile size from the printable area, so the size fields are disabled
    // there.
    for (int id : {IDC_TILE_W, IDC_TILE_H})
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(t.mode != 0);
    showing_ = false;
    ShowStatus();
}

void CTilePage::ShowStatus() {
    CString text;
    text.Format("%d/%d tiles selected", engine.tiles.selectedCount, engine.tiles.tileCount);
    SetDlgItemText(IDC_STATUS, text);
}

void CTilePage::RerunLayout() {
    engine.tiles.SetTileSize(engine.mediaWidth - engine.leftMargin - engine.rightMargin,
                             engine.mediaHeight - engine.topMargin - engine.bottomMargin);
    engine.UpdateLayout(1);
    RepaintPreview();
    ShowStatus();
}

void CTilePage::OnPreviewMouse() {
    CTileLayout& t = engine.tiles;
    floatPoint p = engine.PreviewToPage(preview.eventPoint);
    // Layout coordinates start at the left and top margins, matching the margin offsets
    // PaintPreview adds to the tile frames.
    float x = p.x - engine.leftMargin, y = p.y - engine.topMargin;
    switch (preview.eventKind) {
    case CMouseEventButton::LeftDown:
        t.HitTestBorder(x, y, engine.PreviewLengthToPage(3));
        if (t.hitTile >= 0) {
            // dragState 3 drags a tile border and 2 a line border. Tile borders are tested first
            // because HitTestBorder also sets hitLine when it finds a tile border.
            t.dragState = 3;
        } else if (t.hitLine >= 0) {
            t.dragState = 2;
        } else if (t.SelectOnly(x, y)) {
            // The headless button reports no double click: a click off the borders chooses
            // the tile under the pointer alone.
            RepaintPreview();
            ShowStatus();
        }
        dragFrom_ = p;
        break;
    case CMouseEventButton::MouseMove:
        if (t.dragState == 2 || t.dragState == 3) {
            bool columns = t.mode == 3;
            bool lineBorder = t.dragState == 2;
            bool alongX = lineBorder ? columns : !columns;
            // Only movement across the dragged border counts, measured from the previous event so
            // each call applies its own step. The returned index follows the border when
            // DragBorder inserts or merges entries.
            float delta = alongX ? p.x - dragFrom_.x : p.y - dragFrom_.y;
            int index = lineBorder ? t.hitLine : t.hitTile;
            int moved = t.DragBorder(lineBorder, t.hitLine, index, delta);
            if (lineBorder)
                t.hitLine = moved;
            else
                t.hitTile = moved;
            dragFrom_ = p;
            RepaintPreview();
            ShowStatus();
            ShowCursorPosition();
            return;
        }
        // With no drag and no capture, the cursor shows which border would be taken: tile borders
        // run across the line direction, so in mode 3 a tile border resizes vertically.
        if (!preview.eventCaptured) {
            t.HitTestBorder(x, y, engine.PreviewLengthToPage(3));
            bool columns = t.mode == 3;
            LPCSTR shape = IDC_ARROW;
            if (t.hitTile >= 0)
                shape = columns ? IDC_SIZENS : IDC_SIZEWE;
            else if (t.hitLine >= 0)
                shape = columns ? IDC_SIZEWE : IDC_SIZENS;
            ::SetCursor(::LoadCursorA(nullptr, shape));
            ShowCursorPosition();
            return;
        }
        break;
    case CMouseEventButton::LeftUp:
        t.dragState = 0;
        ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
        break;
    default:
        break;
    }
    CPreviewPage::OnPreviewMouse();
}

BOOL CTilePage::OnCommand(WPARAM wParam, LPARAM lParam) {
    int id = LOWORD(wParam);
    int code = HIWORD(wParam);
    CTileLayout& t = engine.tiles;
    // A mode button first fits the tile size to the new mode. RerunLayout then calls SetTileSize
    // again with the same area, which changes nothing more.
    if (code == BN_CLICKED && id >= IDC_MODE0 && id <= IDC_MODE0 + 3) {
        t.mode = id - IDC_MODE0;
        t.SetTileSize(engine.mediaWidth - engine.leftMargin - engine.rightMargin,
                      engine.mediaHeight - engine.topMargin - engine.bottomMargin);
        ShowFields();
        RerunLayout();
        return TRUE;
    }
    // showing_ skips changes caused by ShowFields itself; text that does not read as a number is
    // ignored, keeping the last value.
    if (code == EN_CHANGE && !showing_) {
        float v;
        if (!ReadNumber(id, v)) return TRUE;
        float mm = float(CurrentUnitToMm(v));
        float m = t.marksFlag ? t.markMargin : 0;
        switch (id) {
        case IDC_TILE_W:
        case IDC_TILE_H: {
            // Sizes under 40 mm wait until the user has finished typing.
            if (mm < 40) return TRUE;
            bool width = id == IDC_TILE_W;
            float limit = width ? engine.mediaWidth - engine.leftMargin - engine.rightMargin
                                : engine.mediaHeight - engine.topMargin - engine.bottomMargin;
            if (mm > limit) return TRUE;
            // A difference under 0.005 mm from the shown size is rounding from unit conversion and
            // counts as equal. Only a smaller size outside mode 0 is taken; an equal or larger one
            // changes nothing here. Example: shown 600, typed 550, margin 10 give tileWidth 530.
            float shown = (width ? t.tileWidth : t.tileHeight) + 2 * m;
            if (std::fabs(mm - shown) < 0.005f) mm = shown;
            if (width) {
                if (t.mode != 0 && mm < shown) t.tileWidth = mm - 2 * m;
            } else {
                if (t.mode != 0 && mm < shown) t.tileHeight = mm - 2 * m;
            }
            engine.UpdateLayout(1);
            RepaintPreview();
            ShowStatus();
            return TRUE;
        }
        case IDC_OVERLAP_X:
        case IDC_OVERLAP_Y:
            // Overlaps from 0 to 50 mm are taken; other values are ignored until edited into
            // range.
            if (mm < 0 || mm > 50) return TRUE;
            (id == IDC_OVERLAP_X ? t.overlapX : t.overlapY) = mm;
            engine.UpdateLayout(1);
            RepaintPreview();
            ShowStatus();
            return TRUE;
        default:
            break;
        }
    }
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_RERUN:
            RerunLayout();
            return TRUE;
        // The selection buttons map to SetSelection kinds 1 (all), 0 (none) and 2 (invert); any
        // other button goes to the base page.
        case IDC_ALL:
            t.SetSelection(1);
            break;
        case IDC_NONE:
            t.SetSelection(0);
            break;
        case IDC_INVERT:
            t.SetSelection(2);
            break;
        default:
            return CPreviewPage::OnCommand(wParam, lParam);
        }
        RepaintPreview();
        ShowStatus();
        return TRUE;
    }
    return CPreviewPage::OnCommand(wParam, lParam);
}
