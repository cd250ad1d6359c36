/*
 * Edits a font's table of custom baseline shifts. The table holds one record per character code
 * and direction (horizontal or vertical), stored as a fraction such as 0.125 and shown as the
 * percentage 12.5. Choosing a font loads it and lists its records, and Refresh reads the typed
 * character and the vertical box, loads the glyph, selects the matching record and shows its
 * shift. The preview paints the glyph with a line at the shift, which can be dragged. Store,
 * delete and take-over change the font's table, and OK writes it only when tableChanged is set,
 * while showing marks the dialog's own writes to the shift field so that only the user's edits set
 * shiftEdited.
 */
#include "texttool/CBaselineShiftDlg.h"

#include <algorithm>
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

BEGIN_MESSAGE_MAP(CBaselineShiftDlg, CDialog)
ON_CONTROL(CBN_SELENDOK, IDC_SHIFT_FONT, OnFontChosen)
ON_CONTROL(EN_KILLFOCUS, IDC_SHIFT_CHAR, OnCharacterDone)
ON_CONTROL(BN_CLICKED, IDC_SHIFT_VERTICAL, OnCharacterDone)
ON_CONTROL(EN_CHANGE, IDC_SHIFT_VALUE, OnShiftEdited)
ON_CONTROL(LBN_SELCHANGE, IDC_SHIFT_LIST, OnListChosen)
ON_CONTROL(BN_CLICKED, IDC_SHIFT_STORE, OnStore)
ON_CONTROL(BN_CLICKED, IDC_SHIFT_DELETE, OnDeleteRecord)
ON_CONTROL(BN_CLICKED, IDC_SHIFT_CLEAR, OnClear)
ON_CONTROL(BN_CLICKED, IDC_SHIFT_SHOW, OnShowStored)
ON_CONTROL(BN_CLICKED, IDC_SHIFT_TAKE_OVER, OnTakeOver)
ON_CONTROL(BN_CLICKED, IDC_SHIFT_PREVIEW, OnPreviewEvent)
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CBaselineShiftDlg::CBaselineShiftDlg() : CDialog(IDD_BASELINE_SHIFT) {}

CBaselineShiftDlg::~CBaselineShiftDlg() = default;

std::uint16_t CBaselineShiftDlg::CurrentCode() const {
    int pos = 0;
    return GetNextCharCode(character, pos);
}

BOOL CBaselineShiftDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    fontList.SubclassDlgItem(IDC_SHIFT_FONT, this);
    preview.SubclassDlgItem(IDC_SHIFT_PREVIEW, this);
    FillFontCombo(&fontList, folders.registry);
    // A remembered name missing from the list falls back to the first entry, and fontName follows
    // it so that LoadFont opens the font shown.
    if (fontList.SelectString(-1, fontName) < 0 && fontList.GetCount() > 0) {
        fontList.SetCurSel(0);
        fontList.GetLBText(0, fontName);
    }
    ::CheckRadioButton(m_hWnd, IDC_SHIFT_REFERENCE, IDC_SHIFT_REFERENCE + 2,
                       IDC_SHIFT_REFERENCE + std::clamp(reference, 0, 2));
    LoadFont();
    return TRUE;
}

void CBaselineShiftDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_SHIFT_CHAR, character);
    DDX_Float(pDX, IDC_SHIFT_VALUE, shift);
    // The shift is a percentage; UpdateData(TRUE) fails outside -100..100, which stops both Store
    // and OnOK.
    DDV_Float(pDX, shift, -100, 100);
    DDX_Check(pDX, IDC_SHIFT_VERTICAL, vertical);
    DDX_Radio(pDX, IDC_SHIFT_REFERENCE, reference);
}

void CBaselineShiftDlg::LoadFont() {
    // No name gives no font: the list and the preview stay empty, and the handlers that touch the
    // table return early.
    font.reset(fontName.IsEmpty() ? nullptr : CreateFontByName(fontName, folders));
    FillList();
    Refresh();
}

