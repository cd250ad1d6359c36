/*
 * Backs the dimension line's page of the object properties. Attach copies a line's values into the
 * page's fields, OnInitDialog fills the font, precision, text-position, alignment and unit lists,
 * and DoDataExchange moves values between controls and fields. OnApply first builds the values on
 * a duplicate of the line and refuses them with a beep when the outline is not finite; otherwise
 * it writes them into the line between the two lineChanged calls and rebuilds it. Make Default
 * copies the label's values into the settings record held in defaults. The lists select the line's
 * font and unit only when Attach ran before the dialog was created.
 */
#include "dimension/CDimLinePage.h"

#include <memory>

#include <mfc/CDataExchange.h>
#include <model/FiniteGeometry.h>
#include <settings/CUnit.h>
#include <support/MeasureFields.h>
#include <text/FontCombo.h>
#include <win32/user.h>

#include "dimension/CDimensionalLine.h"
#include "dimension/DimLineSettings.h"
#include "dimension/DimensionIds.h"

IMPLEMENT_DYNAMIC(CDimLinePage, CPropertyPage)

BEGIN_MESSAGE_MAP(CDimLinePage, CPropertyPage)
ON_CONTROL(CBN_SELENDOK, IDC_DL_FONT, OnFontChosen)
ON_CONTROL(BN_CLICKED, IDC_DL_MAKE_DEFAULT, OnMakeDefault)
END_MESSAGE_MAP()

namespace {

// The units the list offers: the table's, or the built-in ones without a table.
int UnitCount() {
    // A table count of zero or less falls back to the built-in units, indices 0 to CUnit::PIXELS.
    const int table = GetUnitTableCount();
    return table > 0 ? table : CUnit::PIXELS + 1;
}

// A list position is the value DDX_CBIndex exchanges as precision, so "#.##" at position 3 is
// stored as precision 3.
const char* const PrecisionEntries[] = {"------------", "#",      "#.#",    "#.##",
                                        "#.###",        "#.####", "#.#####"};

} // namespace

CDimLinePage::CDimLinePage() : CPropertyPage(IDD_DIMLINE_PAGE) {}

void CDimLinePage::Attach(CDimensionalLine* l) {
    line = l;
    // A null line only detaches; the fields keep their earlier values.
    if (l == nullptr) return;
    firstX = l->m_first.x;
    firstY = l->m_first.y;
    secondX = l->m_second.x;
    secondY = l->m_second.y;
    offset = l->m_offset;
    letterSize = l->m_letterSize;
    prefix = l->m_prefix;
    suffix = l->m_suffix;
    fontName = l->m_fontName;
    arrowSize = l->m_arrowSize;
    precision = l->m_precision;
    textPos = l->m_textPos;
    align = l->m_align;
    kind = l->m_kind;
    // Any non-zero arrow type checks the second radio button, so a line of type 2 shows as 1 and
    // Apply writes 1 back.
    arrowType = l->m_arrowType == 0 ? 0 : 1;
    unitName = AppUnit.GetNameByFactor(l->m_unitPerMM);
}

BOOL CDimLinePage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    fontList.SubclassDlgItem(IDC_DL_FONT, this);
    FillFontCombo(&fontList, fonts);
    // A font missing from the list shows the first entry, but fontName keeps the line's font until
    // another is chosen.
    if (fontList.SelectString(-1, fontName) < 0) fontList.SetCurSel(0);
    const auto add = [&](UINT id, LPCSTR text) {
        ::SendDlgItemMessage(m_hWnd, int(id), CB_ADDSTRING, 0, LPARAM(text));
    };
    for (LPCSTR entry : PrecisionEntries)
        add(IDC_DL_PRECISION, entry);
    // The list order sets the stored value: 0 below, 1 on, 2 above.
    for (UINT s : {IDS_DIMLINE_TEXT_BELOW, IDS_DIMLINE_TEXT_ON, IDS_DIMLINE_TEXT_ABOVE}) {
        CString text;
        text.LoadString(s);
        add(IDC_DL_TEXT_POS, text);
    }
    for (UINT s : {IDS_DIMLINE_ALIGN_FIRST, IDS_DIMLINE_ALIGN_CENTRE, IDS_DIMLINE_ALIGN_SECOND}) {
        CString text;
        text.LoadString(s);
        add(IDC_DL_ALIGN, text);
    }
    // The first unit whose name equals unitName is selected; an empty name leaves -1, no
    // selection, and Apply then writes a factor of 1.
    unit = -1;
    for (int i = 0; i < UnitCount(); ++i) {
        add(IDC_DL_UNIT, AppUnit.GetName(i));
        if (unit < 0 && !unitName.IsEmpty() && unitName == AppUnit.GetName(i)) unit = i;
    }
    // Runs after every list is filled, since the index exchanges select entries in those lists.
    UpdateData(FALSE);
    return TRUE;
}

