/*
 * Holds the job's settings other than its layout: which colours and which layer are plotted, the
 * weed box and its margins, panel marks, and registration markers that can be placed and dragged
 * on the preview. The colour list is owner-drawn, with a tick box and a swatch for each job
 * colour. Its checks are how colour changes reach the job, since every colour action ends in
 * OnApplyColours. Edit handlers check their ranges and beep on bad text; then they copy the whole
 * page into the job with UpdateData(TRUE), refresh it and save the mark settings. While marker
 * editing is on, preview mouse events place, select and move markers instead of going to the base
 * page.
 */
#include "CSettingsPage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <mfc/CDC.h>
#include <mfc/CDataExchange.h>
#include <mfc/CGdiObject.h>
#include <mfc/CWinApp.h>
#include <pathkit/ColorPath.h>
#include <win32/controls.h>
#include <win32/resource.h>
#include <win32/user.h>
#include <win32/wingdi.h>

#include "../JobSheetResources.h"
#include "../JobSheetStrings.h"
#include "../PlotFields.h"
#include "../PlotJob.h"
#include "../PlotSession.h"
#include "../PlotSettings.h"
#include "SheetIds.h"
#include "plot/Plottable.h"

namespace plotsheet {

// Draws one row: a background in the selection or window colour, an 11 by 11 white box with a tick
// when checked, and a swatch filled from the low 24 bits of the item data. An empty list sends
// itemID -1, which the int cast makes negative. The hex text from FillColours is not drawn.
void CColorListBox::DrawItem(LPDRAWITEMSTRUCT item) {
    if (int(item->itemID) < 0) return;
    CDC* dc = CDC::FromHandle(item->hDC);
    CRect r = item->rcItem;
    dc->FillSolidRect(
        &r, GetSysColor((item->itemState & ODS_SELECTED) ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    CRect box(r.left + 1, r.top + 2, r.left + 12, r.top + 13);
    dc->FillSolidRect(&box, RGB(255, 255, 255));
    if (GetCheck(int(item->itemID))) {
        CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
        CPen* old = dc->SelectObject(&pen);
        dc->MoveTo(box.left + 2, box.top + 5);
        dc->LineTo(box.left + 4, box.top + 8);
        dc->LineTo(box.left + 9, box.top + 2);
        dc->SelectObject(old);
    }
    CRect swatch(r.left + BoxWidth + 2, r.top + 2, r.right - 2, r.bottom - 2);
    dc->FillSolidRect(&swatch, COLORREF(GetItemData(int(item->itemID)) & 0xFFFFFF));
}

BEGIN_MESSAGE_MAP(CSettingsPage, CDisplayPage)
ON_CONTROL(CBN_SELENDOK, IDC_COMBO1, OnLayer)
ON_COMMAND(IDC_BUTTON3, OnCheckAll)
ON_COMMAND(IDC_BUTTON4, OnClearAll)
ON_COMMAND(IDC_BUTTON5, OnApplyColours)
ON_CONTROL(LBN_DBLCLK, IDC_LIST, OnColourDoubleClick)
ON_CONTROL(CLBN_CHKCHANGE, IDC_LIST, OnApplyColours)
ON_CONTROL(EN_CHANGE, IDC_EDIT2, OnWeedMargin)
ON_CONTROL(EN_CHANGE, IDC_EDIT3, OnWeedMargin)
ON_CONTROL(EN_CHANGE, IDC_EDIT4, OnPanelMark)
ON_CONTROL(EN_CHANGE, IDC_EDIT5, OnPanelMark)
ON_CONTROL(EN_CHANGE, IDC_EDIT0, OnMarkerSize)
ON_COMMAND(IDC_CHECK2, OnWeedBox)
ON_COMMAND(IDC_CHECK3, OnPanelMarkers)
ON_COMMAND(IDC_CHECK0, OnRegistrationMarkers)
ON_COMMAND(IDC_CHECK1, OnEditMarkers)
ON_COMMAND(IDC_BUTTON2, OnDeleteMarker)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CSettingsPage::CSettingsPage(PlotSession& session) : CDisplayPage(IDD_SETTINGS_PAGE, session) {}

BOOL CSettingsPage::OnInitDialog() {
    CDisplayPage::OnInitDialog();
    // FillColours works on colours_, so the list is subclassed first, and its rows are then drawn
    // by CColorListBox::DrawItem.
    colours_.SubclassDlgItem(IDC_LIST, this);
    const int pictures[3][2] = {{IDC_PICTURE0, IDB_WEED},
                                {IDC_SHEET_LABEL, IDB_REGISTRATION},
                                {IDC_PICTURE1, IDB_PANEL_MARKS}};
    // The three bitmaps stay in pictures_ so that OnDestroy can free them. A missing control only
    // leaves its picture empty.
    for (int i = 0; i < 3; ++i) {
        auto* picture = static_cast<CStatic*>(GetDlgItem(pictures[i][0]));
        pictures_[i] = LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(WORD(pictures[i][1])));
        if (picture && pictures_[i]) picture->SetBitmap(pictures_[i]);
    }
    FillColours();
    FillLayers();
    // No marker starts selected, which keeps the delete button disabled on the first load.
    job_.selectedMarker = -1;
    UpdateData(FALSE);
    ShowLayer();
    return TRUE;
}

void CSettingsPage::OnDestroy() {
    CDisplayPage::OnDestroy();
    for (HBITMAP& b : pictures_) {
        if (b) DeleteObject(b);
        b = nullptr;
    }
}

void CSettingsPage::DoDataExchange(CDataExchange* pDX) {
    struct Flag {
        bool& f;
        bool was;
        Flag(bool& flag, bool on) : f(flag), was(flag) { f = f || on; }
        ~Flag() { f = was; }
    } loading(loading_, !pDX->m_bSaveAndValidate);
    CDisplayPage::DoDataExchange(pDX);
    TileTable& t = job_.tiles;
    DDX_Check(pDX, IDC_CHECK1, editMarkers_);
    // The marker size goes through a copy. It reaches the job only through SetMarkerSize, and only
    // when the saved value differs.
    float size = job_.markerSize;
    DDX_Length(session_.Unit(), pDX, IDC_EDIT0, size);
    DDX_Check(pDX, IDC_CHECK2, job_.weedBox);
    DDX_Length(session_.Unit(), pDX, IDC_EDIT2, job_.weedDx);
    DDX_Length(session_.Unit(), pDX, IDC_EDIT3, job_.weedDy);
    DDX_Check(pDX, IDC_CHECK3, t.panelMarks);
    DDX_Length(session_.Unit(), pDX, IDC_EDIT4, t.panelMarkLength);
    DDX_Length(session_.Unit(), pDX, IDC_EDIT5, t.panelMarkWidth);
    DDX_Check(pDX, IDC_CHECK0, job_.registrationMarkers);
    if (pDX->m_bSaveAndValidate && size != job_.markerSize) job_.SetMarkerSize(size);
    // Turning registration markers off also ends marker editing, both in editMarkers_ and on
    // screen. The delete button needs markers, editing and a selected marker.
    if (!job_.registrationMarkers) {
        editMarkers_ = 0;
        if (auto* b = static_cast<CButton*>(GetDlgItem(IDC_CHECK1))) b->SetCheck(BST_UNCHECKED);
    }
    if (CWnd* c = GetDlgItem(IDC_CHECK1)) c->EnableWindow(job_.registrationMarkers);
    if (CWnd* c = GetDlgItem(IDC_BUTTON2))
        c->EnableWindow(job_.registrationMarkers && editMarkers_ && job_.selectedMarker >= 0);
    for (int id : {IDC_EDIT2, IDC_EDIT3})
        if (CWnd* c = GetDlgItem(id)) c->EnableWindow(job_.weedBox);
    for (int id : {IDC_EDIT4, IDC_EDIT5})
        if (CWnd* c = GetDlgItem(id)) c->EnableWindow(t.panelMarks);
}

// Stores the mark settings, taken from the job, through SaveMarks. The handlers call it after the
// job holds the new values.
void CSettingsPage::WriteSettings() {
    JobSettings s;
    s.weedBox = job_.weedBox;
    s.weedDx = job_.weedDx;
    s.weedDy = job_.weedDy;
    s.registrationMarkers = job_.registrationMarkers;
    s.markerSize = job_.markerSize;
    s.panelMarkers = job_.tiles.panelMarks;
    s.panelMarkLength = job_.tiles.panelMarkLength;
    s.panelMarkWidth = job_.tiles.panelMarkWidth;
    s.SaveMarks();
}

// One row per job colour, in the job's order. Each row is labelled with its hex value and carries
// the colour as item data, which DrawItem, ShowChecks and OnApplyColours read back.
void CSettingsPage::FillColours() {
    colours_.ResetContent();
    for (const PlotJob::Colour& c : job_.colours) {
        char text[32];
        std::snprintf(text, sizeof text, "%06X", unsigned(c.rgb & 0xFFFFFF));
        int i = colours_.AddString(text);
        colours_.SetItemData(i, c.rgb);
    }
    ShowChecks();
}

void CSettingsPage::ShowChecks() {
    for (int i = 0; i < colours_.GetCount(); ++i)
        colours_.SetCheck(i, job_.IsColourEnabled(std::uint32_t(colours_.GetItemData(i))));
}

// A design whose plottable name is QUENTARO supplies its own layer names. Any other design, or
// none, gets the numbered text, and a null name counts as empty.
CString CSettingsPage::LayerText(int layer) {
    if (job_.design && std::string(job_.design->getPlottableName() ? job_.design->getPlottableName()
                                                                   : "") == "QUENTARO") {
        CString name;
        job_.design->getLayerName(name, layer);
        return name;
    }
    return JobSheetNumber(IDS_LAYER, "Layer %d", layer);
}

void CSettingsPage::FillLayers() {
    auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_COMBO1));
    if (!combo) return;
    combo->ResetContent();
    combo->AddString(JobSheetText(IDS_ALL_LAYERS, "All layers"));
    // Counts paths in 256 buckets offset by 128. Layers are clamped to -127..127 first, so 300
    // counts as 127 and the -128 bucket stays empty. Each layer that has paths then gets one entry
    // after All layers, lowest first, with the layer number as item data.
    int counts[256] = {};
    ColorPath** paths;
    int n = job_.GetPaths(paths);
    for (int i = 0; i < n; ++i)
        if (paths[i]) ++counts[std::clamp(int(paths[i]->layer), -127, 127) + 128];
    for (int layer = -128; layer <= 127; ++layer) {
        if (!counts[layer + 128]) continue;
        int at = combo->AddString(LayerText(layer));
        combo->SetItemData(at, DWORD_PTR(layer));
    }
}

