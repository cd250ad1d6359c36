/*
 * A property page that edits a text frame's settings, and a small dialog for its box, margins and
 * character alignment. Attach must run before the page is shown: it copies the frame's fields into
 * members, turning factors into percentages. OnApply, like MakeFrame, turns them back into factors
 * and clamps list indexes to 0..2. While the font list is dropped down, a CFontDisplay above it
 * previews the selected font. OnApply replaces the frame's box only when the box has not changed
 * since the page opened or last applied.
 */
#include "texttool/CTextFramePage.h"

#include <algorithm>
#include <cmath>

#include <app/AppSettings.h>
#include <app/CSignDocTemplate.h>
#include <doc/CSignDoc.h>
#include <mfc/CDataExchange.h>
#include <settings/NumberFields.h>
#include <support/MeasureFields.h>
#include <text/CTextFrame.h>
#include <text/FontCombo.h>
#include <text/FontRegistry.h>
#include <text/LetteringHost.h>
#include <text/LetteringSettings.h>
#include <text/TrueTypeFont.h>
#include <win32/controls.h>
#include <win32/user.h>

#include "texttool/CFontDisplay.h"
#include "texttool/TextToolIds.h"

// ---- the frame size dialog

BEGIN_MESSAGE_MAP(CFrameSizeDlg, CDialog)
ON_CONTROL(BN_CLICKED, IDC_FRAME_PAGE_SIZE, OnPageSize)
END_MESSAGE_MAP()

CFrameSizeDlg::CFrameSizeDlg() : CDialog(IDD_FRAME_SIZE) {}

void CFrameSizeDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Measure(pDX, IDC_FRAME_LEFT, left);
    DDX_Measure(pDX, IDC_FRAME_BOTTOM, bottom);
    DDX_Measure(pDX, IDC_FRAME_WIDTH, width);
    // Width and height must be 10 to 50000, and each margin 0 to 1000.
    DDV_Measure(pDX, width, 10, 50000);
    DDX_Measure(pDX, IDC_FRAME_HEIGHT, height);
    DDV_Measure(pDX, height, 10, 50000);
    DDX_Measure(pDX, IDC_FRAME_MARGIN_LEFT, marginLeft);
    DDV_Measure(pDX, marginLeft, 0, 1000);
    DDX_Measure(pDX, IDC_FRAME_MARGIN_TOP, marginTop);
    DDV_Measure(pDX, marginTop, 0, 1000);
    DDX_Measure(pDX, IDC_FRAME_MARGIN_RIGHT, marginRight);
    DDV_Measure(pDX, marginRight, 0, 1000);
    DDX_Measure(pDX, IDC_FRAME_MARGIN_BOTTOM, marginBottom);
    DDV_Measure(pDX, marginBottom, 0, 1000);
    DDX_Radio(pDX, IDC_FRAME_CHAR_ALIGN, charAlignment);
    DDX_Check(pDX, IDC_FRAME_AUTO_BL_SHIFT, autoBaselineShift);
}

void CFrameSizeDlg::OnPageSize() {
    left = bottom = 0;
    // The page size is used only when both sides meet the dialog's minimum of 10; otherwise only
    // the position is reset.
    if (pageWidth >= 10 && pageHeight >= 10) {
        width = pageWidth;
        height = pageHeight;
    }
    UpdateData(FALSE);
}

// ---- the page

BEGIN_MESSAGE_MAP(CTextFramePage, CPropertyPage)
ON_CONTROL(BN_CLICKED, IDC_FRAME_SIZE_BUTTON, OnSizeButton)
ON_CONTROL(CBN_SELCHANGE, IDC_FRAME_FONT, OnFontChange)
ON_CONTROL(CBN_DROPDOWN, IDC_FRAME_FONT, OnFontDropDown)
ON_CONTROL(CBN_CLOSEUP, IDC_FRAME_FONT, OnFontCloseUp)
ON_CONTROL(CBN_SELCHANGE, IDC_FRAME_FIT_MODE, OnSpacingChange)
ON_CONTROL(BN_CLICKED, IDC_FRAME_AUTO_SPACING, OnSpacingChange)
END_MESSAGE_MAP()

CTextFramePage::CTextFramePage() : CPropertyPage(IDD_FRAME_PAGE), folders(ProgramFontFolders()) {}

