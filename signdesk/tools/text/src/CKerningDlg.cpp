/*
 * Edits a font's table of kerning pairs, shown as percentages and stored as factors, with a
 * preview of the two glyphs that can be dragged. Choosing a font runs LoadFont, which writes the
 * old font's unsaved table, creates the new font, fills the list and calls Refresh. Refresh reads
 * the typed pair, rebuilds both outlines and shows any stored value. Edits and drags set value and
 * valueEdited, and OnSet or OnOK stores the value. The showing flag is set around every
 * programmatic change to the pair or value edit, so their change handlers ignore it.
 */
#include "texttool/CKerningDlg.h"

#include <cmath>
#include <cstdio>

#include <mfc/CClientDC.h>
#include <mfc/CDC.h>
#include <mfc/CDataExchange.h>
#include <mfc/CFile.h>
#include <mfc/CGdiObject.h>
#include <mfc/CGdiSelection.h>
#include <pathkit/PathDraw.h>
#include <settings/NumberFields.h>
#include <support/MeasureFields.h>
#include <text/CharCodes.h>
#include <text/FontCombo.h>
#include <text/FontRegistry.h>
#include <text/GeneralFont.h>
#include <win32/controls.h>
#include <win32/user.h>

#include "texttool/CTableFileDlg.h"
#include "texttool/TextToolIds.h"

BEGIN_MESSAGE_MAP(CKerningDlg, CDialog)
ON_CONTROL(CBN_SELENDOK, IDC_KERN_FONT, OnFontChosen)
ON_CONTROL(EN_CHANGE, IDC_KERN_PAIR, OnPairEdited)
ON_CONTROL(EN_CHANGE, IDC_KERN_VALUE, OnValueEdited)
ON_CONTROL(LBN_SELCHANGE, IDC_KERN_LIST, OnListChosen)
ON_CONTROL(BN_CLICKED, IDC_KERN_SET, OnSet)
ON_CONTROL(BN_CLICKED, IDC_KERN_SHOW, OnShow)
ON_CONTROL(BN_CLICKED, IDC_KERN_DELETE, OnDeletePair)
ON_CONTROL(BN_CLICKED, IDC_KERN_COPY, OnCopyTable)
ON_CONTROL(BN_CLICKED, IDC_KERN_CLEAR, OnClearAll)
ON_CONTROL(BN_CLICKED, IDC_KERN_PREVIEW, OnPreviewEvent)
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

namespace {

// Codes above 0xFF become two characters, high byte first: 0x4142 gives "AB", and 0x41 gives "A".
CString CodeText(std::uint16_t code) {
    CString s;
    if (code > 0xFF) s += char(code >> 8);
    s += char(code & 0xFF);
    return s;
}

// The glyph's outline in em units; empty when the font has none.
void Outline(GeneralFont* font, std::uint16_t code, Path& out) {
    out = Path();
    if (font == nullptr || code == 0 || !font->GetCharPath(code, out)) {
        out = Path();
        return;
    }
    out.Prepare();
    out.Transform(font->glyphMatrix);
    out.Prepare();
}

} // namespace

CKerningDlg::CKerningDlg() : CDialog(IDD_KERNING) {}

CKerningDlg::~CKerningDlg() = default;

// Takes the first two codes of the typed pair. The second code is read only when the first is
// nonzero, and the result is true only when both are nonzero.
bool CKerningDlg::Codes(std::uint16_t& a, std::uint16_t& b) const {
    int pos = 0;
    a = GetNextCharCode(pair, pos);
    b = a != 0 ? GetNextCharCode(pair, pos) : 0;
    return a != 0 && b != 0;
}

BOOL CKerningDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    fontList.SubclassDlgItem(IDC_KERN_FONT, this);
    preview.SubclassDlgItem(IDC_KERN_PREVIEW, this);
    ::SendDlgItemMessage(m_hWnd, IDC_KERN_LIST, WM_SETFONT,
                         WPARAM(::GetStockObject(ANSI_FIXED_FONT)), FALSE);
    FillFontCombo(&fontList, folders.registry);
    // A preset font name that is not in the list falls back to the first entry.
    if (fontList.SelectString(-1, fontName) < 0 && fontList.GetCount() > 0) {
        fontList.SetCurSel(0);
        fontList.GetLBText(0, fontName);
    }
    // The given pair and value are kept, because LoadFont runs Refresh, which reads the still
    // empty edit into pair and may show a stored value.
    const CString given = pair;
    const float givenValue = value;
    LoadFont();
    showing = TRUE;
    // Set under showing, so the change handler does not run Refresh a second time before the one
    // below.
    SetDlgItemText(IDC_KERN_PAIR, given);
    pair = given;
    showing = FALSE;
    Refresh();
    std::uint16_t a, b;
    // The given value is shown only when the font has no stored entry for the pair; a stored value
    // wins.
    if (font && Codes(a, b) && font->FindKerningPair(a, b) == nullptr) ShowValue(givenValue);
    return TRUE;
}

void CKerningDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_KERN_PAIR, pair);
    DDX_Float(pDX, IDC_KERN_VALUE, value);
    // Allows values from -1000 to 1000 percent.
    DDV_Float(pDX, value, -1000, 1000);
}

// Showing a value clears valueEdited, so a value that was only shown is not stored on OK.
void CKerningDlg::ShowValue(float v) {
    showing = TRUE;
    value = v;
    SetWindowFloat(GetDlgItem(IDC_KERN_VALUE), v);
    valueEdited = FALSE;
    showing = FALSE;
    if (preview.m_hWnd != nullptr) preview.Invalidate(TRUE);
}

void CKerningDlg::EnableCommands() {
    std::uint16_t a, b;
    const BOOL both = Codes(a, b);
    for (int id : {IDC_KERN_SET, IDC_KERN_SHOW, IDC_KERN_DELETE})
        ::EnableWindow(::GetDlgItem(m_hWnd, id), both);
}

void CKerningDlg::LoadFont() {
    // Unsaved pairs of the outgoing font are written before it is replaced.
    if (modified && font) font->WriteKerningFile();
    font.reset(fontName.IsEmpty() ? nullptr : CreateFontByName(fontName, folders));
    modified = FALSE;
    FillList();
    Refresh();
}

void CKerningDlg::FillList() {
    ::SendDlgItemMessage(m_hWnd, IDC_KERN_LIST, LB_RESETCONTENT, 0, 0);
    if (!font) return;
    for (const KerningPair& p : font->kerningPairs) {
        const CString text = CodeText(p.first) + " - " + CodeText(p.second);
        char line[160];
        // The factor is shown as a percentage: -0.05 gives "A - V --> -5.00%". Refresh selects an
        // entry by the "A - V" prefix.
        std::snprintf(line, sizeof line, "%s --> %.2f%%", LPCSTR(text), double(p.value) * 100);
        ::SendDlgItemMessage(m_hWnd, IDC_KERN_LIST, LB_ADDSTRING, 0, LPARAM(line));
    }
}

// The list selection and shown value change only when both glyphs have outlines; otherwise only
// the preview and buttons update.
void CKerningDlg::Refresh() {
    CString typed;
    GetDlgItemText(IDC_KERN_PAIR, typed);
    pair = typed;
    std::uint16_t a = 0, b = 0;
    Codes(a, b);
    Outline(font.get(), a, first);
    Outline(font.get(), b, second);
    EnableCommands();
    if (font && first.subPaths.Filled() > 0 && second.subPaths.Filled() > 0) {
        const KerningPair* p = font->FindKerningPair(a, b);
        if (p != nullptr) {
            ShowValue(p->value * 100);
            const CString text = CodeText(a) + " - " + CodeText(b);
            ::SendDlgItemMessage(m_hWnd, IDC_KERN_LIST, LB_SELECTSTRING, WPARAM(-1),
                                 LPARAM(LPCSTR(text)));
        } else {
            ::SendDlgItemMessage(m_hWnd, IDC_KERN_LIST, LB_SETCURSEL, WPARAM(-1), 0);
        }
    }
    if (preview.m_hWnd != nullptr) preview.Invalidate(TRUE);
}

void CKerningDlg::OnFontChosen() {
    const int sel = fontList.GetCurSel();
    if (sel < 0) return;
    GetDlgItemText(IDC_KERN_PAIR, pair);
    fontList.GetLBText(sel, fontName);
    LoadFont();
}

void CKerningDlg::OnPairEdited() {
    if (showing) return;
    Refresh();
}

void CKerningDlg::OnValueEdited() {
    // A drag writes its own value into the edit, so edit changes are ignored while dragging, and
    // text that does not parse keeps the old value.
    if (showing || dragging) return;
    float v = 0;
    if (!GetWindowFloat(GetDlgItem(IDC_KERN_VALUE), v)) return;
    value = v;
    valueEdited = TRUE;
    if (preview.m_hWnd != nullptr) preview.Invalidate(TRUE);
}