void CSettingsPage::ShowLayer() {
    auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_COMBO1));
    if (!combo) return;
    if (job_.layerFilter == PlotJob::AllLayers)
        combo->SetCurSel(0);
    else
        combo->SelectString(-1, LayerText(job_.layerFilter));
}

void CSettingsPage::OnLayer() {
    auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_COMBO1));
    if (!combo) return;
    int sel = combo->GetCurSel();
    int layer = PlotJob::AllLayers;
    // Entry 0 is All layers. A named-layer design takes the layer from item data. Otherwise the
    // number is read from the shown text at the position of %d in the format: Layer %d and Layer
    // -3 give position 6 and layer -3. Item data is used when there is no %d or the text is
    // shorter.
    if (sel > 0) {
        const char* name = job_.design ? job_.design->getPlottableName() : nullptr;
        if (name && std::string(name) == "QUENTARO") {
            layer = int(combo->GetItemData(sel));
        } else {
            // Read back from where the number stands in the layer text.
            CString text;
            combo->GetLBText(sel, text);
            std::string format = static_cast<const char*>(JobSheetText(IDS_LAYER, "Layer %d"));
            std::string shown = static_cast<const char*>(text);
            std::size_t at = format.find("%d");
            layer = at != std::string::npos && at < shown.size()
                        ? int(std::strtol(shown.c_str() + at, nullptr, 10))
                        : int(combo->GetItemData(sel));
        }
    }
    job_.SetLayerFilter(layer);
    // The colour list and its checks are rebuilt from the job once the filter is set.
    FillColours();
    job_.Refresh();
    Refresh();
}