CTextFramePage::~CTextFramePage() {
    // Destroys any font preview still showing.
    OnFontCloseUp();
}

void CTextFramePage::Attach(CTextFrame* f, CSignDoc* d) {
    frame = f;
    doc = d;
    // Options are looked up only on the first call.
    if (options == nullptr)
        if (ToolOptions* kept = CSignDocTemplate::OptionsOf(d)) options = &kept->Text;
    if (const AppSettings* settings = CSignDocTemplate::SettingsOf(d)) {
        defaultCharSpacing = settings->CharSpacing;
        folders = settings->Lettering().Folders;
    }
    // With no frame, only the settings and options are taken.
    if (f == nullptr) return;
    text = f->m_text;
    fontName = f->m_fontName;
    fitMode = int(f->m_nFitMode);
    placeMode = f->m_nPlaceMode;
    alignment = f->m_nAlignment;
    // Factors become percentages: 0.4 becomes 40.
    charSpacing = f->m_fCharSpacing * 100;
    wordSpacing = f->m_fWordSpacing * 100;
    lineSpacing = f->m_fLineSpacing * 100;
    aspect = f->m_fAspect * 100;
    autoKerning = f->m_bAutoKerning;
    customKerning = f->m_bCustomKerning;
    vertical = f->m_bVertical;
    reversed = f->m_bReversed;
    weld = f->m_bWeld;
    left = f->m_frameBox.left;
    bottom = f->m_frameBox.bottom;
    width = f->m_frameBox.right - f->m_frameBox.left;
    height = f->m_frameBox.top - f->m_frameBox.bottom;
    marginLeft = f->m_fMarginLeft;
    marginTop = f->m_fMarginTop;
    marginRight = f->m_fMarginRight;
    marginBottom = f->m_fMarginBottom;
    charAlignment = f->m_nCharAlignment;
    autoBaselineShift = f->m_bAutoBaselineShift;
    // A frame matrix other than the identity enables the reset check box.
    hasMatrix = !f->m_frameMatrix.IsIdentMatrix();
    if (d != nullptr) {
        pageWidth = d->m_fDocWidth;
        pageHeight = d->m_fDocHeight;
    }
}

// The new frame is returned and not kept by the page.
CTextFrame* CTextFramePage::MakeFrame() const {
    const floatBBox box{left, bottom, left + width, bottom + height};
    auto* made = new CTextFrame(
        box, text, fontName, DWORD(std::clamp(fitMode, 0, 2)), BYTE(autoKerning),
        BYTE(customKerning), charSpacing * 0.01f, wordSpacing * 0.01f, aspect * 0.01f,
        BYTE(vertical), BYTE(reversed), lineSpacing * 0.01f, BYTE(std::clamp(alignment, 0, 2)),
        BYTE(std::clamp(placeMode, 0, 2)), BYTE(weld), marginLeft, marginTop, marginRight,
        marginBottom, BYTE(std::clamp(charAlignment, 0, 2)), BYTE(autoBaselineShift));
    return made;
}

BOOL CTextFramePage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    textField.SubclassDlgItem(IDC_FRAME_TEXT, this);
    fontList.SubclassDlgItem(IDC_FRAME_FONT, this);
    FillFontCombo(&fontList, folders.registry);
    // A font name that is not in the list selects the first entry.
    if (fontList.SelectString(-1, fontName) < 0) fontList.SetCurSel(0);
    // Adds three consecutive string resources from first. Place mode and alignment both start at
    // IDS_FRAME_LEFT, so they share labels.
    auto fill = [&](UINT id, UINT first, int selected) {
        for (UINT s = first; s < first + 3; ++s) {
            CString entry;
            entry.LoadString(s);
            ::SendDlgItemMessage(m_hWnd, int(id), CB_ADDSTRING, 0, LPARAM(LPCSTR(entry)));
        }
        ::SendDlgItemMessage(m_hWnd, int(id), CB_SETCURSEL, WPARAM(selected), 0);
    };
    fill(IDC_FRAME_FIT_MODE, IDS_FRAME_FIT_FILL, fitMode);
    fill(IDC_FRAME_PLACE_MODE, IDS_FRAME_LEFT, placeMode);
    fill(IDC_FRAME_ALIGNMENT, IDS_FRAME_LEFT, alignment);
    UpdateData(FALSE);
    RefreshSpacing();
    // The box as opened, compared against in OnApply.
    if (frame != nullptr) openedBox = frame->m_frameBox;
    // Until now, command notifications do not mark the page modified.
    shown = TRUE;
    return TRUE;
}

