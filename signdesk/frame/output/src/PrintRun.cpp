/*
 * Prints a CPrintEngine's pages on a printer device context and tells the user when it cannot.
 * RunPrintAction shows the print dialog, gets the printer's DC, wraps it in a CDC marked as
 * printing and passes it to PrintPages, then deletes the DC. PrintPages first asks the engine
 * whether the output is acceptable. It brackets the job with the engine source's BeginPrinting and
 * EndPrinting, and issues StartDoc, then StartPage, DrawDocument and EndPage for each page, then
 * EndDoc. Any failure aborts the document and shows a message naming the printer and the page.
 */
#include "output/PrintRun.h"

#include <mfc/CDC.h>
#include <mfc/CPrintDialog.h>
#include <mfc/CWaitCursor.h>
#include <mfc/CWinApp.h>
#include <mfc/FrameworkIds.h>
#include <win32/user.h>

#include "output/CPrintEngine.h"
#include "output/OutputIds.h"

namespace {
CString Text(UINT id, const char* fallback) {
    CString s;
    if (!s.LoadString(id)) s = fallback;
    return s;
}

// Callers pass page numbers counted from 1, so the message shows the page as the user counts it.
void TellFailure(const char* printer, int page, UINT reasonId, const char* reasonFallback) {
    CString reason = Text(reasonId, reasonFallback);
    CString format = Text(IDS_OUT_PRINT_FAILED, "Printing on %s stopped at page %d: %s");
    CString message;
    message.Format(format, printer ? printer : "", page, static_cast<const char*>(reason));
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
}
} // namespace

PrintRunResult PrintPages(CDC& dc, CPrintEngine& engine, const char* printerName,
                          const char* documentName, bool askBetweenPages) {
    CString refusal = engine.CheckOutput(&dc);
    if (!refusal.IsEmpty()) {
        AfxMessageBox(refusal, MB_OK | MB_ICONEXCLAMATION);
        return PrintRunResult::Refused;
    }
    PrintSource* view = engine.source;
    // A refused BeginPrinting still gets its EndPrinting, and the run counts as Stopped rather
    // than Failed.
    if (view && !view->BeginPrinting(&dc)) {
        view->EndPrinting(&dc);
        return PrintRunResult::Stopped;
    }
    // Every later exit calls finish, so each successful BeginPrinting is paired with one
    // EndPrinting.
    auto finish = [&] {
        if (view) view->EndPrinting(&dc);
    };
    if (dc.StartDoc(documentName ? documentName : "") <= 0) {
        TellFailure(printerName, 1, IDS_OUT_REASON_START_DOC,
                    "the printer did not take the document");
        finish();
        return PrintRunResult::Failed;
    }
    floatTMatrix device = CPrintEngine::DeviceMatrix(&dc);
    int first = engine.GetFirstPage();
    int count = engine.GetPageCount();
    PrintRunResult result = PrintRunResult::Printed;
    // Prints pages first up to count, not including count: with first 0 and count 3, pages 0, 1
    // and 2 are printed and reported as 1 to 3. If first is not below count, no page is drawn, yet
    // StartDoc and EndDoc still run.
    for (int page = first; page < count; ++page) {
        engine.SetPage(page);
        UINT failure = 0;
        const char* fallback = "";
        {
            CWaitCursor wait;
            if (dc.StartPage() <= 0) {
                failure = IDS_OUT_REASON_START_PAGE;
                fallback = "the printer did not start the page";
            } else {
                engine.DrawDocument(&dc, device, 0);
                // The engine reports a band failure as a non-empty text after drawing, so the page
                // is checked before EndPage.
                if (!engine.BandFailure().IsEmpty()) {
                    failure = IDS_OUT_REASON_BAND;
                    fallback = "there was not enough memory for the page's picture";
                } else if (dc.EndPage() <= 0) {
                    failure = IDS_OUT_REASON_END_PAGE;
                    fallback = "the printer did not take the page";
                }
            }
        }
        if (failure) {
            dc.AbortDoc();
            TellFailure(printerName, page + 1, failure, fallback);
            finish();
            return PrintRunResult::Failed;
        }
        // The question comes only between pages. Answering No still runs EndDoc, so the pages
        // already sent are finished.
        if (page + 1 < count && askBetweenPages &&
            AfxMessageBox(IDS_OUT_NEXT_PAGE, MB_YESNO | MB_ICONQUESTION) == IDNO) {
            result = PrintRunResult::Stopped;
            break;
        }
    }
    if (dc.EndDoc() <= 0) {
        dc.AbortDoc();
        TellFailure(printerName, count, IDS_OUT_REASON_END_DOC,
                    "the printer did not finish the document");
        finish();
        return PrintRunResult::Failed;
    }
    finish();
    return result;
}

PrintRunResult RunPrintAction(CPrintEngine& engine, bool askBetweenPages) {
    CPrintDialog dialog(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS |
                                   PD_HIDEPRINTTOFILE | PD_NOSELECTION | PD_RETURNDC);
    // On the program's printer with its set-up (paper, orientation), which a printer chosen
    // here replaces.
    CWinApp* app = AfxGetApp();
    const INT_PTR answer = app != nullptr ? app->DoPrintDialog(&dialog) : dialog.DoModal();
    // Any answer but IDOK, cancelling included, counts as Stopped.
    if (answer != IDOK) return PrintRunResult::Stopped;
    HDC hdc = dialog.GetPrinterDC();
    if (!hdc) hdc = dialog.CreatePrinterDC();
    if (!hdc) {
        AfxMessageBox(IDS_OUT_NO_PRINTER, MB_OK | MB_ICONEXCLAMATION);
        return PrintRunResult::Refused;
    }
    CDC dc;
    dc.Attach(hdc);
    dc.m_bPrinting = TRUE;
    // The document's name is the resource title, or else the application's name, or else
    // "signdesk".
    CString title =
        Text(AFX_IDS_APP_TITLE,
             AfxGetApp() && AfxGetApp()->m_pszAppName ? AfxGetApp()->m_pszAppName : "signdesk");
    CString printer = dialog.GetDeviceName();
    PrintRunResult result = PrintPages(dc, engine, printer, title, askBetweenPages);
    ::DeleteDC(dc.Detach());
    // The DC was deleted above, so clearing hDC leaves the dialog without that stale handle.
    dialog.m_pd.hDC = nullptr;
    return result;
}
