#pragma once
// The measuring tool: a box on the sheet, dragged out anew or by its corners, edges or centre,
// whose width, height and diagonal the status bar shows in the current unit, and whose left,
// bottom, width and height four fields on the tool bar show and take. The box is the view's
// marked box: the view keeps drawing it after the tool ends.

#include <mfc/CControls.h>
#include <pathkit/BBox.h>
#include <pathkit/Point.h>
#include <support/CFilterEdit.h>
#include <toolkit/ToolMode.h>

class CSignView;

namespace MeasureIds {
// The bar's button: back to the selection tool.
constexpr UINT Back = 32821;
constexpr UINT SelectTool = 32788;
constexpr UINT ToolBar = 132;
constexpr UINT LabelFirst = 2740;
constexpr UINT LabelBitmaps[4] = {124, 125, 126, 127};
constexpr UINT FieldLeft = 1550, FieldBottom = 1551, FieldWidth = 1552, FieldHeight = 1553;
// Bound of typed values, mm.
constexpr float MaxValue = 100000.0f;
} // namespace MeasureIds

class MeasureToolMode : public ToolMode {
    DECLARE_DYNCREATE(MeasureToolMode)
public:
    enum { Corner0 = 0, Corner1 = 1, Corner2 = 2, Corner3 = 3, WholeBox = 4, NewBox = 5 };

    ~MeasureToolMode() override;
    // fresh: the tool takes the view's box; FALSE (back from a temporary tool): it keeps it.
    void SetView(COleSheetView* sheetView, BOOL fresh) override;
    void Activate() override;
    // The fields go; the view's repaint draws the box from now on.
    void Deactivate(COleOperatingMode* next) override;
    BOOL OnLButtonDown(UINT flags, int x, int y) override;
    BOOL OnLButtonUp(UINT flags, int x, int y) override;
    void OnMouseMove(UINT flags, int x, int y) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // Corners 0-3 ((x min, y max), (x max, y max), (x max, y min), (x min, y min)), 4 an edge
    // or the centre, -1 none; Chebyshev distance within the pick distance.
    int HitBox(const floatPoint& p) const;
    // Status pane 0 ("dX=... dY=... D=... unit") and the fields.
    void ShowMeasurement();
    // The four fields read and made the box; an unreadable or out-of-range value beeps.
    void ReadFields();

    int dragKind = NewBox;
    floatBBox savedBox{0, 0, 0, 0};
    floatPoint pressWorld{0, 0};
    floatPoint pointer{0, 0};
    CStatic labels[4];
    CFilterEdit fields[4];
    BOOL resumed = FALSE;

protected:
    void BuildToolBar();
    void DestroyToolBar();
    // The tool's feedback: the view's box, XOR-drawn.
    void DrawXorFeedback(CDC* dc, const floatTMatrix& m) override;
    // The view's box becomes b (normalised), redrawn.
    void SetBox(const floatBBox& b);
    void OnBack();
    DECLARE_MESSAGE_MAP()
};