void CSettingsPage::OnCheckAll() {
    // The job is changed first and shown in the list. OnApplyColours then reads the checks back
    // into the job through EnableColour.
    for (PlotJob::Colour& c : job_.colours)
        c.enabled = 1;
    ShowChecks();
    OnApplyColours();
}

void CSettingsPage::OnClearAll() {
    for (PlotJob::Colour& c : job_.colours)
        c.enabled = 0;
    ShowChecks();
    OnApplyColours();
}

void CSettingsPage::OnColourDoubleClick() {
    int sel = colours_.GetCurSel();
    if (sel < 0) return;
    // Exactly that colour.
    for (PlotJob::Colour& c : job_.colours)
        c.enabled = c.rgb == std::uint32_t(colours_.GetItemData(sel));
    // Every colour equal to the clicked row's value stays on, so duplicates follow it.
    ShowChecks();
    OnApplyColours();
}

// Also runs on every tick change in the list. The list's checks, not job_.colours, decide what is
// enabled.
void CSettingsPage::OnApplyColours() {
    for (int i = 0; i < colours_.GetCount(); ++i)
        job_.EnableColour(std::uint32_t(colours_.GetItemData(i)), colours_.GetCheck(i));
    job_.Refresh();
    Refresh();
}

// Panel mark settings change the tiles, so the tile size is recalculated and the change is
// notified with 1, as the media handlers do.
void CSettingsPage::TileSizeAgain() {
    job_.CalcTileSize();
    job_.notifyTileChange(1);
}

