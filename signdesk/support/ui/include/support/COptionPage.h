#pragma once
// A page of the program's options sheets. What the user changes on it (typing into a field,
// choosing from a list, a check box or radio button clicked) marks the page modified, which
// brings the sheet's Apply to life; the page loading its own controls is no change. When the
// sheet applies the page (OK or Apply), onApply takes the page's values into use.

#include <functional>

#include <mfc/CPropertySheet.h>

class COptionPage : public CPropertyPage {
    DECLARE_DYNAMIC(COptionPage)
public:
    explicit COptionPage(UINT nIDTemplate);

    // Runs on OK and on Apply, after the page's controls were read into its values.
    std::function<void()> onApply;

    BOOL OnSetActive() override;
    BOOL OnApply() override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    BOOL shown = FALSE;   // set once the sheet showed the page
    BOOL loading = FALSE; // the controls are being filled from the values
};