void CKerningDlg::OnListChosen() {
    if (!font) return;
    const int sel = int(::SendDlgItemMessage(m_hWnd, IDC_KERN_LIST, LB_GETCURSEL, 0, 0));
    // The list index is used as the table index, since FillList adds the pairs in table order.
    if (sel < 0 || sel >= int(font->kerningPairs.Filled())) return;
    const KerningPair& p = font->kerningPairs[std::uint16_t(sel)];
    showing = TRUE;
    // The pair is typed as the two codes without the separator, which is the form Codes reads.
    SetDlgItemText(IDC_KERN_PAIR, CodeText(p.first) + CodeText(p.second));
    showing = FALSE;
    Refresh();
    // Shown after Refresh, so the chosen entry's value is what remains.
    ShowValue(p.value * 100);
}

void CKerningDlg::OnSet() {
    if (!font || !UpdateData(TRUE)) return;
    std::uint16_t a, b;
    if (!Codes(a, b)) return;
    // The percentage becomes a factor: -5 is stored as -0.05.
    font->SetKerningPair(a, b, value * 0.01f);
    modified = tableChanged = TRUE;
    valueEdited = FALSE;
    FillList();
    Refresh();
}

void CKerningDlg::OnShow() {
    std::uint16_t a, b;
    if (!font || !Codes(a, b)) return;
    const KerningPair* p = font->FindKerningPair(a, b);
    ShowValue(p != nullptr ? p->value * 100 : 0.0f);
}

void CKerningDlg::OnDeletePair() {
    std::uint16_t a, b;
    if (!font || !Codes(a, b)) return;
    int i = 0;
    // Finds the index of the pair by a linear search; i ends at the table size when the pair is
    // missing.
    for (const KerningPair& p : font->kerningPairs) {
        if (p.first == a && p.second == b) break;
        ++i;
    }
    if (i >= int(font->kerningPairs.Filled())) {
        ::MessageBeep(0);
        return;
    }
    font->RemoveKerningPairs(std::uint16_t(i), 1);
    modified = tableChanged = TRUE;
    FillList();
    showing = TRUE;
    SetDlgItemText(IDC_KERN_PAIR, "");
    showing = FALSE;
    Refresh();
    ShowValue(0);
}

// Replaces this font's table with another stored table. The table is read through a temporary font
// named after the chosen file, copied in, and written at once.
void CKerningDlg::OnCopyTable() {
    if (!font) return;
    CTableFileDlg dlg(this);
    dlg.folder = folders.kerningFolder;
    dlg.extension = "wkp";
    if (dlg.DoModal() != IDOK || dlg.chosen.IsEmpty()) return;
    // A table that cannot be read leaves this font's own as it is.
    CFile probe;
    // Only checks that the file opens, then closes it before the table is read.
    if (!probe.Open(folders.kerningFolder + "\\" + dlg.chosen + ".wkp", CFile::modeRead)) return;
    probe.Close();
    // The other table read through a font of that name, then written as this font's own.
    GeneralFont other;
    other.fontName = dlg.chosen;
    other.kerningFolder = folders.kerningFolder;
    other.ReadKerningFile();
    font->kerningPairs.Reset();
    for (const KerningPair& p : other.kerningPairs)
        font->SetKerningPair(p.first, p.second, p.value);
    font->WriteKerningFile();
    tableChanged = TRUE;
    // Already written, so modified is cleared, and LoadFont reloads without writing again.
    modified = FALSE;
    LoadFont();
}

void CKerningDlg::OnClearAll() {
    if (!font) return;
    // Clears only the table in memory; it is written on OK or when another font is chosen.
    font->kerningPairs.Reset();
    modified = tableChanged = TRUE;
    FillList();
    showing = TRUE;
    SetDlgItemText(IDC_KERN_PAIR, "");
    showing = FALSE;
    Refresh();
    ShowValue(0);
}

void CKerningDlg::OnOK() {
    // The pair is stored only when the user gave it a value.
    if (valueEdited) OnSet();
    // Runs after OnSet, so a failed validation keeps the dialog open, with any valid value already
    // stored.
    if (!UpdateData(TRUE)) return;
    if (modified && font) font->WriteKerningFile();
    modified = FALSE;
    EndDialog(IDOK);
}

// ---- the preview

floatTMatrix CKerningDlg::FirstMatrix() const {
    CRect area(0, 0, 0, 0);
    if (preview.m_hWnd != nullptr) preview.GetClientRect(&area);
    // The region in em units mapped onto the preview, wide enough for two glyphs side by side and
    // with room below the baseline.
    const floatBBox shown{-0.25f, -0.4f, 2.25f, 1.25f};
    const floatBBox client{float(area.left), float(area.top), float(area.right),
                           float(area.bottom)};
    floatTMatrix m;
    TransferBBox(shown, client, m, 0, 1, 0, 0, 1);
    // y grows upwards in the glyph, downwards on the screen.
    m *= floatTMatrix(1, 0, 0, -1, 0, float(area.top + area.bottom));
    return m;
}

