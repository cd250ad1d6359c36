#pragma once
// The point dialog of the curves dialog (template 389): one point's input and output in the
// curves dialog's unit (0..255 or 0..100).

#include <mfc/CDialog.h>

#include "support/CurveDlgIds.h"

class CCurvePointDlg : public CDialog {
public:
    enum { IDD = IDD_CURVE_POINT };
    explicit CCurvePointDlg(CWnd* pParent = nullptr);

    float input = 0;
    float output = 0;
    // The largest value accepted: the unit's.
    float scale = 255.0f;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
