/*
 * Converts the text of edit fields to numbers and lengths and back. Parse accepts one number read
 * by ParseProfileNumber, with blanks allowed around it. The Read and Show functions convert
 * lengths between millimetres and the given unit through CUnit, and DDX_Length and DDV_Length plug
 * this into the framework's dialog data exchange.
 */
#include "PlotFields.h"

#include <cmath>
#include <cstring>
#include <string>

#include <mfc/CDataExchange.h>
#include <mfc/CWinApp.h>
#include <mfc/CWnd.h>
#include <mfc/FrameworkStrings.h>
#include <settings/CUnit.h>
#include <settings/NumericText.h>

namespace {

bool Parse(const char* text, float& value) {
    while (*text == ' ' || *text == '\t')
        ++text;
    if (!*text) return false;
    std::size_t taken = 0;
    double v = ParseProfileNumber(text, &taken);
    // Nothing readable at the start, or anything after the number other than blanks, rejects the
    // whole text: "12 mm" fails.
    if (taken == 0) return false;
    for (const char* rest = text + taken; *rest; ++rest)
        if (*rest != ' ' && *rest != '\t') return false;
    // Infinite values, NaN, and magnitudes near or above the float range are refused, so the
    // conversion to float below stays finite.
    if (!std::isfinite(v) || std::fabs(v) > 3.0e38) return false;
    value = float(v);
    return true;
}

std::string Text(CWnd* field) {
    CString text;
    field->GetWindowText(text);
    return static_cast<const char*>(text);
}

std::string Format(double v) {
    // Thousandths of a millimetre at most, without noise digits.
    return FormatProfileDouble(std::round(v * 1e6) / 1e6);
}

} // namespace

bool ReadNumber(CWnd* field, float& value) {
    return field && Parse(Text(field).c_str(), value);
}

bool ReadLength(const CUnit& unit, CWnd* field, float& mm) {
    float v;
    if (!ReadNumber(field, v)) return false;
    mm = float(unit.ToMM(v));
    return true;
}

void ShowNumber(CWnd* field, float value) {
    if (field) field->SetWindowText(Format(value).c_str());
}

void ShowLength(const CUnit& unit, CWnd* field, float mm) {
    ShowNumber(field, float(unit.FromMM(mm)));
}

std::string LengthText(const CUnit& unit, float mm) {
    return Format(float(unit.FromMM(mm))) + " " + unit.GetName();
}

void DDX_Length(const CUnit& unit, CDataExchange* pDX, int id, float& mm) {
    HWND hwnd = pDX->PrepareEditCtrl(id);
    CWnd* field = CWnd::FromHandle(hwnd);
    if (!pDX->m_bSaveAndValidate) {
        ShowLength(unit, field, mm);
        return;
    }
    float v;
    // Fail ends the exchange by throwing, so a refused text leaves mm unchanged.
    if (!ReadLength(unit, field, v)) {
        AfxMessageBox(AFX_IDP_PARSE_REAL, MB_OK | MB_ICONEXCLAMATION);
        pDX->Fail();
    }
    mm = v;
}

void DDV_Length(const CUnit& unit, CDataExchange* pDX, float mm, float lo, float hi) {
    if (!pDX->m_bSaveAndValidate) return;
    // Compared in thousandths of a millimetre.
    if (std::round(mm * 1000) >= std::round(lo * 1000) &&
        std::round(mm * 1000) <= std::round(hi * 1000))
        return;
    // The limits are shown in the field's unit, not in millimetres.
    AfxFailMinMaxWithFormat(pDX, Format(unit.FromMM(lo)).c_str(), Format(unit.FromMM(hi)).c_str(),
                            AFX_IDP_PARSE_REAL_RANGE);
}
