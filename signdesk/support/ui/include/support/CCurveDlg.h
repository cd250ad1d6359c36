#pragma once
// The colour-correction curves (template 377): the cyan, magenta, yellow and black transfer
// curves edited on a graph (points dragged, added on a segment, deleted, typed in the point
// dialog), contrast and brightness sliders, a sample of the current ink, a corrected preview
// of the design, calibration profiles (".wcl") opened and saved, and a printed test chart.

#include <mfc/CControls.h>
#include <mfc/CDialog.h>
#include <mfc/CString.h>
#include <win32/base.h>

#include "support/CMouseEventButton.h"
#include "support/ColorProfile.h"
#include "support/CurveDlgIds.h"
#include "support/CurveSwitches.h"

class CDC;
class CFont;
class DIBInterface;

// The graph control: a press is a press also when it follows another quickly.
class CCurveGraph : public CMouseEventButton {
protected:
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()
};

class CCurveDlg : public CDialog {
public:
    enum { IDD = IDD_CURVES };
    explicit CCurveDlg(CWnd* pParent = nullptr);

    // The switches of the options menu: the program's, set by the opener; the dialog's own
    // without them.
    CurveSwitches* switches = nullptr;
    CurveSwitches& Switches() { return switches != nullptr ? *switches : ownSwitches; }
    // On screen: cyan, magenta, yellow, black.
    static constexpr COLORREF curveColors[4] = {0xFFFF00, 0xFF00FF, 0x00FFFF, 0};

    ColorCurves curves;
    // As last loaded or saved: Revert goes back to them.
    ColorCurves savedCurves;
    // A curve as it was when the current drag or slider movement began; no points: none.
    CColorCurve dragBase[4];
    BYTE tables[4][256];
    // 0-3 cyan, magenta, yellow, black; 4 all four.
    int channel = 4;
    int selectedPoint = -1;
    int draggedPoint = -1;
    BOOL modified = FALSE;
    CString fileName;
    // The unit of the read-out and of the point dialog: 255 or 100.
    float displayScale = 255.0f;
    int hitTolerance = 3;
    // Set by the opener: a picture shown corrected, the folder kept for profiles, the font
    // of the read-out.
    DIBInterface* preview = nullptr;
    CString* profileFolder = nullptr;
    CFont* font = nullptr;

    // 0, or -1 with the curves as they were: a file that cannot be opened is named (string
    // 204), a damaged one refused (string 360). Every table is rebuilt after a load.
    int LoadProfile(const char* name);
    // A failure is told (string 200 and the name) and returns false.
    bool SaveProfile(const char* name);
    // Point i of the current curve to (x, y), from the drag's start when one is under way.
    // Returns whether x was used unchanged.
    bool MovePoint(int i, float x, float y);
    void BuildTable(int i);
    void BuildTables();
    // The curves as the chart prints them; nothing without a printer or on Cancel.
    void PrintChart();

    // The graph's unit square in the graph control's client pixels, (0, 0) at the bottom left.
    void GraphToClient(float x, float y, float& px, float& py) const;
    void ClientToGraph(float px, float py, float& x, float& y) const;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;
    void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    LRESULT OnCtlColorBtn(WPARAM wParam, LPARAM lParam);
    void OnCopyCurve(UINT id);
    void OnOption(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    CurveSwitches ownSwitches;
    void OnGraphEvent();
    void OnChannelChanged();
    void OnNew();
    void OnOpen();
    void OnSave();
    void OnSaveAs();
    void OnReset();
    void OnRevert();
    void OnDeletePoint();
    void ShowMenu(int popup, int button);
    // Asks whether to save when modified (Yes saves); modified is cleared either way.
    void AskToSave();
    // The curves the current channel stands for: itself, or all four.
    int FirstChannel() const { return channel < 4 ? channel : 0; }
    int LastChannel() const { return channel < 4 ? channel : 3; }
    int PointCount(int c) const;
    // The point of the current curve under the graph's client point, or -1.
    int HitPoint(float px, float py) const;
    // The segment (its start index) of curve c under the point and where along it, or -1.
    int HitSegment(int c, float px, float py, double& t) const;
    // The other channel whose curve lies under the point (black first), or -1.
    int HitOtherChannel(float px, float py) const;
    void ApplySlider(int id, int position);
    void EndSlider(int id);
    void Redraw();
    void ShowFileName();
    void EnableButtons();
    void DrawGraph(CDC* dc, const RECT& r);
    void DrawSample(CDC* dc, const RECT& r);
    void DrawPreview(CDC* dc, const RECT& r);

    CCurveGraph graph;
    // The graph control's client size, kept for the mapping.
    int graphWidth = 0;
    int graphHeight = 0;
};
