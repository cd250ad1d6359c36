#pragma once
// The node tool: selects path objects and their nodes (click, Shift toggle, rubber band),
// drags control points, curve segments, single nodes, open ends and whole node selections with
// an XOR preview, changes a node's joint or inserts a node by double click, and runs the node
// commands. Every change is recorded as one named undo step.

#include <cstdint>

#include <dialogs/CCleanupSheet.h>
#include <mfc/CControls.h>
#include <mfc/FrameworkIds.h>
#include <model/CNodeEditor.h>
#include <pathkit/PathMember.h>
#include <support/CFilterEdit.h>
#include <toolkit/ToolMode.h>

class CPathObj;
class CSignDoc;
class SubPath;

namespace NodeIds {
constexpr UINT ZoomToNodes = 40003;
constexpr UINT InsertPoint = 32797;
constexpr UINT DeleteNodes = 32806;
constexpr UINT Smooth = 32799, Symmetric = 32801, Cusp = 32803;
constexpr UINT CloseSubPath = 32832;
constexpr UINT SelectAllNodes = 32834;
constexpr UINT SmoothNodes = 32843, MakeCurves = 32844, MakeLines = 32845;
constexpr UINT DeleteLines = 32800;
constexpr UINT SelectAll = 32771, UnselectAll = 32772;
constexpr UINT LockSelection = 32879, UnlockAll = 32880;
constexpr UINT CornerCreation = 32836, CornerRounding = 32830;
constexpr UINT SnapToCrossHair = 32794, CrossHairAlongLine = 32833;
constexpr UINT ColorChange = 32856, WidthChange = 32894;
// The clean-up sheet's connection, angle and alignment pages.
constexpr UINT CleanupConnections = 32829, CleanupAngles = 32831, CleanupAlign = 32835;
constexpr UINT CleanupSheet = 32846;
// The sub-modes, in the order of their ids 0 to 8.
constexpr UINT SubModeCommands[9] = {32842, 32837, 32838, 32839, 32849, 32841, 32850, 32789, 32892};
// The options bar: its buttons, the labels and fields of the corner radius and the smoothing
// tolerance.
constexpr UINT ToolBar = 143;
constexpr UINT RadiusLabel = 2740, ToleranceLabel = 2741;
constexpr UINT RadiusField = 1508, ToleranceField = 1509;
constexpr UINT RadiusBitmap = 146, ToleranceBitmap = 147;
// The right-button menu: submenu 1 of menu 105.
constexpr UINT PopupMenu = 105;
// Status text for a click on a shape.
constexpr UINT ShapeHasNoNodes = 219;
constexpr int NodePopup = 1;
} // namespace NodeIds

// Bits of a path member's state word that the tool reads and writes.
namespace NodeBits {
constexpr std::uint16_t Flagged = 0x0008;
constexpr std::uint16_t Changed = 0x0200;
constexpr std::uint16_t Start = 0x0400, Ctrl1 = 0x0800, Ctrl2 = 0x1000, End = 0x2000;
constexpr std::uint16_t All = 0x3C00;
} // namespace NodeBits

// The node tools' cursors: nothing under the pointer, a joint to break, an end to join, a
// point, the outline, the inside of a closed path.
namespace NodeCursors {
constexpr UINT None = 134, Break = 135, Join = 136, Point = 137, Outline = 138, Inside = 140;
} // namespace NodeCursors

// What a hit names: a point of the member (start 0, first control 1, second control 2, end 3),
// the member itself (4), or nothing (-1).
enum NodeHitKind : int {
    HitNone = -1,
    HitStart = 0,
    HitCtrl1 = 1,
    HitCtrl2 = 2,
    HitEnd = 3,
    HitMember = 4
};
// The drag in progress.
enum NodeDragState : int {
    DragNone = 0,
    DragCtrl1 = 1,
    DragCtrl2 = 2,
    DragSegment = 3,
    DragNode = 4,
    DragSelection = 5,
    DragStartEnd = 6,
    DragEndEnd = 7,
    DragBand = 8
};

class NodeEditMode : public ToolMode, public CNodeEditor, public CCleanupTarget {
    DECLARE_DYNCREATE(NodeEditMode)
public:
    NodeEditMode() = default;
    ~NodeEditMode() override;

    // The ranges the corner-rounding radius and smoothing tolerance fields take (mm).
    static constexpr float MinRadius = 0.01f, MaxRadius = 10000.0f;
    static constexpr float MinTolerance = 0.01f, MaxTolerance = 100.0f;

    void SetView(COleSheetView* sheetView, BOOL fresh) override;
    void Activate() override;
    void Deactivate(COleOperatingMode* next) override;
    BOOL OnLButtonDown(UINT flags, int x, int y) override;
    BOOL OnLButtonUp(UINT flags, int x, int y) override;
    BOOL OnLButtonDblClk(UINT flags, int x, int y) override;
    BOOL OnRButtonDown(UINT flags, int x, int y) override;
    BOOL OnRButtonUp(UINT, int, int) override { return TRUE; }
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnMouseMove(UINT flags, int x, int y) override;
    void OnTrackRect(UINT flags, const CRect* rect) override;
    void HideFeedback() override;
    void ShowFeedback() override;
    void DrawFeedback(CDC* dc, const floatTMatrix* matrix) override;

    // The options bar's controls of this tool.
    virtual void CreateToolBarControls();
    virtual void DestroyToolBarControls();
    virtual BOOL CanBandSelect() const { return TRUE; }
    virtual int GetSubModeId() const { return 0; }

