/*
 * Keeps the grid of a grid-based distortion tool: its column and row positions over the selection
 * box, the grid lines drawn with XOR, and the double clicks by the box edges that add or remove
 * lines. Every grid change runs through BuildGridLines. It rebuilds the line path and then asks
 * the tool, in turn, for a preview grid, fresh handles and a bent preview. The grid-line feedback
 * is hidden, shown and redrawn alongside the base feedback. Reset either undoes the tool's own
 * step or starts over when a later step stands above it.
 */
#include "distort/GridEditor.h"

#include <cmath>

#include <doc/CSignDoc.h>
#include <mfc/CDC.h>
#include <mfc/CGdiObject.h>
#include <mfc/CGdiSelection.h>
#include <model/CSign.h>
#include <pathkit/PathDraw.h>
#include <sheet/COleSheetView.h>
#include <win32/user.h>

IMPLEMENT_DYNAMIC(GridEditor, DistortionMode)

BEGIN_MESSAGE_MAP(GridEditor, DistortionMode)
ON_COMMAND(DistortIds::Reset, OnGridReset)
END_MESSAGE_MAP()

GridEditor::GridEditor() : gridLines(Path::DefAccuracy) {}

void GridEditor::SetView(COleSheetView* sheetView, BOOL fresh) {
    COleOperatingMode::SetView(sheetView, fresh);
    // Only a fresh view takes the current selection box as the grid's base.
    if (!fresh) return;
    CSignDoc* doc = Doc();
    if (doc == nullptr) return;
    doc->m_sheet.UpdateSelection();
    baseBox = doc->m_sheet.m_bbSelection;
    grid.SetBox(baseBox);
    BuildGridLines();
    feedback.Forget();
    gridFeedback.Forget();
}

void GridEditor::BuildGridLines() {
    gridLines = Path(Path::DefAccuracy);
    // Lines are built only with a box and at least two positions each way: one vertical line per
    // column position spanning the box height, and one horizontal line per row position spanning
    // its width.
    if (HasBox() && grid.x.Filled() >= 2 && grid.y.Filled() >= 2) {
        const float x0 = grid.x[0], y0 = grid.y[0];
        const float w = baseBox.right - baseBox.left, h = baseBox.top - baseBox.bottom;
        for (std::uint16_t i = 0; i < grid.x.Filled(); ++i) {
            gridLines.Append(PC_MOVETO, grid.x[i], y0);
            gridLines.Append(grid.x[i], y0 + h);
            gridLines.ClosePath();
        }
        for (std::uint16_t j = 0; j < grid.y.Filled(); ++j) {
            gridLines.Append(PC_MOVETO, x0, grid.y[j]);
            gridLines.Append(x0 + w, grid.y[j]);
            gridLines.ClosePath();
        }
        gridLines.Prepare();
    }
    // Handles are laid out on the new grid before the preview is bent with them.
    BuildPreviewGrid();
    ResetHandles();
    BendPreview();
}

void GridEditor::PaintGridLines(CDC* dc, const floatTMatrix& m) {
    // With an XOR pen, drawing the same lines twice removes them; pen and raster mode are put back
    // afterwards.
    const int oldRop = dc->SetROP2(R2_XORPEN);
    CPen pen(PS_SOLID, 3, RGB(127, 127, 127));
    CGdiSelection penSelection(dc, &pen);
    Paint(dc, m, gridLines, PP_STROKE);
    penSelection.Restore();
    dc->SetROP2(oldRop);
}

void GridEditor::ShowGridLines() {
    if (ShowsFeedback()) gridFeedback.Show();
}

void GridEditor::DrawFeedback(CDC* dc, const floatTMatrix* matrix) {
    // The old grid feedback is forgotten, not erased, because this call draws into a fresh device
    // context.
    gridFeedback.Forget();
    if (ShowsFeedback() && matrix != nullptr) gridFeedback.ShowIn(dc, *matrix);
    DistortionMode::DrawFeedback(dc, matrix);
}

void GridEditor::HideFeedback() {
    gridFeedback.Hide();
    DistortionMode::HideFeedback();
}

void GridEditor::ShowFeedback() {
    DistortionMode::ShowFeedback();
    ShowGridLines();
}

void GridEditor::Activate() {
    DistortionMode::Activate();
    ShowGridLines();
}

void GridEditor::Deactivate(COleOperatingMode* next) {
    gridFeedback.Hide();
    DistortionMode::Deactivate(next);
}

int GridEditor::BoxEdge(const floatPoint& p) const {
    const float t = HandleTolerance();
    // Points outside the box widened by the tolerance are on no edge; side edges are tested first,
    // so a corner counts as a side edge.
    if (!baseBox.IsInside(p, t)) return NoEdge;
    if (std::fabs(p.x - baseBox.left) <= t || std::fabs(p.x - baseBox.right) <= t) return SideEdge;
    if (std::fabs(p.y - baseBox.bottom) <= t || std::fabs(p.y - baseBox.top) <= t)
        return BottomTopEdge;
    return NoEdge;
}

