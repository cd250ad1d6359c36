#pragma once
// The output sheet: the pages carry their own actions, so its buttons are hidden, and Enter
// moves on to the next page (after the last, the first).
#include <mfc/CPropertySheet.h>
#include <win32/base.h>

class CPrintEngine;
class PrintSource;
struct PrintOptions;

class CPrintSheet : public CPropertySheet {
    DECLARE_DYNAMIC(CPrintSheet)
public:
    explicit CPrintSheet(LPCSTR caption, CWnd* parent = nullptr);
    BOOL OnInitDialog() override;

    // The engine of the run that shows the sheet; its pages edit its layout.
    CPrintEngine* Engine() const { return engine; }
    CPrintEngine* engine = nullptr;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

// The view's output command: the sheet over the source (its cut contours, its stored layout),
// the layout stored back when it changed, whatever closed the sheet; the print options are the
// program's settings, changed in place. Each run has an engine and a tile layout of its own,
// which start from the tile choices of the options and hand them back; documentPath names the
// cut job ("" untitled).
void RunPrintSheet(CWnd* parent, PrintSource* source, PrintOptions& options,
                   LPCSTR documentPath = "");
// The same on an engine the caller made.
void RunPrintSheet(CWnd* parent, PrintSource* source, CPrintEngine& engine, PrintOptions& options);
