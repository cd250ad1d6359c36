#pragma once
// The shadow tool: builds one path object as the shadow of the objects selected when the tool
// starts, from their merged outline: a moved and scaled copy (flat), a copy laid on the floor
// (cast) or the block swept between outline and copy (extruded); optionally united with an
// outline grown around the objects and cut back by a gap contour. A handle at the shadow box's
// lower right corner moves it (Shift scales it); the tool bar's fields set the numbers. Create
// (or a double click) makes the shadow; a further Create replaces it. Everything done from
// start to leaving is one "Create Shadow" step; undo and redo wait until then. Escape stops the
// collecting of the objects' outline, and the tool then gives way to the selection tool, as it
// does when the outline cannot be collected (told); Escape stops the growing of an outline too,
// and an outline that cannot be grown is told, no shadow made without it. A shadow that cannot
// be made is told with what to change.

#include <app/ToolOptions.h>
#include <mfc/CControls.h>
#include <mfc/CString.h>
#include <mfc/FrameworkIds.h>
#include <pathkit/BBox.h>
#include <pathkit/Path.h>
#include <pathkit/Point.h>
#include <support/CFilterEdit.h>
#include <toolkit/ToolMode.h>

class CCmdUI;
class CSignDoc;

namespace ShadowIds {
constexpr UINT KindFlat = 33013, KindCast = 33014, KindExtruded = 33015;
constexpr UINT UseOutline = 33016, UseGap = 33017, CornerFlag = 33018, Create = 33019;
constexpr UINT ZoomToShadow = 40003;
constexpr UINT ToolBar = 292;
constexpr UINT FieldOffsetX = 1527, FieldOffsetY = 1528, FieldScale = 1529;
constexpr UINT FieldOutline = 1530, FieldGap = 1531;
constexpr UINT LabelFirst = 2740;
constexpr UINT LabelBitmaps[3] = {295, 296, 297};
constexpr const char* StepName = "Create Shadow";
// Bounds of typed values: offsets in mm, the scale in percent (not 0), the widths in mm.
constexpr float MaxOffset = 100000.0f;
constexpr float MaxScalePercent = 10000.0f;
constexpr float MaxWidth = 1000.0f;
// What is told when the grown outline or the gap contour cannot be grown (%s: the reason), and
// when the shadow itself cannot be made (%s: the reason); then which part of it could not be made.
constexpr UINT OutlineNotGrown = 2750, GapNotGrown = 2751, ShadowNotMade = 2752;
constexpr UINT NoOutlines = 2753, CastNotMade = 2754, ExtrudedNotMade = 2755;
constexpr UINT OutlineNotJoined = 2756, GapNotCut = 2757;
// What is told when the objects' outline cannot be collected at the start (%s: the reason).
constexpr UINT SourceNotCollected = 2758;
} // namespace ShadowIds

// How growing an outline around the source ended (and collecting the source, or building the
// shadow): made (empty for a width of 0 or less), stopped by Escape, or failed, the path
// library's reason in the user's words.
struct OutlineGrowth {
    enum Outcome { made, stopped, failed };
    Outcome outcome = made;
    CString reason;
};

class ShadowMode : public ToolMode {
    DECLARE_DYNCREATE(ShadowMode)
public:
    ShadowMode();
    ~ShadowMode() override;

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // fresh: the source outline is collected from the selection, the grown outlines built.
    void SetView(COleSheetView* sheetView, BOOL fresh) override;
    void Activate() override;
    // Removes the bar's controls, erases the drawings and records the tool's step.
    void Deactivate(COleOperatingMode* next) override;
    BOOL OnLButtonDown(UINT flags, int x, int y) override;
    BOOL OnLButtonUp(UINT flags, int x, int y) override;
    BOOL OnLButtonDblClk(UINT flags, int x, int y) override;
    void OnMouseMove(UINT flags, int x, int y) override;
    void HideFeedback() override;
    void ShowFeedback() override;
    void DrawFeedback(CDC* dc, const floatTMatrix* matrix) override;
    // Colours dragged from the palette bar are not taken.
    BOOL OnCtrlDragEnter(CWnd* sender, UINT flags, int x, int y) override;
    BOOL OnCtrlDragLeave(CWnd* sender, UINT flags, int x, int y) override;
    BOOL OnCtrlDragOver(CWnd* sender, UINT flags, int x, int y) override;
    BOOL OnCtrlDrop(CWnd* sender, UINT flags, int x, int y) override;