    // Shows the radius and the tolerance in the current unit.
    void ShowToolBarValues();
    // Takes a field's text as the radius (1508) or the tolerance (1509); a value that is no
    // number or out of range beeps and keeps the old one.
    void CommitToolBarField(UINT id);

    // Hit tests at a client point; both fill the hit fields.
    BOOL HitTestSelectedPoint(int x, int y);
    BOOL HitTestPath(int x, int y);
    // Previous and current members of the hit node; TRUE when both exist and the node is
    // selected.
    BOOL ResolveHitMembers();
    // mode 0 set, 1 clear, 2 toggle.
    void SetMemberNodeBits(PathMember* member, std::uint16_t bits, int mode);
    void SelectHitNode(int mode, BOOL resolve);
    BOOL IsHitNodeSelected();

    // Display bookkeeping.
    void InvalidateMarkedNodes();
    void InvalidateNodeDisplay();
    // Stamp, selection box, recount, redraw and the undo step.
    void FinishNodeEdit(const char* step);

    // What the clean-up sheet acts through.
    CNodeEditor& CleanupEditor() override { return *this; }
    void CleanupRedraw() override;
    void SaveUndoStep(const char* name) override;
    // The view's clean-up sheet, opened (null without one).
    CCleanupSheet* OpenCleanupSheet();

    // Ctrl: point onto the nearest cross-hair axis through origin, keeping its distance.
    void ConstrainToCrossHair(floatPoint& point, const floatPoint& origin) const;
    // Loads a cursor of the resources, makes it the view's and shows it.
    void ShowCursor(UINT id);
    // Makes the sub-mode of a switch command current; nothing when it already is.
    BOOL OnSwitchSubMode(UINT id);

    // The hit.
    CPathObj* hitObject = nullptr;
    int hitSubPath = -1;
    int hitMember = -1;
    // The resolved index of the member that starts at the hit node (or the hit member).
    int curIndex = -1;
    int hitKind = HitNone;
    std::uint32_t hitParam = 0;
    BOOL insideHit = FALSE;
    // The last outline hit test met a shape on top: no hit, and the status bar says why.
    BOOL shapeHit = FALSE;
    // The status bar says so now.
    BOOL shapeTold = FALSE;
    floatPoint clickPoint;
    // The drag.
    int dragState = DragNone;
    PathMember prevCopy, curCopy, nextCopy;
    PathMember* prev = nullptr;
    PathMember* cur = nullptr;
    PathMember* next = nullptr;
    floatPoint moveDelta;
    floatPoint dragOrigin;
    // The options bar's labels and fields.
    CStatic labels[2];
    CFilterEdit radiusField, toleranceField;

protected:
    float PointTolerance() const;
    float OutlineTolerance() const;
    float SnapTolerance() const;
    SubPath* HitSubPath() const;
    void Record(const char* step);
    // Whether obj is still an editable path of the sheet (hits outlive edits of other code).
    BOOL HoldsPath(CPathObj* obj);
    void ClearHit();
    // Members with a selected point on the selected paths.
    int CountFlagged();
    // The plain click of the sub-modes: selects or toggles the path under the pointer, one
    // "Selection change"; a click on a point or the outline of the path already selected
    // changes nothing and calls OnSelectedPathClick.
    BOOL SelectionClick(UINT flags, int x, int y);
    virtual void OnSelectedPathClick() {}
    // Undo or redo gave the design back from its records.
    virtual void OnDesignRestored() {}
    // The drag that a press on the hit starts.
    void StartDrag();
    void WriteBack(PathMember* stored, PathMember& copy);
    // The first selected member becomes the hit when nothing was hit.
    BOOL HitOrFirstSelected();
    // The tool's feedback: the preview of the drag, XOR-drawn.
    void DrawXorFeedback(CDC* dc, const floatTMatrix& m) override;
    void DrawPathNodes(CDC* dc, const floatTMatrix& m, CPathObj* path, BOOL selected);
    void ShowDelta(const floatPoint& d);
    // After a click on a shape the status bar says how a shape is changed; after the next
    // click beside one, the tool's prompt again.
    void TellShapeHit();

    // Commands.
    void OnInsertPoint();
    void OnDeleteNodes();
    void OnSmoothConnection();
    void OnSymmetricConnection();
    void OnCuspConnection();
    void OnCloseSubPath();
    void OnSelectAllNodes();
    void OnSmoothNodes();
    void OnMakeCurves();
    void OnMakeLines();
    void OnDeleteLines();
    void OnSelectAll();
    void OnUnselectAll();
    void OnLockSelection();
    void OnUnlockAll();
    void OnZoomToNodes();
    void OnUpdateZoomToNodes(CCmdUI* pCmdUI);
    void OnUndo();
    void OnRedo();
    void OnCornerCreation();
    void OnCornerRounding();
    void OnSnapToCrossHair();
    void OnCrossHairAlongLine();
    void OnColorChange();
    void OnWidthChange();
    void OnUpdateSubMode(CCmdUI* pCmdUI);
    void OnCleanupConnections();
    void OnCleanupAngles();
    void OnCleanupAlign();
    // Rounds the corner at both ends of the line member M (the hit member), P before and N
    // after it, with the arc that touches all three.
    BOOL RoundLineCorner();
    // Inserts a node into the current member at the hit parameter; flags pick the joint.
    BOOL InsertAtHit(UINT flags, BOOL applyConnection);
    void ChangeConnection(PathMember* a, PathMember* b, UINT flags);

    DECLARE_MESSAGE_MAP()
};
