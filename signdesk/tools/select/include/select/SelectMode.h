#pragma once
// The selection tool: picks the topmost object under a click (Shift toggles), selects what a
// rubber band holds wholly, moves the selection by dragging (snapped, with a dead zone of the
// pick distance, Ctrl on the cross-hair's axes) or by the arrow keys (one step per key-up),
// and answers the selection commands. Each gesture records one undo step.

#include <functional>

#include <mfc/CControls.h>
#include <support/CFilterEdit.h>
#include <toolkit/ToolMode.h>

#include "select/SelectMenuIds.h"
#include "select/SelectTools.h"

class CMenu;
class CSignDoc;
class CSignObj;

namespace SelectIds {
constexpr UINT SelectAll = 32771;
constexpr UINT UnselectAll = 32772;
constexpr UINT Properties = 32773;
constexpr UINT Forward = 32775;
constexpr UINT Backward = 32776;
constexpr UINT ToFront = 32777;
constexpr UINT ToBack = 32778;
constexpr UINT LockSelection = 32879;
constexpr UINT UnlockAll = 32880;
constexpr UINT EditObject = 33068;
constexpr UINT SheetSize = 40013;
// The guide-line popup: submenu 4 of the sheet's menu.
constexpr int GuideLinePopup = 4;
constexpr UINT Cut = 57635, Copy = 57634, Paste = 57637;
// The right-button menu's items (their texts).
constexpr UINT ContextMenu = 103;
constexpr UINT Ungroup = 32783;
constexpr UINT Group = 32784;
constexpr UINT Combine = 32785;
constexpr UINT BreakApart = 32786;
constexpr UINT Delete = 32800;
constexpr UINT Duplicate = 32819;
constexpr UINT WeldFirst = 32823;
constexpr UINT WeldLast = 32825;
constexpr UINT Trace = 32854;
constexpr UINT ResetContour = 32872;
constexpr UINT ConvertToShape = 32869;
constexpr UINT Simplify = 32884;
constexpr UINT GuideEdit = ID_GUIDE_EDIT;
constexpr UINT KeepProportionsSwitch = 33100;
constexpr UINT Multiplicate = 33027;
constexpr UINT GuideProperties = ID_GUIDE_PROPERTIES;
constexpr UINT GuideDelete = ID_GUIDE_DELETE;
constexpr UINT Outline = 32930;
// Why Outline made nothing: no contours selected; nothing left inside; no outline module.
constexpr UINT OutlineNoContours = 371, OutlineNothingInside = 372, OutlineNotRun = 373;
constexpr UINT Import = 32828;
// The import dialog's filter and title.
constexpr UINT ImportFilter = 259, ImportTitle = 201;
// The export dialog's filter; the question before a format that loses objects; the failure.
constexpr UINT ExportFilter = 260, ExportLoses = 199, ExportFailed = 200, ExportTitle = 202;
constexpr UINT Export = 32886;
constexpr UINT SaveBitmap = 33069;
constexpr UINT CopyBitmap = 33070;
constexpr UINT SelectByColor = 33009;
constexpr UINT FilterFirst = 38001;
constexpr UINT FilterLast = 38999;
// The tool-options bar: its buttons, the labels and the fields (position x, y, width, height;
// small and large nudge step) and the labels' pictures.
constexpr UINT ToolBar = 119;
constexpr UINT LabelFirst = 2740;
constexpr UINT FieldX = 1500, FieldY = 1501, FieldWidth = 1502, FieldHeight = 1503;
constexpr UINT FieldNudgeSmall = 1554, FieldNudgeLarge = 1555;
constexpr UINT LabelBitmaps[6] = {124, 125, 126, 127, 384, 385};
// Cursors: handles 0 and 2, 1 and 3, 4 and 6, 5 and 7; moving; the band.
constexpr UINT CursorDiagonalDown = 30983, CursorDiagonalUp = 30984, CursorUpDown = 30985,
               CursorLeftRight = 30986, CursorMove = 30987, CursorBand = 2509;
// Status texts: nothing selected; one path object; one other object; several.
constexpr UINT StatusNone = 218;
constexpr UINT StatusPath = 215;
constexpr UINT StatusOther = 216;
constexpr UINT StatusMany = 217;
// One object of a kind: a group (with its member count), a regular shape, an embedded object,
// a bitmap, a clipped object, lettering, a text frame, a dimension line.
constexpr UINT StatusGroup = 211, StatusShape = 212, StatusOle = 213, StatusBitmap = 214;
constexpr UINT StatusClipped = 337, StatusText = 224, StatusTextFrame = 346;
constexpr UINT StatusDimension = 358;
// Lettering refused a typed width or height: why, and what to do.
constexpr UINT StatusLetteringStretch = 233;
// The properties sheet's title when several objects are selected.
constexpr UINT PropertiesTitle = 198;
// Taken by the tool and doing nothing.
constexpr UINT Nothing1 = 32888, Nothing2 = 33001, Nothing3 = 33106, NothingDisabled = 33107;
} // namespace SelectIds