void CBaselineShiftDlg::FillList() {
    ::SendDlgItemMessage(m_hWnd, IDC_SHIFT_LIST, LB_RESETCONTENT, 0, 0);
    if (!font) return;
    for (const CustomBLShift& s : font->baselineShifts) {
        CString code;
        // A code above 0xFF is written as its lead byte, then its trail byte. For example, code
        // 0x41 with shift 0.125 and direction 0 gives " - A --> 12.5%", and a nonzero direction
        // starts the entry with " | ".
        if (s.code > 0xFF) code += char(s.code >> 8);
        code += char(s.code & 0xFF);
        char entry[128];
        std::snprintf(entry, sizeof entry, "%s --> %g%%", LPCSTR(code), double(s.shift) * 100);
        const CString text = CString(s.direction ? " | " : " - ") + entry;
        ::SendDlgItemMessage(m_hWnd, IDC_SHIFT_LIST, LB_ADDSTRING, 0, LPARAM(LPCSTR(text)));
    }
}

void CBaselineShiftDlg::Refresh() {
    showing = TRUE;
    CString typed;
    GetDlgItemText(IDC_SHIFT_CHAR, typed);
    int pos = 0;
    const std::uint16_t code = GetNextCharCode(typed, pos);
    // Only the first character's code counts: typing "AB" leaves "A" in character, and that is
    // what CurrentCode reads later.
    character = typed.Left(pos);
    vertical = ::IsDlgButtonChecked(m_hWnd, IDC_SHIFT_VERTICAL) == BST_CHECKED;
    glyph = Path();
    // The glyph stays empty when there is no font, no code or no outline, and the preview then
    // falls back to a default box.
    if (font && code != 0 && font->GetCharPath(code, glyph)) {
        glyph.Prepare();
        glyph.Transform(font->glyphMatrix);
        glyph.Prepare();
    }
    int selected = -1;
    float stored = 0;
    if (font && code != 0) {
        int i = 0;
        for (const CustomBLShift& s : font->baselineShifts) {
            // A record matches on both the code and the direction, so one character can hold a
            // horizontal and a vertical shift at once.
            if (s.code == code && (s.direction != 0) == (vertical != 0)) {
                selected = i;
                stored = s.shift;
                break;
            }
            ++i;
        }
    }
    ::SendDlgItemMessage(m_hWnd, IDC_SHIFT_LIST, LB_SETCURSEL, WPARAM(selected), 0);
    // The stored fraction becomes a percentage rounded to one decimal: 0.1234 gives floor(123.4 +
    // 0.5) * 0.1 = 12.3. No record shows 0.
    shift = std::floor(stored * 1000.0f + 0.5f) * 0.1f;
    SetWindowFloat(GetDlgItem(IDC_SHIFT_VALUE), shift);
    // The field now shows the stored value rather than the user's, so shiftEdited is cleared.
    shiftEdited = FALSE;
    showing = FALSE;
    if (CWnd* preview = GetDlgItem(IDC_SHIFT_PREVIEW)) preview->Invalidate(TRUE);
}

void CBaselineShiftDlg::OnFontChosen() {
    const int sel = fontList.GetCurSel();
    if (sel < 0) return;
    fontList.GetLBText(sel, fontName);
    LoadFont();
}

void CBaselineShiftDlg::OnCharacterDone() {
    Refresh();
}

void CBaselineShiftDlg::OnShiftEdited() {
    // EN_CHANGE also fires for the dialog's own writes to the field; showing keeps those from
    // counting as the user's edit.
    if (!showing) shiftEdited = TRUE;
    if (CWnd* preview = GetDlgItem(IDC_SHIFT_PREVIEW)) preview->Invalidate(TRUE);
}

