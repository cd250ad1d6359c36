#pragma once
// The base of every page of the plot sheet: the media preview (control 1200) with zoom,
// scroll bars, the mouse position read-out, and mouse input handed to the job's layout.

#include <mfc/CControls.h>
#include <mfc/CPropertySheet.h>

class CutSession;
class PlotJob;
class PlotSession;
class Plotter;

namespace plotsheet {

// The preview: records every mouse event and tells its page (a click notification).
class CPreviewButton : public CButton {
public:
    enum { LeftDown = 0, LeftUp = 1, RightDown = 2, RightUp = 3, Move = 4 };
    CPoint point;
    int kind = Move;
    int held = 0; // a button is down
    HCURSOR cursor = nullptr;

protected:
    void OnLButtonDown(UINT flags, CPoint p);
    void OnLButtonUp(UINT flags, CPoint p);
    void OnRButtonDown(UINT flags, CPoint p);
    void OnRButtonUp(UINT flags, CPoint p);
    void OnMouseMove(UINT flags, CPoint p);
    void OnLButtonDblClk(UINT flags, CPoint p);
    DECLARE_MESSAGE_MAP()

private:
    void Tell(int kind, UINT flags, CPoint p, WORD code = 0);
};

class CDisplayPage : public CPropertyPage {
public:
    // Every page works on the sheet's session: its job, plotter and unit.
    CDisplayPage(UINT templateId, PlotSession& session);

    virtual int CanEditLayout() { return 1; }
    // Redraws the preview and the panel note; `now` paints it at once.
    void Refresh(bool now = false);
    void UpdateScrollBars();
    void UpdateReadout();

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;

protected:
    // The preview's picture; the base draws the job's layout.
    virtual void DrawPreview(CDC& dc);
    // A mouse event on the preview.
    virtual void OnPreviewEvent();
    virtual void OnPreviewDoubleClick() {}
    // Binds the session's plotter to the device; when it cannot, tells the user why. True
    // when bound.
    bool AttachDevice(const char* device);

    // The job was turned by the note's button: the page shows it.
    virtual void Turned() {}

    void OnPreview();
    void OnPreviewDblClk();
    void OnTurn();
    void OnZoomIn();
    void OnZoomOut();
    void OnZoomReset();
    void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    DECLARE_MESSAGE_MAP()

    PlotSession& session_;
    PlotJob& job_;
    Plotter& plotter_;
    CPreviewButton preview_;
    // The layout changed under the mouse: fields, preview and bars follow.
    void LayoutChanged();

private:
    void Scroll(bool horizontal, UINT code, UINT pos);
    // A job cut in panels says so and why on the pages that have the note; the turn button
    // shows when a quarter turn avoids the panels.
    void ShowPanelNote();
    // After a run, Home or a cut-off moved the position to where the head was left, the page
    // with the note says so while the position stays there.
    void ShowHeadNote();
};

} // namespace plotsheet