class SelectMode : public ToolMode {
    DECLARE_DYNCREATE(SelectMode)
public:
    enum { DragNone, DragBand, DragResize, DragMove, DragGuide };

    void SetView(COleSheetView* sheetView, BOOL fresh) override;
    void Activate() override;
    void Deactivate(COleOperatingMode* next) override;
    BOOL OnLButtonDown(UINT flags, int x, int y) override;
    BOOL OnLButtonUp(UINT flags, int x, int y) override;
    void OnMouseMove(UINT flags, int x, int y) override;
    void OnTrackRect(UINT flags, const CRect* rect) override;
    // The object under the pointer alone selected and told to edit itself.
    BOOL OnLButtonDblClk(UINT flags, int x, int y) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    // The guide-line menu over a guide line, else the selection's menu (BuildContextMenu).
    BOOL OnRButtonDown(UINT flags, int x, int y) override;
    // The right-button menu, made from the items of menu 103.
    virtual void BuildContextMenu(CMenu* menu);
    // The selection's menu of the design: what BuildContextMenu makes, for other tools too.
    static void BuildSelectionMenu(CSignDoc* doc, CMenu* menu);
    void OnKeyUp(UINT key, UINT repeat, UINT flags) override;
    void HideFeedback() override;
    void ShowFeedback() override;
    void OnDocumentChanged() override;
    // The preview timer: the object outlines and the fields catch up with the drag.
    void OnTimer(UINT id) override;
    // The unit's change, then the fields' Enter and leaving, then the commands.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // The box and the nudge steps into the fields whose windows exist; the position fields
    // are enabled only with a selection.
    virtual void UpdateSizeFields(const floatBBox* box);
    // Fills the frame's tool-options bar once (the program's view only).
    virtual void BuildToolBar();
    virtual void DestroyToolBar();
    // After the view's repaint: the handles, then the outlines of the selected objects.
    void DrawFeedback(CDC* dc, const floatTMatrix* matrix) override;

    // The selection box, dotted, and its handle squares, XOR-drawn with the world-to-client m.
    virtual void DrawHandles(CDC* dc, const floatTMatrix& m);
    // The outlines of the selected objects under shownMatrix, XOR-drawn.
    virtual void DrawPreview(CDC* dc, const floatTMatrix& m);

    // Status pane 0: the selection's kind or count, with its width, height and diagonal.
    virtual void ShowSelectionStatus();
    static UINT StatusStringOf(CSignObj* obj, int& number);
    // The handle of the selection box under p: corners 0-3 (top left, top right, bottom
    // right, bottom left) and sides 4-7 (top, right, bottom, left) on the box grown by the
    // pick distance and the handle size; 8 a grab on the box itself, which pulls p onto it;
    // -1 none. Side handles only without KeepProportions and for a selection that takes a
    // scale of one axis.
    virtual int HitHandle(floatPoint& p);
    // The matrix that a drag of handle `handle` to p gives (identity when refused).
    floatTMatrix ResizeMatrix(int handle, floatPoint p);