void CBaselineShiftDlg::OnListChosen() {
    if (!font) return;
    const int sel = int(::SendDlgItemMessage(m_hWnd, IDC_SHIFT_LIST, LB_GETCURSEL, 0, 0));
    // FillList adds the records in table order, so the list index is the record's index.
    if (sel < 0 || sel >= int(font->baselineShifts.Filled())) return;
    const CustomBLShift& s = font->baselineShifts[std::uint16_t(sel)];
    CString code;
    if (s.code > 0xFF) code += char(s.code >> 8);
    code += char(s.code & 0xFF);
    SetDlgItemText(IDC_SHIFT_CHAR, code);
    ::CheckDlgButton(m_hWnd, IDC_SHIFT_VERTICAL, s.direction ? BST_CHECKED : BST_UNCHECKED);
    Refresh();
}

BOOL CBaselineShiftDlg::Store() {
    if (!font || !UpdateData(TRUE)) return FALSE;
    const std::uint16_t code = CurrentCode();
    // An empty character stores nothing but is not a failure, so OnOK can still close.
    if (code == 0) return TRUE;
    // The percentage is stored as a fraction (12.5 becomes 0.125), with direction 1 for vertical
    // and 0 for horizontal.
    font->SetBaselineShift(code, std::uint8_t(vertical ? 1 : 0), shift * 0.01f);
    tableChanged = TRUE;
    FillList();
    Refresh();
    return TRUE;
}

void CBaselineShiftDlg::OnStore() {
    Store();
}

void CBaselineShiftDlg::OnDeleteRecord() {
    if (!font) return;
    // code and vertical are the values the last Refresh took from the fields, and only the first
    // matching record is removed.
    const std::uint16_t code = CurrentCode();
    int i = 0;
    for (const CustomBLShift& s : font->baselineShifts) {
        if (s.code == code && (s.direction != 0) == (vertical != 0)) {
            font->RemoveBaselineShifts(std::uint16_t(i), 1);
            tableChanged = TRUE;
            break;
        }
        ++i;
    }
    FillList();
    SetDlgItemText(IDC_SHIFT_CHAR, "");
    Refresh();
}

void CBaselineShiftDlg::OnClear() {
    FillList();
    SetDlgItemText(IDC_SHIFT_CHAR, "");
    Refresh();
}

void CBaselineShiftDlg::OnShowStored() {
    // Shows the stored shift unrounded, or 0 when there is none, and leaves the list's selection
    // as it is.
    const CustomBLShift* s =
        font ? font->FindBaselineShift(CurrentCode(), std::uint8_t(vertical ? 1 : 0)) : nullptr;
    showing = TRUE;
    shift = s != nullptr ? s->shift * 100 : 0.0f;
    SetWindowFloat(GetDlgItem(IDC_SHIFT_VALUE), shift);
    shiftEdited = FALSE;
    showing = FALSE;
}

void CBaselineShiftDlg::OnOK() {
    // A shift is stored only when the user gave one; an untouched field adds no record that
    // would override the font.
    if (shiftEdited && !Store()) return;
    // Without an edited shift this is the only validation, so a shift outside -100..100 keeps the
    // dialog open.
    if (!UpdateData(TRUE)) return;
    // Records changed by Store, delete or take-over reach the file here; take-over has also
    // written them at once.
    if (tableChanged && font) font->WriteBaselineShiftFile();
    EndDialog(IDOK);
}

void CBaselineShiftDlg::OnTakeOver() {
    if (!font) return;
    CTableFileDlg dlg(this);
    dlg.folder = folders.kerningFolder;
    dlg.extension = "wbs";
    if (dlg.DoModal() != IDOK || dlg.chosen.IsEmpty()) return;
    // A table that cannot be read leaves this font's own as it is.
    CFile probe;
    if (!probe.Open(folders.kerningFolder + "\\" + dlg.chosen + ".wbs", CFile::modeRead)) return;
    probe.Close();
    // The other table read through a font of that name, written as this font's own.
    GeneralFont other;
    other.fontName = dlg.chosen;
    other.kerningFolder = folders.kerningFolder;
    other.ReadBaselineShiftFile();
    // This font's records are replaced wholly by the other table's, written, and read back.
    // LoadFont then reopens the font by name, so the list and preview show what the file now
    // holds.
    font->baselineShifts.Reset();
    for (const CustomBLShift& s : other.baselineShifts)
        font->SetBaselineShift(s.code, s.direction, s.shift);
    font->WriteBaselineShiftFile();
    font->ReadBaselineShiftFile();
    tableChanged = TRUE;
    LoadFont();
}