    // The outline of the grown outline when it is used and has contours, else the source's.
    floatBBox GetSourceBox() const;
    // The source box scaled about the middle of its bottom edge and moved by the offsets,
    // normalised.
    floatBBox GetShadowBox() const;
    // The shadow box's lower right corner.
    floatPoint GetHandle() const;
    // Makes the shadow (replacing one made before); FALSE when none was made (stopped by
    // Escape, or failed and told), the design then as it was. An outline it takes whose growing
    // was stopped is grown first.
    BOOL CreateShadow();
    // Builds the shadow's path from the current settings: 0, or the text telling which part
    // could not be made (ShadowIds). Throws what the path operations throw (AbortedError on
    // Escape).
    UINT BuildShadowPath(Path& working);
    void SetKind(int kind);
    void ToggleUseOutline();
    void ToggleUseGap();
    void ToggleCornerFlag();
    // The fields from the settings.
    void UpdateFields();
    // One field read into its setting; a refused text beeps and changes nothing.
    void ReadField(UINT id);
    // The selection's outlines united into the source; then the grown outlines. Escape stops
    // it; the source is then empty, as when it could not be made (see collected).
    void CollectSourceOutline();
    // out := the source outline grown by width (empty for width <= 0); Escape stops it. out is
    // empty unless it was made.
    OutlineGrowth BuildOffsetOutline(Path& out, float width);

    Path sourceOutline;
    Path gapContour;
    Path grownOutline;
    // How collecting the source ended: unless made, the tool does not start.
    OutlineGrowth collected;
    // How the last growing of each ended.
    OutlineGrowth gapGrowth;
    OutlineGrowth outlineGrowth;
    // What the start has to tell was told (a return from the zoom or pan tool tells it no more).
    BOOL startTold = FALSE;
    signed char layer = 0;
    int insertIndex = -1;
    floatPoint pressWorld{0, 0};
    floatPoint lastWorld{0, 0};
    CStatic labels[3];
    CFilterEdit fields[5];
    // The serial of the shadow the last Create made (0: none yet).
    DWORD shadowSerial = 0;
    BOOL dragging = FALSE;

    // The program's settings, through the view.
    AppSettings& App() const { return appSettings.Of(view); }

protected:
    CFilterEdit* Field(UINT id);
    void BuildToolBar();
    void DestroyToolBar();
    // The source outlines, XOR-drawn by outlineFeedback; the tool's feedback is the frame.
    void PaintOutlines(CDC* dc, const floatTMatrix& m);
    void DrawXorFeedback(CDC* dc, const floatTMatrix& m) override;
    // The frame shown unless the view holds the feedback hidden.
    void DrawFrame();
    // A growing of an outline that did not end well: a stop is shown in the status bar, the
    // failure of one in use told (the tool's prompt then shown again).
    void TellGrowth(const OutlineGrowth& growth, BOOL used, UINT textId);
    // Create could not make the shadow: told why, and the tool's prompt shown again.
    void TellCreateFailed(const CString& why);
    // The grown outline and gap contour the shadow takes, one whose growing was stopped grown
    // again; FALSE when one is not there (stopped again, or failed and told).
    BOOL ReadyOutlines();
    // Without its source the tool tells why (a failure; Escape shows as cancelled) and gives
    // way to the selection tool, the selection as it was.
    void GiveUpStart();
    // "Cancelled." in the status bar once the view has ended the tool's start, whose prompt
    // would cover it.
    void ShowCancelledAfterStart();
    HeldFeedback heldFrame{feedback};
    XorFeedback outlineFeedback{*this,
                                [this](CDC* dc, const floatTMatrix& m) { PaintOutlines(dc, m); }};

    void OnKind(UINT id);
    void OnKindFlat() { OnKind(ShadowIds::KindFlat); }
    void OnKindCast() { OnKind(ShadowIds::KindCast); }
    void OnKindExtruded() { OnKind(ShadowIds::KindExtruded); }
    void OnUpdateKind(CCmdUI* pCmdUI);
    void OnUseOutline() { ToggleUseOutline(); }
    void OnUpdateUseOutline(CCmdUI* pCmdUI);
    void OnUseGap() { ToggleUseGap(); }
    void OnUpdateUseGap(CCmdUI* pCmdUI);
    void OnCornerFlag() { ToggleCornerFlag(); }
    void OnUpdateCornerFlag(CCmdUI* pCmdUI);
    void OnCreate() { CreateShadow(); }
    void OnZoomToShadow();
    void OnUpdateAlways(CCmdUI* pCmdUI);
    void OnUndoRedo() {}
    void OnUpdateUndoRedo(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()
};