    int dragState = DragNone;
    int hitHandle = -1;
    int hitGuide = -1;
    int handleSize = 4;
    CSignObj* hitObject = nullptr;
    int nudgeCount = 0;
    floatPoint dragStart{0, 0};
    floatTMatrix dragMatrix;
    // The matrix the object preview is drawn under now.
    floatTMatrix shownMatrix;
    // DrawFeedback draws handles and preview only while set.
    BOOL handlesShown = TRUE;
    CStatic labels[6];
    CFilterEdit positionFields[4];
    CFilterEdit nudgeFields[2];

protected:
    void OnSelectAll();
    void OnUnselectAll();
    void OnOrder(UINT id);
    void OnLockSelection();
    void OnUnlockAll();
    void OnEditObject();
    void OnGroup();
    void OnUngroup();
    void OnCombine();
    void OnBreakApart();
    void OnSimplify();
    void OnResetContour();
    void OnConvertToShape();
    // A file chosen in an open-file dialog imported into the design; a failure beeps.
    void OnImport();
    // The design, or its selection, written to a file chosen in a save-file dialog.
    void OnExport();
    void OnUpdateConvertToShape(CCmdUI* pCmdUI);
    // Commands this tool takes and that do nothing here.
    void OnDoNothing() {}
    void OnDelete();
    void OnDuplicate();
    // The palette bar's picks: the default fill and/or outline colour, or the default width,
    // onto every selected object of the tree, as one step. Nothing selected: no step.
    void OnColorsChanged();
    void OnWidthChanged();
    void ApplyToSelected(const char* step, const std::function<void(CSignObj*)>& apply);
    void OnWeld(UINT id);
    // 32854: the services' trace tool takes the selected bitmap object; without one, disabled.
    void OnTrace();
    void OnUpdateTrace(CCmdUI* pCmdUI);
    void OnDeskewTool();
    void OnMultiplicate();
    void OnGuideProperties();
    // The guide line under the last right press, turned by the guide-line tool.
    void OnGuideEdit();
    void OnGuideDelete();
    void OnUpdateOneSelected(CCmdUI* pCmdUI);
    void OnProperties();
    void OnKeepProportions();
    void OnUpdateAlways(CCmdUI* pCmdUI);
    void OnUpdateHasObjects(CCmdUI* pCmdUI);
    void OnUpdateHasSelection(CCmdUI* pCmdUI);
    void OnUpdateUngroup(CCmdUI* pCmdUI);
    void OnUpdateAllPaths(CCmdUI* pCmdUI);
    void OnUpdateKeepProportions(CCmdUI* pCmdUI);
    void OnUpdateDisabled(CCmdUI* pCmdUI);
    // Contour lines around the selection by the outline dialog's values, as one step; Escape
    // leaves the design as it was.
    void OnOutline();
    // The one selected bitmap object's picture into a raster file in the format, depth and
    // resolution the save options give; onto the clipboard as CF_DIB.
    void OnSaveBitmap();
    void OnCopyBitmap();
    void OnUpdateOneBitmap(CCmdUI* pCmdUI);
    // Every unlocked object of a shown layer in the one selected object's colour joins the
    // selection; no step.
    void OnSelectByColor();
    void OnUpdateSelectByColor(CCmdUI* pCmdUI);
    // The image filter plug-ins on the one selected bitmap object.
    void OnImageFilter(UINT id);
    void OnUpdateImageFilter(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

    // (Re)starts the 500 ms preview timer; stops it.
    void StartTimer();
    void StopTimer();
    // XOR-draws the handles and/or the preview in a client DC: once to draw, once to erase.
    void ToggleFeedback(BOOL handles, BOOL preview);
    UINT_PTR timerId = 0;
    // Whether the side handles exist: no KeepProportions, and the selection takes a scale of
    // one axis.
    BOOL HasSideHandles();
    // The selection box in client pixels grown by the handle size and the pick distance: the
    // box the handles sit on.
    CRect HandleBox(const floatTMatrix& m) const;
    // The client area the handles now cover (the whole client area for modes with feedback
    // of their own), and its repaint together with the area they covered before.
    CRect ShownHandlesArea();
    void InvalidateHandles(const CRect& before);
    // The cursor of a handle (0-8), kept as the view's cursor; other values change nothing.
    virtual void UpdateCursor(int handle);
    // A cursor of the program's resources; the view keeps it as its own and shows it now.
    static HCURSOR ToolCursor(UINT id);
    void SetViewCursor(HCURSOR cursor);
    // The tool's feedback: the dotted outline of the selection box under dragMatrix.
    void DrawXorFeedback(CDC* dc, const floatTMatrix& m) override;
    // Moves the selection by m and records the step.
    void TransformSelection(const floatTMatrix& m, const char* step = "Move");
    // A typed position or size: handled (beeping when refused or out of range).
    BOOL OnFieldEntry(UINT id);
    // The field read when it exists (a position or size only with a selection).
    void ReadField(UINT id);
    CFilterEdit* Field(UINT id);
    // After a change of the design: counts, boxes, views, the step, the status.
    void Finish(const char* step);
};