void CTextFramePage::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    if (!pDX->m_bSaveAndValidate) {
        // The percentages are edited to hundredths: a stored factor's float noise (0.4 shown
        // as 39.999996) is not shown.
        for (float* percent : {&charSpacing, &wordSpacing, &lineSpacing, &aspect})
            *percent = std::round(*percent * 100.0f) / 100.0f;
    }
    DDX_Text(pDX, IDC_FRAME_TEXT, text);
    DDX_CBString(pDX, IDC_FRAME_FONT, fontName);
    DDX_CBIndex(pDX, IDC_FRAME_FIT_MODE, fitMode);
    DDX_CBIndex(pDX, IDC_FRAME_PLACE_MODE, placeMode);
    DDX_CBIndex(pDX, IDC_FRAME_ALIGNMENT, alignment);
    DDX_Float(pDX, IDC_FRAME_CHAR_SPACING, charSpacing);
    DDV_Float(pDX, charSpacing, -100, 1000);
    DDX_Float(pDX, IDC_FRAME_WORD_SPACING, wordSpacing);
    DDV_Float(pDX, wordSpacing, 0, 1000);
    DDX_Float(pDX, IDC_FRAME_LINE_SPACING, lineSpacing);
    DDV_Float(pDX, lineSpacing, 1, 1000);
    DDX_Float(pDX, IDC_FRAME_ASPECT, aspect);
    DDV_Float(pDX, aspect, 1, 1000);
    DDX_Check(pDX, IDC_FRAME_AUTO_KERNING, autoKerning);
    DDX_Check(pDX, IDC_FRAME_CUSTOM_KERNING, customKerning);
    DDX_Check(pDX, IDC_FRAME_RESET, resetMatrix);
    DDX_Check(pDX, IDC_FRAME_VERTICAL, vertical);
    DDX_Check(pDX, IDC_FRAME_REVERSED, reversed);
    DDX_Check(pDX, IDC_FRAME_AUTO_SPACING, AutoSpacingOption());
    DDX_Check(pDX, IDC_FRAME_WELD, weld);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_FRAME_RESET), hasMatrix);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_FRAME_PLACE_MODE), fitMode == 2);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_FRAME_CHAR_SPACING), !AutoSpacingOption());
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_FRAME_AUTO_KERNING), !AutoSpacingOption());
}

// Reads the controls and stops if they fail validation. With auto spacing on, a font found as a
// TrueType face, or for which FindATMFont returns 0, gets no auto kerning and zero spacing. Any
// other font gets auto kerning and the default spacing rounded to a whole percent: 0.053 gives 5.
void CTextFramePage::RefreshSpacing() {
    if (!UpdateData(TRUE)) return;
    if (AutoSpacingOption()) {
        const bool spacesItself =
            FindTrueTypeFace(fontName, folders.registry) >= 0 || FindATMFont(fontName) == 0;
        if (spacesItself) {
            autoKerning = 0;
            charSpacing = 0;
        } else {
            autoKerning = 1;
            charSpacing = std::floor(defaultCharSpacing * 100 + 0.5f);
        }
    }
    UpdateData(FALSE);
}

void CTextFramePage::OnSpacingChange() {
    RefreshSpacing();
}

BOOL CTextFramePage::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT code = HIWORD(wParam);
    // Only control notifications (lParam nonzero) after initialization mark the page modified.
    if (shown && lParam != 0 && (code == EN_CHANGE || code == BN_CLICKED || code == CBN_SELENDOK))
        SetModified(TRUE);
    return CPropertyPage::OnCommand(wParam, lParam);
}

void CTextFramePage::OnFontChange() {
    RefreshSpacing();
    // A preview exists only while the font list is dropped down.
    if (!preview) return;
    const int sel = fontList.GetCurSel();
    CString name;
    if (sel >= 0) fontList.GetLBText(sel, name);
    preview->SetSample(name, "");
}