// ---- the preview

floatTMatrix CBaselineShiftDlg::PreviewMatrix() const {
    CRect area(0, 0, 0, 0);
    if (preview.m_hWnd != nullptr) preview.GetClientRect(&area);
    // Without a glyph, a default box of 0..0.6 by 0..1 sets the shown area and the line's length.
    const floatBBox box = glyph.subPaths.Filled() > 0 ? glyph.accBox : floatBBox{0, 0, 0.6f, 1};
    // A margin around the glyph keeps a line shifted below the baseline or beside the glyph inside
    // the preview.
    const floatBBox shown{-0.25f, -0.4f, box.right + 0.4f, 1.25f};
    const floatBBox client{float(area.left), float(area.top), float(area.right),
                           float(area.bottom)};
    floatTMatrix m;
    // TransferBBox fits the shown area into the client rectangle. The flip that follows maps y to
    // top + bottom - y, so 50 becomes 150 in a client 0..200 high.
    TransferBBox(shown, client, m, 0, 1, 0, 0, 1);
    // Upright: y grows upwards in the glyph, downwards on the screen.
    m *= floatTMatrix(1, 0, 0, -1, 0, float(area.top + area.bottom));
    return m;
}

void CBaselineShiftDlg::LineEnds(float shiftValue, POINT& a, POINT& b) const {
    const floatBBox box = glyph.subPaths.Filled() > 0 ? glyph.accBox : floatBBox{0, 0, 0.6f, 1};
    const float s = shiftValue * 0.01f;
    float x1, y1, x2, y2;
    // Vertical: an upright line at the reference edge (0 left, 2 right, otherwise the middle),
    // moved toward smaller x by the shift. Horizontal: a line across the glyph at y = -shift, so a
    // shift of 10 puts it 0.1 glyph units below the baseline.
    if (vertical) {
        const float x = reference == 0   ? box.left
                        : reference == 2 ? box.right
                                         : (box.left + box.right) / 2;
        x1 = x2 = x - s;
        y1 = -0.25f;
        y2 = 1.25f;
    } else {
        x1 = -0.4f;
        x2 = box.right + 0.4f;
        y1 = y2 = -s;
    }
    const floatTMatrix m = PreviewMatrix();
    m.Transform(x1, y1);
    m.Transform(x2, y2);
    a = POINT{LONG(std::lround(x1)), LONG(std::lround(y1))};
    b = POINT{LONG(std::lround(x2)), LONG(std::lround(y2))};
}

void CBaselineShiftDlg::DrawLine(CDC* dc, float shiftValue) const {
    POINT a, b;
    LineEnds(shiftValue, a, b);
    CPen blue(PS_SOLID, 1, RGB(0, 0, 255));
    CGdiSelection penSelection(dc, &blue);
    // NOTXOR drawing the same line twice leaves the pixels as they were, which is how a drag
    // erases the old line.
    const int rop = dc->SetROP2(R2_NOTXORPEN);
    dc->MoveTo(int(a.x), int(a.y));
    dc->LineTo(int(b.x), int(b.y));
    dc->SetROP2(rop);
}

float CBaselineShiftDlg::ShiftAt(POINT at) const {
    float x = float(at.x), y = float(at.y);
    // The inverse of LineEnds: the pixel is taken back into glyph units, then measured from the
    // reference edge (vertical) or the baseline (horizontal) in percent.
    PreviewMatrix().Inv().Transform(x, y);
    float value;
    if (vertical) {
        const floatBBox box = glyph.subPaths.Filled() > 0 ? glyph.accBox : floatBBox{0, 0, 0.6f, 1};
        const float ref = reference == 0   ? box.left
                          : reference == 2 ? box.right
                                           : (box.left + box.right) / 2;
        value = (ref - x) * 100;
    } else {
        value = -y * 100;
    }
    // The value is rounded to one decimal and clamped to the field's range. For example, y =
    // -0.1234 gives 12.34, then floor(123.4 + 0.5) * 0.1 = 12.3.
    value = std::floor(value * 10 + 0.5f) * 0.1f;
    return std::clamp(value, -100.0f, 100.0f);
}