// Bound to both margin fields. Each change reads both and accepts 0 to 100 in each, beeping
// otherwise.
void CSettingsPage::OnWeedMargin() {
    float x, y;
    if (loading_) return;
    if (!ReadLength(session_.Unit(), GetDlgItem(IDC_EDIT2), x) ||
        !ReadLength(session_.Unit(), GetDlgItem(IDC_EDIT3), y) || x < 0 || x > 100 || y < 0 ||
        y > 100) {
        MessageBeep(0);
        return;
    }
    if (!UpdateData(TRUE)) return;
    job_.Refresh();
    Refresh();
    WriteSettings();
}

void CSettingsPage::OnPanelMark() {
    float l, w;
    if (loading_) return;
    // Both panel mark values must lie between 0 and 20.
    if (!ReadLength(session_.Unit(), GetDlgItem(IDC_EDIT4), l) ||
        !ReadLength(session_.Unit(), GetDlgItem(IDC_EDIT5), w) || l < 0 || l > 20 || w < 0 ||
        w > 20) {
        MessageBeep(0);
        return;
    }
    if (!UpdateData(TRUE)) return;
    TileSizeAgain();
    Refresh();
    WriteSettings();
}

void CSettingsPage::OnMarkerSize() {
    float v;
    if (loading_) return;
    // Accepts sizes from 5 to 100. DoDataExchange then passes a changed size to SetMarkerSize.
    if (!ReadLength(session_.Unit(), GetDlgItem(IDC_EDIT0), v) || v < 5 || v > 100) {
        MessageBeep(0);
        return;
    }
    if (!UpdateData(TRUE)) return;
    job_.Refresh();
    Refresh();
    WriteSettings();
}

void CSettingsPage::OnWeedBox() {
    if (!UpdateData(TRUE)) return;
    job_.Refresh();
    Refresh();
    WriteSettings();
}

void CSettingsPage::OnPanelMarkers() {
    if (!UpdateData(TRUE)) return;
    TileSizeAgain();
    Refresh();
    WriteSettings();
}

void CSettingsPage::OnRegistrationMarkers() {
    if (!UpdateData(TRUE)) return;
    WriteSettings();
    job_.Refresh();
    Refresh();
}

void CSettingsPage::OnEditMarkers() {
    if (!UpdateData(TRUE)) return;
    // Entering or leaving edit mode drops the selection, and the reload disables the delete button
    // to match.
    job_.selectedMarker = -1;
    Refresh();
    UpdateData(FALSE);
}

void CSettingsPage::OnDeleteMarker() {
    // The button is enabled only while a marker is selected, so selectedMarker is not negative
    // here.
    job_.DeleteMarker(job_.selectedMarker);
    job_.selectedMarker = -1;
    UpdateData(FALSE);
    Refresh();
}

// While markers are edited, the preview draws a single copy and passes false as the second
// argument. The job's copy count is restored right after.
void CSettingsPage::DrawPreview(CDC& dc) {
    const int copies = job_.copies;
    if (editMarkers_) job_.copies = 1;
    job_.DrawLayout(dc, !editMarkers_);
    job_.copies = copies;
}

void CSettingsPage::OnPreviewEvent() {
    if (!editMarkers_) {
        CDisplayPage::OnPreviewEvent();
        return;
    }
    // The point is converted once with DisplayToMM for all the cases below.
    CPoint p = preview_.point;
    floatPoint mm = job_.DisplayToMM(p);
    switch (preview_.kind) {
    // A press selects the marker under the mouse or adds one there. When neither gives an index,
    // the page beeps and the selection becomes negative.
    case CPreviewButton::LeftDown: {
        int found = job_.FindMarker(mm);
        if (found < 0) found = job_.AddMarker(mm);
        if (found < 0) MessageBeep(0);
        job_.selectedMarker = found;
        Refresh();
        UpdateData(FALSE);
        break;
    }
    case CPreviewButton::LeftUp:
        Refresh();
        break;
    // Right-button events go to the base page even while editing.
    case CPreviewButton::RightDown:
    case CPreviewButton::RightUp:
        CDisplayPage::OnPreviewEvent();
        break;
    default:
        // A move with a button held goes to the base page when the job's dragMode is 1; otherwise
        // it drags the selected marker. Without a button held, it only sets the cursor, a four-way
        // arrow over a marker.
        if (preview_.held) {
            if (job_.dragMode == 1) {
                CDisplayPage::OnPreviewEvent();
            } else if (job_.selectedMarker >= 0) {
                job_.MoveMarker(job_.selectedMarker, mm);
                Refresh();
            }
        } else {
            preview_.cursor =
                LoadCursorA(nullptr, job_.FindMarker(mm) >= 0 ? IDC_SIZEALL : IDC_ARROW);
        }
        UpdateReadout();
        break;
    }
}

} // namespace plotsheet
