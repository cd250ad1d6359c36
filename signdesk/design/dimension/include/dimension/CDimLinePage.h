#pragma once
// The dimension line's page of the object properties (362): points, offset, sizes, texts,
// kind, arrow type, precision, text position, alignment, font and unit. Apply writes every
// value into the line and rebuilds it; Make Default makes the label's values the settings of
// new lines. Values that would build the line past the float range are refused with a beep
// (sizes alone cannot: the lettering leaves out what would pass it).

#include <functional>

#include <mfc/CControls.h>
#include <mfc/CPropertySheet.h>
#include <mfc/CString.h>

class CDimensionalLine;
struct DimLineSettings;
class FontRegistry;

class CDimLinePage : public CPropertyPage {
    DECLARE_DYNAMIC(CDimLinePage)
public:
    CDimLinePage();

    // Takes the line's values; Apply writes them back into it.
    void Attach(CDimensionalLine* line);

    float letterSize = 5.0f, arrowSize = 3.0f;
    CString prefix, suffix, fontName, unitName;
    float firstX = 0, firstY = 0, secondX = 0, secondY = 0, offset = 0;
    int precision = 1, textPos = -1, align = -1, kind = -1, arrowType = -1;
    // The unit list's selection; -1 none.
    int unit = -1;

    // Where Make Default writes: the program's settings, given by whoever shows the sheet;
    // without them the button does nothing.
    DimLineSettings* defaults = nullptr;
    // The installed fonts the font list offers, given with the defaults; without them the
    // installed faces alone.
    FontRegistry* fonts = nullptr;

    // Told before and after Apply changed a line (redraw of its old and new area, the design's
    // bounds), given by whoever shows the sheet.
    using LineChanged = std::function<void(CDimensionalLine*, bool before)>;
    LineChanged lineChanged;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnApply() override;
    void OnFontChosen();
    void OnMakeDefault();
    DECLARE_MESSAGE_MAP()

private:
    // Millimetres per unit of the unit list's selection (1 without one).
    float SelectedUnitPerMM() const;
    // The page's values into the line (not built).
    void PutInto(CDimensionalLine& l) const;
    // Whether the line with the page's values builds an outline of finite numbers; the line
    // itself is not touched.
    bool BuildsFiniteOutline() const;
    CComboBox fontList;
    CDimensionalLine* line = nullptr;
};
