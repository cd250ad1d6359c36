#pragma once
// The freehand tool: the pointer positions of one drag are sampled, fitted with cubic curves
// and placed: as a new path object with the current attributes, joined to the open ends it
// starts or ends on, or in place of the stretch of a sub-path between the two places it starts
// and ends on. A stroke ending on its first point closes. Alt draws a straight segment from the
// last point (with Ctrl on the cross-hair's axes), Shift erases the stroke back to the pointer.
// The slider on the options bar sets how closely the fit follows and fits the last stroke
// again. It keeps the node tool's display, undo and commands.

#include <vector>

#include <mfc/CControls.h>
#include <pathkit/Point.h>

#include "node/NodeEditMode.h"

class FreehandMode : public NodeEditMode {
    DECLARE_DYNCREATE(FreehandMode)
public:
    // The most points one stroke samples; further moves beep once and are not sampled.
    static constexpr std::size_t MaxStrokePoints = 0xFFFE;
    // The options bar's slider and the bar's button back to node editing.
    static constexpr UINT SliderId = 1095, ToolBar = 132, NodeEditButton = 32821;
    static constexpr UINT SliderText = 209;
    // The cursors: drawing, onto an end or the stroke's start, erasing, onto an outline.
    static constexpr UINT CursorDraw = 150, CursorEnd = 151, CursorErase = 152, CursorOutline = 158;

    void SetView(COleSheetView* sheetView, BOOL fresh) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL OnLButtonDown(UINT flags, int x, int y) override;
    BOOL OnLButtonUp(UINT flags, int x, int y) override;
    void OnMouseMove(UINT flags, int x, int y) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnKeyUp(UINT key, UINT repeat, UINT flags) override;
    void HideFeedback() override;
    void ShowFeedback() override;
    void DrawFeedback(CDC* dc, const floatTMatrix* matrix) override;
    int GetSubModeId() const override { return 9; }
    void CreateToolBarControls() override;
    void DestroyToolBarControls() override;

    // The fit's accuracy in millimetres at the view's zoom.
    float FitAccuracy() const;
    // The slider moved to value: the last stroke is fitted again; a beep without one.
    void SetFitSlider(int value);

    std::vector<floatPoint> stroke;

    // The last stroke's object, known by its serial number and content stamp, and where its
    // members stand; with the points it was fitted from.
    struct LastStroke {
        DWORD serial = 0, stamp = 0;
        int subPath = -1, first = -1, count = 0;
        std::vector<floatPoint> points;
        // The undo step that recorded it, while it is the newest.
        const void* step = nullptr;
        int stepCount = 0;
    } last;
    // The last stroke's object when it still is what the stroke left; otherwise the stroke is
    // forgotten and null is returned.
    CPathObj* LastStrokeObject();

    // A place on a path the stroke starts or ends on.
    struct PathPlace {
        DWORD serial = 0;
        int subPath = -1, member = -1;
        std::uint32_t param = 0;
        bool IsSet() const { return serial != 0; }
    };
    // An open end the stroke starts or ends on.
    struct EndPlace {
        DWORD serial = 0;
        int subPath = -1;
        bool atStart = false;
        bool IsSet() const { return serial != 0; }
    };

    // Where the last stroke went: the ends and paths it started and ended on.
    struct Plan {
        EndPlace startEnd, endEnd;
        PathPlace startPath, endPath;
    } plan;

    // The slider on the options bar: tells the tool of every move.
    class Slider : public CSliderCtrl {
    public:
        FreehandMode* tool = nullptr;
        BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    };
    Slider slider;

protected:
    void OnColorChange();
    void OnWidthChange();
    void OnNodeEditButton();
    void OnDesignRestored() override;
    DECLARE_MESSAGE_MAP()

private:
    // Where the pointer at (x, y) puts the next point (closing, ends, Alt, outlines, Shift's
    // erasing); FALSE when the point is not a number.
    BOOL Track(UINT flags, int x, int y, floatPoint& p);
    void Sample(const floatPoint& p);
    // The stroke's segments from index first on, XOR-drawn; the whole stroke is strokeFeedback.
    void DrawStroke(std::size_t first, CDC* dc, const floatTMatrix& m);
    // While the stroke is shown, its segments from first on drawn once more (added or taken).
    void ToggleStrokeFrom(std::size_t first);
    // Fits the stroke and places it; TRUE when the design received it.
    BOOL Place(const std::vector<floatPoint>& points, float accuracy);
    // Fits the last stroke again with the slider's accuracy.
    void Refit();
    CSignObj* FindBySerial(DWORD serial);
    void Forget();

    XorFeedback strokeFeedback{*this,
                               [this](CDC* dc, const floatTMatrix& m) { DrawStroke(0, dc, m); }};
    BOOL overflowBeeped = FALSE;
    // The places of the stroke: the end it starts on, the end under the pointer, the path it
    // started on and the path under the pointer.
    EndPlace pressEnd, pointerEnd;
    PathPlace pressPath, pointerPath;
    UINT cursorId = CursorDraw;
};
