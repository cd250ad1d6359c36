#pragma once
// The fill tool: gives the selection a fountain or texture fill and edits that fill on the
// sheet. The fill's handles show while the selection shares one fill; dragging one, a
// double-click or a colour dropped from the palette bar change a copy of the fill, which then
// replaces it on every selected object as one "Setting Fill" step. Selecting and moving work
// as in the selection tool.

#include <functional>

#include <mfc/CControls.h>
#include <mfc/CObArray.h>
#include <select/SelectMode.h>
#include <support/CCommitSpinCtrl.h>
#include <support/CFilterEdit.h>

class CFillObj;
class CToolBar;
class CFountainFill;
class CTextureFill;

namespace FillIds {
// Tool commands of the view.
constexpr UINT FillTool = 33002, TransparencyTool = 33028, ColoringTool = 32927;
// New fountain fills of kind 0..4; the texture file dialog.
constexpr UINT KindFirst = 33004, KindLast = 33008;
constexpr UINT TextureFile = 33040;
// The fill's menu: fit to the selection, the texture at its natural size, a grey texture.
constexpr UINT Fit = 33041, NaturalSize = 33042, Grey = 33043;
constexpr UINT FillMenu = 105;
// The bar and its controls: kind list, count list, percentage field with label and spin,
// texture-mode list.
constexpr UINT ToolBar = 283;
constexpr UINT KindCombo = 1532, CountCombo = 1533, PercentField = 1534, TextureModeCombo = 1535;
constexpr UINT PercentSpin = 2684, PercentLabel = 2740, PercentLabelBitmap = 291;
// Texts: the kind names (no fill, the five fountain kinds, texture), the texture file filter,
// the texture modes.
constexpr UINT KindNames[7] = {284, 285, 286, 287, 288, 289, 293};
constexpr UINT TextureFilter = 294;
constexpr UINT TextureModeNames[2] = {295, 296};
// Cursors of a colour dragged over the sheet: refused, and over the fill.
constexpr UINT CursorNoDrop = 188, CursorDrop = 190;
// Commands the tool takes: the palette bar's colour change, delete (a beep), paste and paste
// special, undo and redo.
constexpr UINT ColorsChanged = 32856, Delete = 32800;
constexpr UINT Paste = 57637, PasteSpecial = 57639;
constexpr int MinCount = 3, MaxCount = 100;
constexpr int MinRatio = 10, MaxRatio = 90;
} // namespace FillIds

class FillMode : public SelectMode {
    DECLARE_DYNCREATE(FillMode)
public:
    FillMode();
    ~FillMode() override;

    void Activate() override;
    void Deactivate(COleOperatingMode* next) override;
    BOOL OnLButtonDown(UINT flags, int x, int y) override;
    BOOL OnLButtonUp(UINT flags, int x, int y) override;
    BOOL OnLButtonDblClk(UINT flags, int x, int y) override;
    void OnMouseMove(UINT flags, int x, int y) override;
    BOOL OnRButtonDown(UINT flags, int x, int y) override;
    BOOL OnCtrlDragEnter(CWnd* sender, UINT flags, int x, int y) override;
    BOOL OnCtrlDragLeave(CWnd* sender, UINT flags, int x, int y) override;
    BOOL OnCtrlDragOver(CWnd* sender, UINT flags, int x, int y) override;
    BOOL OnCtrlDrop(CWnd* sender, UINT flags, int x, int y) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    void BuildToolBar() override;
    void DestroyToolBar() override;
    // The fill's handles replace the selection box's.
    void DrawHandles(CDC* dc, const floatTMatrix& m) override;
    int HitHandle(floatPoint& p) override;
    void UpdateCursor(int handle) override;
    void ShowSelectionStatus() override;
    // After any change of the design the fills are listed again.
    void OnDocumentChanged() override;

    // The distinct fills of the selected objects; the bar follows them.
    virtual void CollectFills();
    // Every selected object gets fill (null: none) as one "Setting Fill" step.
    virtual void ApplyFill(CFillObj* fill);
    // The handle of fill (null: the one shared fill) within the pick distance of p, or -1.
    virtual int HitFillHandle(const floatPoint& p, CFillObj* fill);
    // The handle's colour, named, in the status bar.
    virtual void ShowHandleColor(int index);
    virtual BOOL UsesGreyTextures() { return FALSE; }

    // The one fill the selection shares, or null.
    CFillObj* TheFill() const;
    // A new fountain fill of kind 0..4 over the selection.
    void NewFountain(int kind);
    // A texture fill of the file over the selection; TexturePath remembers its folder.
    void NewTexture(const char* path);
    void OnTextureFile();
    void OnPasteTexture();
    void OnFit();
    void OnNaturalSize();
    void OnGrey();
    // The highlighted handle takes the DefaultFillColor setting.
    void OnColorToHandle();
    // The kind list's choice: 0 none, 1..5 fountain kinds, 6 texture.
    void OnKindChosen(int index);
    // A count typed or chosen (3..100; others beep).
    void OnCountText(const CString& text);
    // A ratio percentage (10..90; others beep).
    void OnPercentText(const CString& text);
    void OnTextureModeChosen(int index);
    // The bar's controls show the fill.
    void RefreshFillBar();
    float PickTolerance() const;

    CComboBox kindCombo;
    CComboBox countCombo;
    CCommitSpinCtrl percentSpin;
    CComboBox textureModeCombo;
    CFilterEdit percentField;
    CStatic percentLabel;
    // The distinct fills of the selection, counted while listed.
    CObArray fills;
    CFillObj* dragCopy = nullptr;
    COLORREF startColor;
    COLORREF endColor;
    int highlighted = -1;
    int currentHandle = -1;
    BOOL handleDragging = FALSE;
    CPoint handlePress{0, 0};

protected:
    // The text of a field that has a window and is not greyed; FALSE otherwise.
    static BOOL EnabledFieldText(CFilterEdit& field, CString& text);
    void OnNewFountain(UINT id);
    void OnUpdateHasSelection(CCmdUI* pCmdUI);
    void OnUpdatePaste(CCmdUI* pCmdUI);
    void OnUpdateDisabled(CCmdUI* pCmdUI);
    void OnBeep();
    void OnUndo();
    void OnRedo();
    DECLARE_MESSAGE_MAP()

    // A clone of the one fill, changed by change, then applied; nothing without one fill.
    void ChangeFill(const std::function<void(CFillObj*)>& change);
    // The fill kept in the list (counted), and the list emptied.
    void ClearFills();
    // The list becomes found (counted); the view is redrawn when it changed.
    void SetFills(const CObArray& found);
    // Puts the colour into a clone of the fill at p, highlights the handle there, applies.
    void InsertColorAt(const floatPoint& p, COLORREF color);
    // Hides the handles, runs f, shows them again.
    template <class F> void WithFeedbackHidden(F&& f);
    void ShowFillHandles(CDC* dc, const floatTMatrix& m);
    // Loads the bar resource with the button layout (0: separator) and places the fill
    // controls at positions 0, 2, 4 and 5, 13; the bar, or null when there is none.
    CToolBar* BuildFillBar(UINT resource, const UINT* buttons, int count);
};
