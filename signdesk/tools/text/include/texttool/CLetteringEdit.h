#pragma once
// A field that holds lettering (a text frame's text): the letters of the ANSI code page, as
// lettering does. A letter the code page lacks, typed or pasted from another program, is left
// out, never put in as '?', and the program's status bar names it and the locale whose code
// page holds it.

#include <string>

#include <mfc/CControls.h>

class CLetteringEdit : public CEdit {
public:
    // The letters left out since the last paste, each once.
    std::u32string leftOut;

protected:
    LRESULT OnUniChar(WPARAM wParam, LPARAM lParam);
    LRESULT OnPaste(WPARAM wParam, LPARAM lParam);
    void TellLeftOut();
    DECLARE_MESSAGE_MAP()
};
