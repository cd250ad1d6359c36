/*
 * Shows the five-page print sheet over one CPrintEngine and hands its results back. The first
 * RunPrintSheet copies the saved tiling choices into a local CTileLayout, runs the sheet, then
 * writes the possibly edited choices back into options. The second builds the pages and points the
 * engine at local outline and line paths and at the options' correction. It then attaches the
 * source, lays out once and caches a preview bitmap before the modal loop. Afterwards it frees the
 * bitmap, passes the placement to the source only if it changed, and clears the engine's pointers.
 */
#include "output/CPrintSheet.h"

#include <pathkit/Path.h>
#include <win32/user.h>

#include "output/CCutPage.h"
#include "output/CPrintEngine.h"
#include "output/CPrintLayoutPage.h"
#include "output/CPrintOptionsPage.h"
#include "output/CPrintPage.h"
#include "output/CTileLayout.h"
#include "output/CTilePage.h"
#include "output/OutputIds.h"
#include "output/PrintOptions.h"

IMPLEMENT_DYNAMIC(CPrintSheet, CPropertySheet)

CPrintSheet::CPrintSheet(LPCSTR caption, CWnd* parent) : CPropertySheet(caption, parent) {}

BOOL CPrintSheet::OnInitDialog() {
    BOOL result = CPropertySheet::OnInitDialog();
    // The pages carry their own actions; one Close ends the sheet.
    for (int id : {IDOK, ID_APPLY_NOW, IDHELP})
        if (CWnd* w = GetDlgItem(id)) w->ShowWindow(SW_HIDE);
    if (CWnd* close = GetDlgItem(IDCANCEL)) {
        CString text;
        if (!text.LoadString(IDS_OUT_CLOSE)) text = "Close";
        close->SetWindowText(text);
        close->ShowWindow(SW_SHOW);
    }
    return result;
}

BOOL CPrintSheet::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Enter sent with lParam 0 (not by a control) steps to the next page instead of closing the
    // sheet; with 5 pages, index 4 wraps to (4+1)%5 = 0.
    if (LOWORD(wParam) == IDOK && lParam == 0) {
        int count = GetPageCount();
        if (count > 0) SetActivePage((GetActiveIndex() + 1) % count);
        return TRUE;
    }
    return CPropertySheet::OnCommand(wParam, lParam);
}

void RunPrintSheet(CWnd* parent, PrintSource* source, PrintOptions& options, LPCSTR documentPath) {
    CTileLayout tiles;
    CPrintEngine engine(tiles);
    // A null path is stored as an empty string.
    engine.documentPath = documentPath != nullptr ? documentPath : "";
    TilingChoices& chosen = options.tiling;
    tiles.mode = chosen.mode;
    tiles.tileWidth = chosen.tileWidth;
    tiles.tileHeight = chosen.tileHeight;
    tiles.overlapX = chosen.overlapX;
    tiles.overlapY = chosen.overlapY;
    RunPrintSheet(parent, source, engine, options);
    chosen = TilingChoices{.mode = tiles.mode,
                           .tileWidth = tiles.tileWidth,
                           .tileHeight = tiles.tileHeight,
                           .overlapX = tiles.overlapX,
                           .overlapY = tiles.overlapY};
}

void RunPrintSheet(CWnd* parent, PrintSource* source, CPrintEngine& engine, PrintOptions& options) {
    CString title;
    if (!title.LoadString(IDS_OUT_PRINT_TITLE)) title = "Print";
    CPrintSheet sheet(title, parent);
    sheet.engine = &engine;
    CPrintLayoutPage layoutPage(engine);
    CTilePage tilePage(engine);
    CPrintOptionsPage optionsPage(engine, options);
    CPrintPage printPage(engine);
    CCutPage cutPage(engine);
    sheet.AddPage(&layoutPage);
    sheet.AddPage(&tilePage);
    sheet.AddPage(&optionsPage);
    sheet.AddPage(&printPage);
    sheet.AddPage(&cutPage);
    Path outlines(0);
    Path lines(0);
    engine.outlinePaths = &outlines;
    engine.linePaths = &lines;
    engine.correction = &options.correction;
    engine.UseMarkPens(options);
    if (source) source->GetCutContours(outlines, lines);
    engine.Attach(source);
    engine.UpdateLayout(1);
    // The placement before the sheet runs; it is compared with the values after DoModal to decide
    // whether the source is told.
    float x = engine.xPosition, y = engine.yPosition, scale = engine.scale, gap = engine.gap;
    int copies = engine.copies, mirror = engine.mirror, rotation = engine.rotation;
    // The design at preview resolution, drawn once for the pages' previews.
    engine.BuildPreviewBitmap(600, 600);
    sheet.DoModal();
    engine.ReleasePreviewBitmap();
    // Only a changed layout is stored: an unchanged one leaves the document unmodified.
    if (source && (x != engine.xPosition || y != engine.yPosition || scale != engine.scale ||
                   gap != engine.gap || copies != engine.copies || mirror != engine.mirror ||
                   rotation != engine.rotation))
        source->SetPrintSettings(engine.xPosition, engine.yPosition, engine.scale, engine.gap,
                                 engine.copies, engine.mirror, engine.rotation);
    // The engine belongs to the caller, while outlines and lines are locals of this call; clearing
    // these pointers keeps the engine from holding them after return.
    engine.outlinePaths = nullptr;
    engine.linePaths = nullptr;
    engine.correction = nullptr;
    engine.source = nullptr;
}