void CDimLinePage::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Measure(pDX, IDC_DL_LETTER_SIZE, letterSize);
    DDX_Measure(pDX, IDC_DL_ARROW_SIZE, arrowSize);
    DDX_Measure(pDX, IDC_DL_FIRST_X, firstX);
    DDX_Measure(pDX, IDC_DL_FIRST_Y, firstY);
    DDX_Measure(pDX, IDC_DL_SECOND_X, secondX);
    DDX_Measure(pDX, IDC_DL_SECOND_Y, secondY);
    DDX_Measure(pDX, IDC_DL_OFFSET, offset);
    DDX_Text(pDX, IDC_DL_PREFIX, prefix);
    DDX_Text(pDX, IDC_DL_SUFFIX, suffix);
    DDX_Radio(pDX, IDC_DL_KIND, kind);
    DDX_Radio(pDX, IDC_DL_ARROW, arrowType);
    DDX_CBIndex(pDX, IDC_DL_PRECISION, precision);
    DDX_CBIndex(pDX, IDC_DL_TEXT_POS, textPos);
    DDX_CBIndex(pDX, IDC_DL_ALIGN, align);
    DDX_CBIndex(pDX, IDC_DL_UNIT, unit);
}

float CDimLinePage::SelectedUnitPerMM() const {
    return unit >= 0 ? float(AppUnit.ToMM(1.0f, unit)) : 1.0f;
}

void CDimLinePage::OnFontChosen() {
    const int i = fontList.GetCurSel();
    // With nothing selected GetCurSel gives -1 and fontName is left as it was.
    if (i >= 0) fontList.GetLBText(i, fontName);
}

void CDimLinePage::PutInto(CDimensionalLine& l) const {
    l.m_first = {firstX, firstY};
    l.m_second = {secondX, secondY};
    l.m_offset = offset;
    l.m_letterSize = letterSize;
    l.m_prefix = prefix;
    l.m_suffix = suffix;
    l.m_fontName = fontName;
    l.m_arrowSize = arrowSize;
    // A -1, from an empty list or no checked radio button, keeps the line's own value.
    if (precision >= 0) l.m_precision = BYTE(precision);
    if (textPos >= 0) l.m_textPos = BYTE(textPos);
    if (align >= 0) l.m_align = BYTE(align);
    if (kind >= 0) l.m_kind = BYTE(kind);
    if (arrowType >= 0) l.m_arrowType = BYTE(arrowType);
    l.m_unitPerMM = SelectedUnitPerMM();
}

bool CDimLinePage::BuildsFiniteOutline() const {
    // Tried on a copy: the line keeps its values and outline.
    std::unique_ptr<CSignObj> trial(line->Duplicate());
    // The duplicate freed at return is assumed to be a dimension line, as Duplicate is called on
    // one.
    auto& l = static_cast<CDimensionalLine&>(*trial);
    PutInto(l);
    l.BuildGeometry(TRUE);
    return IsFinitePath(l.m_path);
}

BOOL CDimLinePage::OnApply() {
    if (line == nullptr) return CPropertyPage::OnApply();
    // Values that would build the outline past the float range are not taken: a design holds
    // finite coordinates only. Said with a beep; the page stays open.
    if (!BuildsFiniteOutline()) {
        MessageBeep(0);
        return FALSE;
    }
    // The first call sees the old values, so the caller can redraw the old area; the second sees
    // the rebuilt line.
    if (lineChanged) lineChanged(line, true);
    PutInto(*line);
    line->BuildGeometry(TRUE);
    // The box is taken after the rebuild so it follows the new outline.
    line->RefreshBBox();
    if (lineChanged) lineChanged(line, false);
    return CPropertyPage::OnApply();
}

void CDimLinePage::OnMakeDefault() {
    // The controls' values are read first; if that validation fails nothing is written. The
    // finite-outline check of Apply is not made here.
    if (defaults == nullptr || !UpdateData(TRUE)) return;
    DimLineSettings& s = *defaults;
    s.ArrowSize = arrowSize;
    if (arrowType >= 0) s.ArrowType = BYTE(arrowType);
    s.LetterSize = letterSize;
    s.FontName = fontName;
    s.Prefix = prefix;
    s.Suffix = suffix;
    s.UnitPerMM = SelectedUnitPerMM();
    if (precision >= 0) s.Precision = BYTE(precision);
    if (textPos >= 0) s.TextPos = BYTE(textPos);
    if (align >= 0) s.Align = BYTE(align);
}