void CBaselineShiftDlg::OnPreviewEvent() {
    const POINT at = preview.eventPoint;
    float current = 0;
    // An unreadable shift field is taken as 0.
    if (!GetWindowFloat(GetDlgItem(IDC_SHIFT_VALUE), current)) current = 0;
    POINT a, b;
    LineEnds(dragging ? dragValue : current, a, b);
    // Near means within 4 pixels across the line, and along its length extended by 4 pixels at
    // each end.
    const bool nearLine = vertical ? std::abs(at.x - a.x) <= 4 && at.y >= std::min(a.y, b.y) - 4 &&
                                         at.y <= std::max(a.y, b.y) + 4
                                   : std::abs(at.y - a.y) <= 4 && at.x >= std::min(a.x, b.x) - 4 &&
                                         at.x <= std::max(a.x, b.x) + 4;
    const LPCSTR across = vertical ? IDC_SIZEWE : IDC_SIZENS;
    switch (preview.eventKind) {
    case CMouseEventButton::LeftDown:
        if (!nearLine) return;
        ::SetCursor(::LoadCursorA(nullptr, IDC_CROSS));
        dragging = TRUE;
        // The drag starts from the field's value, and the line moves by XOR drawing until the
        // button is released.
        dragValue = current;
        return;
    case CMouseEventButton::MouseMove: {
        if (!dragging) {
            ::SetCursor(::LoadCursorA(nullptr, nearLine ? across : IDC_ARROW));
            return;
        }
        ::SetCursor(::LoadCursorA(nullptr, IDC_CROSS));
        const float next = ShiftAt(at);
        // A value the rounding leaves unchanged skips both the redraw and the write to the field.
        if (next == dragValue) return;
        CClientDC dc(&preview);
        // Erases the line at the old value by drawing over it, then draws it at the new value.
        DrawLine(&dc, dragValue);
        dragValue = next;
        DrawLine(&dc, dragValue);
        // The field follows the drag as the dialog's own write, so shiftEdited is set only on
        // release.
        showing = TRUE;
        SetWindowFloat(GetDlgItem(IDC_SHIFT_VALUE), dragValue);
        showing = FALSE;
        return;
    }
    case CMouseEventButton::LeftUp:
        if (!dragging) return;
        ::SetCursor(::LoadCursorA(nullptr, across));
        dragging = FALSE;
        shift = dragValue;
        SetWindowFloat(GetDlgItem(IDC_SHIFT_VALUE), shift);
        // On release, the dragged value becomes the shift and counts as the user's edit, so OK
        // stores it.
        shiftEdited = TRUE;
        preview.Invalidate(TRUE);
        return;
    default:
        return;
    }
}

void CBaselineShiftDlg::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT item) {
    if (nIDCtl != IDC_SHIFT_PREVIEW || item == nullptr) return;
    CDC* dc = CDC::FromHandle(item->hDC);
    const CRect area(item->rcItem);
    dc->FillSolidRect(&area, RGB(255, 255, 255));
    const floatTMatrix m = PreviewMatrix();
    CBrush black(RGB(0, 0, 0));
    CGdiSelection brushSelection(dc, &black);
    if (glyph.subPaths.Filled() > 0) Paint(dc, m, glyph, PP_FILL);
    brushSelection.Restore();
    float value = 0;
    // During a drag the line is drawn at dragValue, so a repaint leaves the line exactly where the
    // next XOR step expects to erase it.
    if (dragging)
        value = dragValue;
    else if (!GetWindowFloat(GetDlgItem(IDC_SHIFT_VALUE), value))
        value = 0;
    DrawLine(dc, value);
}