floatTMatrix CKerningDlg::SecondMatrix(float kerning) const {
    const float right = first.subPaths.Filled() > 0 ? first.accBox.right : 0.0f;
    // Puts the second glyph at the first glyph's right edge plus the kerning as a fraction of an
    // em: right 0.6 with kerning -5 gives 0.55.
    const float t = kerning * 0.01f + right;
    return floatTMatrix(1, 0, 0, 1, t, 0) * FirstMatrix();
}

void CKerningDlg::DrawPicture(CDC* dc, float kerning) {
    if (first.subPaths.Filled() == 0) return;
    CBrush black(RGB(0, 0, 0));
    CGdiSelection brushSelection(dc, &black);
    // NOTXOR drawing shows overlap inverted. Drawing the same picture twice restores the pixels,
    // which is how a drag erases the previous position.
    const int rop = dc->SetROP2(R2_NOTXORPEN);
    Paint(dc, FirstMatrix(), first, PP_FILL);
    if (second.subPaths.Filled() > 0) Paint(dc, SecondMatrix(kerning), second, PP_FILL);
    dc->SetROP2(rop);
}

void CKerningDlg::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT item) {
    if (nIDCtl != IDC_KERN_PREVIEW || item == nullptr) return;
    CDC* dc = CDC::FromHandle(item->hDC);
    const CRect area(item->rcItem);
    dc->FillSolidRect(&area, RGB(255, 255, 255));
    // While dragging, the painted picture follows the drag value, not the stored one.
    DrawPicture(dc, dragging ? dragValue : value);
}

// Handles mouse events that the preview control reports through eventKind and eventPoint. A drag
// starts only on the second glyph's screen box and changes only its horizontal offset.
void CKerningDlg::OnPreviewEvent() {
    CRect area;
    preview.GetClientRect(&area);
    const CPoint at(preview.eventPoint.x, preview.eventPoint.y);
    // Points outside the preview are ignored unless a drag is going on.
    if (!area.PtInRect(at) && !dragging) return;
    // The second glyph's box on the screen.
    bool overSecond = false;
    if (second.subPaths.Filled() > 0) {
        floatBBox box = second.accBox;
        // Hit-testing uses the stored value, since the box is only tested when no drag is going
        // on.
        const floatTMatrix m = SecondMatrix(value);
        float x0 = box.left, y0 = box.bottom, x1 = box.right, y1 = box.top;
        m.Transform(x0, y0);
        m.Transform(x1, y1);
        overSecond = at.x >= std::fmin(x0, x1) && at.x <= std::fmax(x0, x1) &&
                     at.y >= std::fmin(y0, y1) && at.y <= std::fmax(y0, y1);
    }
    switch (preview.eventKind) {
    case CMouseEventButton::LeftDown:
        if (!overSecond) return;
        ::SetCursor(::LoadCursorA(nullptr, IDC_SIZEWE));
        dragging = TRUE;
        dragStart = at;
        dragFrom = dragValue = value;
        return;
    case CMouseEventButton::MouseMove: {
        if (!dragging) {
            ::SetCursor(::LoadCursorA(nullptr, overSecond ? IDC_CROSS : IDC_ARROW));
            return;
        }
        CClientDC dc(&preview);
        // Redraws the old position to erase it before the new one is drawn.
        DrawPicture(&dc, dragValue);
        // Both points are mapped back into em units at the drag's start offset, so the difference
        // is in ems. With 100 pixels per em, a 10-pixel move gives +0.1 em, which is +10 percent.
        const floatTMatrix back = SecondMatrix(dragFrom).Inv();
        float x0 = float(dragStart.x), y0 = float(dragStart.y);
        float x1 = float(at.x), y1 = float(at.y);
        back.Transform(x0, y0);
        back.Transform(x1, y1);
        dragValue = (x1 - x0) * 100 + dragFrom;
        DrawPicture(&dc, dragValue);
        showing = TRUE;
        // Set under showing, so the edit's change handler does not take the value before release.
        SetWindowFloat(GetDlgItem(IDC_KERN_VALUE), dragValue);
        showing = FALSE;
        return;
    }
    case CMouseEventButton::LeftUp:
        if (!dragging) return;
        ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
        dragging = FALSE;
        value = dragValue;
        SetWindowFloat(GetDlgItem(IDC_KERN_VALUE), value);
        // A dragged value counts as given, so OK stores it.
        valueEdited = TRUE;
        preview.Invalidate(TRUE);
        return;
    default:
        return;
    }
}