BOOL GridEditor::FitsLimits(std::uint32_t columns, std::uint32_t rows) const {
    // The product is taken in 64 bits against the cell array's limit.
    return std::uint64_t(columns) * rows <= TransformationCellDynArr::DefaultLimit;
}

BOOL GridEditor::ToggleLine(floatDynArr& positions, float v, float t) {
    const std::uint16_t n = positions.Filled();
    // A line within t of v is removed, but only among the inner lines; the first and last
    // positions are the box edges and always stay.
    for (std::uint16_t k = 1; n > 2 && k + 1 < n; ++k) {
        if (std::fabs(positions[k] - v) <= t) {
            positions.DeleteAt(k, 1);
            return TRUE;
        }
    }
    // Otherwise the new line goes before the first position beyond v; when there is none, as for a
    // double click at the top edge of a 0 to 60 box, nothing is added and the call still succeeds.
    std::uint16_t at = 1;
    while (at < n && !(positions[at] > v))
        ++at;
    if (at >= n) return TRUE;
    // Counts the columns and rows the grid would have after the insertion; FALSE when those exceed
    // the limits, and then nothing is inserted.
    const bool columns = &positions == &grid.x;
    const std::uint32_t c = grid.x.Filled() - 1u + (columns ? 1 : 0);
    const std::uint32_t r = grid.y.Filled() - 1u + (columns ? 0 : 1);
    if (!FitsLimits(c, r)) return FALSE;
    positions.InsertAt(at, &v, 1);
    return TRUE;
}

// ---- the mouse

BOOL GridEditor::OnLButtonDown(UINT flags, int x, int y) {
    // The world point is set before the base handler runs, so the handler works with this click's
    // position.
    if (view != nullptr) view->ClientToWorld(x, y, currentWorld);
    DistortionMode::OnLButtonDown(flags, x, y);
    return TRUE;
}

BOOL GridEditor::OnLButtonUp(UINT flags, int x, int y) {
    if (view != nullptr) view->ClientToWorld(x, y, currentWorld);
    DistortionMode::OnLButtonUp(flags, x, y);
    return TRUE;
}

void GridEditor::OnMouseMove(UINT flags, int x, int y) {
    // Only while no drag holds the capture: over a box edge but not over a handle, the cross
    // cursor and edge status replace the base handling, so handles take precedence.
    if (view != nullptr && ::GetCapture() != view->m_hWnd && HasBox()) {
        floatPoint p;
        view->ClientToWorld(x, y, p);
        if (HitHandle(p) < 0 && BoxEdge(p) != NoEdge) {
            mouseFlags = flags;
            currentWorld = p;
            view->cursor = ::LoadCursorA(nullptr, IDC_CROSS);
            ShowStatus(DistortIds::StatusBoxEdge);
            ::SetCursor(view->cursor);
            return;
        }
    }
    DistortionMode::OnMouseMove(flags, x, y);
}

BOOL GridEditor::OnLButtonDblClk(UINT flags, int x, int y) {
    mouseFlags = flags;
    if (view == nullptr) return TRUE;
    floatPoint p;
    view->ClientToWorld(x, y, p);
    const int edge = HasBox() ? BoxEdge(p) : NoEdge;
    // Away from the edges the double click goes to the base handling.
    if (edge == NoEdge) return DistortionMode::OnLButtonDblClk(flags, x, y);
    gridFeedback.Hide();
    feedback.Hide();
    const float t = HandleTolerance();
    // A side edge toggles a row line at the pointer's height, the bottom or top edge a column line
    // at its x; a refused insertion beeps, but the grid is still rebuilt.
    const BOOL done = edge == SideEdge ? ToggleLine(grid.y, p.y, t) : ToggleLine(grid.x, p.x, t);
    if (!done) MessageBeep(0);
    // Cells are dropped before the lines are rebuilt, so ResetHandles creates new ones for the new
    // counts.
    grid.ResetCells();
    BuildGridLines();
    ShowGridLines();
    ShowFeedbackNow();
    return TRUE;
}

void GridEditor::OnGridReset() {
    // Undo is used only while the tool's own step is the newest; with a later step on top, the
    // tool starts over and no step is undone.
    if (appliedStep != 0 && !OwnStepIsNewest()) {
        Restart();
        return;
    }
    gridFeedback.Hide();
    feedback.Hide();
    grid.ResetCells();
    BuildGridLines();
    // Undo runs after the grid is rebuilt, and appliedStep is cleared so that a later reset undoes
    // nothing.
    if (appliedStep != 0) {
        Doc()->Undo();
        appliedStep = 0;
    }
    ShowGridLines();
    ShowFeedbackNow();
}