void CTextFramePage::OnFontDropDown() {
    // Removes any earlier preview first, so at most one exists.
    OnFontCloseUp();
    if (fontList.m_hWnd == nullptr) return;
    // As wide as the list, 80 pixels high, just above it.
    CRect list;
    fontList.GetWindowRect(&list);
    ScreenToClient(&list);
    auto shown = std::make_unique<CFontDisplay>();
    shown->folders = folders;
    // If creation fails, no preview is kept.
    if (!shown->Create(this, CRect(list.left, list.top - 80, list.right, list.top))) return;
    ::SetWindowPos(shown->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    preview = std::move(shown);
}

void CTextFramePage::OnFontCloseUp() {
    if (preview && preview->m_hWnd != nullptr) preview->DestroyWindow();
    preview.reset();
}

void CTextFramePage::OnSizeButton() {
    // Stops when the page's fields fail validation; the size dialog gets the current values.
    if (!UpdateData(TRUE)) return;
    CFrameSizeDlg dlg;
    dlg.left = left;
    dlg.bottom = bottom;
    dlg.width = width;
    dlg.height = height;
    dlg.marginLeft = marginLeft;
    dlg.marginTop = marginTop;
    dlg.marginRight = marginRight;
    dlg.marginBottom = marginBottom;
    dlg.charAlignment = charAlignment;
    dlg.autoBaselineShift = autoBaselineShift;
    dlg.pageWidth = pageWidth;
    dlg.pageHeight = pageHeight;
    // The values are copied back only on OK.
    if (dlg.DoModal() != IDOK) return;
    left = dlg.left;
    bottom = dlg.bottom;
    width = dlg.width;
    height = dlg.height;
    marginLeft = dlg.marginLeft;
    marginTop = dlg.marginTop;
    marginRight = dlg.marginRight;
    marginBottom = dlg.marginBottom;
    charAlignment = dlg.charAlignment;
    autoBaselineShift = dlg.autoBaselineShift;
}

BOOL CTextFramePage::OnApply() {
    if (frame == nullptr) return CPropertyPage::OnApply();
    // Views are updated both before and after the frame is changed.
    if (doc != nullptr) doc->UpdateAllViews(nullptr, 0, nullptr);
    if (resetMatrix) frame->m_frameMatrix.IdentMatrix();
    frame->m_text = text;
    frame->m_fontName = fontName;
    frame->m_nFitMode = DWORD(std::clamp(fitMode, 0, 2));
    frame->m_bAutoKerning = BYTE(autoKerning);
    frame->m_bCustomKerning = BYTE(customKerning);
    frame->m_fAspect = aspect * 0.01f;
    frame->m_fCharSpacing = charSpacing * 0.01f;
    frame->m_fWordSpacing = wordSpacing * 0.01f;
    frame->m_bVertical = BYTE(vertical);
    frame->m_bReversed = BYTE(reversed);
    // A box resized on the sheet meanwhile stays as it is now.
    const floatBBox& now = frame->m_frameBox;
    // The page's box is written only when the frame's box still matches openedBox; a box changed
    // on the sheet meanwhile is kept.
    if (now.left == openedBox.left && now.right == openedBox.right &&
        now.bottom == openedBox.bottom && now.top == openedBox.top)
        frame->m_frameBox = floatBBox{left, bottom, left + width, bottom + height};
    frame->m_fLineSpacing = lineSpacing * 0.01f;
    frame->m_fMarginLeft = marginLeft;
    frame->m_fMarginTop = marginTop;
    frame->m_fMarginRight = marginRight;
    frame->m_fMarginBottom = marginBottom;
    frame->m_nAlignment = BYTE(std::clamp(alignment, 0, 2));
    frame->m_nPlaceMode = BYTE(std::clamp(placeMode, 0, 2));
    frame->m_bWeld = BYTE(weld);
    frame->m_nCharAlignment = BYTE(std::clamp(charAlignment, 0, 2));
    frame->m_bAutoBaselineShift = BYTE(autoBaselineShift);
    frame->Layout();
    // The page goes on from the box as it is now, so that a second Apply keeps it.
    openedBox = frame->m_frameBox;
    left = openedBox.left;
    bottom = openedBox.bottom;
    width = openedBox.right - openedBox.left;
    height = openedBox.top - openedBox.bottom;
    if (doc != nullptr) {
        doc->RecalcBounds();
        doc->UpdateAllViews(nullptr, 0, nullptr);
    }
    return CPropertyPage::OnApply();
}
