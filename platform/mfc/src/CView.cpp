/*
 * Gives a view window that draws through OnDraw both on screen and on paper, belongs to the
 * document named in its creation context, and passes commands it does not handle to that document.
 * Painting runs OnPrepareDC then OnDraw. Printing runs OnPreparePrinting, which gets a printer DC
 * from the print dialog or from the application's defaults. OnFilePrint then runs OnBeginPrinting,
 * a StartPage/OnPrint/EndPage loop per page, and OnEndPrinting. Preview prepares a heap-held
 * CPrintInfo and hands it to the preview view.
 */
#include "mfc/CView.h"

#include <algorithm>
#include <memory>

#include "mfc/CClientDC.h"
#include "mfc/CDocument.h"
#include "mfc/CFrameWnd.h"
#include "mfc/CPrintDialog.h"
#include "mfc/CWinApp.h"
#include "PreviewView.h"
#include "PrinterProblems.h"

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMessage)
END_MESSAGE_MAP()

CView::~CView() {
    // Leaves the document's view list, so the document keeps no pointer to a deleted view.
    if (m_pDocument != nullptr) m_pDocument->RemoveView(this);
}

void CView::PostNcDestroy() {
    // The view deletes itself once its window is gone, which runs the destructor above; a view
    // must therefore be created with new.
    delete this;
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs) {
    // A class is registered only when none was given: double-click messages, the arrow cursor, and
    // the window color as background (a system color index plus one is the Win32 way to pass it as
    // a brush).
    if (cs.lpszClass == nullptr)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(UINT_PTR(COLOR_WINDOW + 1)));
    return TRUE;
}

BOOL CView::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                   CWnd* pParentWnd, UINT nID, void* pContext) {
    // WS_CHILD is always added: a view lives inside its frame.
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID,
                    pContext);
}

int CView::OnCreate(CREATESTRUCT* lpcs) {
    // With no creation context, or one without a document, the view stays unattached and
    // m_pDocument is not set here.
    auto* context = static_cast<CCreateContext*>(lpcs != nullptr ? lpcs->lpCreateParams : nullptr);
    if (context != nullptr && context->m_pCurrentDoc != nullptr) context->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy() {
    // A view being destroyed must not stay the frame's active view.
    if (CFrameWnd* frame = GetParentFrame())
        if (frame->GetActiveView() == this) frame->SetActiveView(nullptr, FALSE);
    Default();
}

void CView::OnPaint() {
    // Painting passes no print info, so the page check in OnPrepareDC does nothing on screen.
    CPaintDC dc(this);
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM) {
    OnInitialUpdate();
    return 0;
}

void CView::OnInitialUpdate() {
    // The first update is treated like an update with no sender and no hint.
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView*, LPARAM, CObject*) {
    // The whole client area is repainted.
    Invalidate(TRUE);
}

// With no page count (0xFFFF), page 1 keeps printing and page 2 sets m_bContinuePrinting to false,
// so OnFilePrint's loop stops after one page.
void CView::OnPrepareDC(CDC*, CPrintInfo* pInfo) {
    // A view that does not say how many pages it has prints one.
    if (pInfo != nullptr && pInfo->GetMaxPage() == 0xFFFF)
        pInfo->m_bContinuePrinting = pInfo->m_nCurPage == 1;
}

void CView::OnActivateView(BOOL bActivate, CView* pActivateView, CView*) {
    // Focus moves only when this view is the one being activated and its window exists and is
    // visible.
    if (bActivate && pActivateView == this && m_hWnd != nullptr && ::IsWindowVisible(m_hWnd)) SetFocus();
}

BOOL CView::IsSelected(const CObject*) const {
    return FALSE;
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // The view's own handlers come first, then the document's; the result is FALSE when neither
    // handles the command or there is no document.
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    return m_pDocument != nullptr && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---- printing ----

BOOL CView::OnPreparePrinting(CPrintInfo* pInfo) {
    return DoPreparePrinting(pInfo);
}

BOOL CView::DoPreparePrinting(CPrintInfo* pInfo) {
    CWinApp* app = AfxGetApp();
    PRINTDLGA& pd = pInfo->m_pPD->m_pd;
    // The dialog's page fields are 16-bit: a larger page count such as 0x10000 is clamped to
    // 0xFFFF.
    pd.nMinPage = WORD(std::min<UINT>(pInfo->GetMinPage(), 0xFFFF));
    pd.nMaxPage = WORD(std::min<UINT>(pInfo->GetMaxPage(), 0xFFFF));
    pd.nFromPage = pd.nMinPage;
    pd.nToPage = pd.nMaxPage;
    if (app != nullptr) app->GetPrinterDeviceDefaults(&pd);
    sdprint::Failure failure;
    // Preview and direct printing skip the dialog and use the application's printer.
    if (pInfo->m_bPreview || pInfo->m_bDirect) {
        if (pd.hDevNames == nullptr) {
            // No printer to preview or print on: the user hears why.
            CString noneWhy;
            // The reason is shown only when no printer is listed at all; otherwise the call fails
            // without a message.
            if (sdprint::Printers(&noneWhy).empty())
                AfxMessageBox(noneWhy, MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
        // The error is captured right after the failed call; it is reported below.
        if (pInfo->m_pPD->CreatePrinterDC() == nullptr) failure = sdprint::Failure::Last();
    } else {
        pInfo->m_pPD->m_pParentWnd = this;
        // Cancelling the dialog fails without a message.
        if (pInfo->m_pPD->DoModal() != IDOK) return FALSE;
        if (pd.hDC == nullptr) failure = sdprint::Failure::Last();
        // The dialog may have chosen another printer: it becomes the application's.
        if (app != nullptr) app->SelectPrinter(pd.hDevNames, pd.hDevMode, FALSE);
    }
    // Every path that reaches here without a DC reports the printer's name and the captured
    // failure.
    if (pd.hDC == nullptr) {
        AfxMessageBox(sdprint::UnusablePrinterText(pInfo->m_pPD->GetDeviceName(), failure),
                      MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}

void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}

void CView::OnPrint(CDC* pDC, CPrintInfo*) {
    OnDraw(pDC);
}

void CView::OnEndPrinting(CDC*, CPrintInfo*) {}

void CView::OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo, POINT, CWnd*) {
    OnEndPrinting(pDC, pInfo);
}

void CView::OnFilePrint() {
    CPrintInfo info;
    const MSG* current = GetCurrentMessage();
    // A direct print is told apart from a normal print only by the command ID of the message being
    // handled.
    info.m_bDirect = current != nullptr && current->message == WM_COMMAND &&
                     LOWORD(DWORD(current->wParam)) == ID_FILE_PRINT_DIRECT;
    if (!OnPreparePrinting(&info)) return;
    CDC dc;
    dc.Attach(info.m_pPD->m_pd.hDC);
    info.m_pPD->m_pd.hDC = nullptr; // the CDC deletes it
    dc.m_bPrinting = TRUE;
    OnBeginPrinting(&dc, &info);
    CString title = m_pDocument != nullptr ? m_pDocument->GetTitle() : CString();
    const CString printer = info.m_pPD->GetDeviceName();
    if (dc.StartDoc(title) <= 0) {
        // The failure is captured before OnEndPrinting runs, so calls made there cannot replace
        // it.
        const CString failed = sdprint::FailedJobText(printer, sdprint::Failure::Last());
        OnEndPrinting(&dc, &info);
        AfxMessageBox(failed, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // With a from-page of 1, a to-page of 3 and the default OnPrepareDC, pages 1 to 3 print.
    const UINT last = info.GetToPage();
    bool failed = false;
    for (info.m_nCurPage = info.GetFromPage(); info.m_nCurPage <= last; ++info.m_nCurPage) {
        OnPrepareDC(&dc, &info);
        if (!info.m_bContinuePrinting) break;
        if (dc.StartPage() <= 0) {
            failed = true;
            break;
        }
        // The draw area is the printable page in device pixels, set again for each page.
        info.m_rectDraw.SetRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
        OnPrint(&dc, &info);
        if (dc.EndPage() <= 0) {
            failed = true;
            break;
        }
        // No page after 0xFFFF is printed, even when the to-page is higher.
        if (info.m_nCurPage == 0xFFFF) break;
    }
    CString failedText;
    // A failed page aborts the job; otherwise EndDoc closes it. OnEndPrinting runs on both paths
    // before the message, pairing with OnBeginPrinting.
    if (failed) {
        failedText = sdprint::FailedJobText(printer, sdprint::Failure::Last());
        dc.AbortDoc();
    } else if (dc.EndDoc() <= 0) {
        failedText = sdprint::FailedJobText(printer, sdprint::Failure::Last());
    }
    OnEndPrinting(&dc, &info);
    if (!failedText.IsEmpty()) AfxMessageBox(failedText, MB_OK | MB_ICONEXCLAMATION);
}

void CView::OnFilePrintPreview() {
    CFrameWnd* frame = GetParentFrame();
    // One preview at a time in a frame, whichever view asks.
    if (frame == nullptr || m_pPreview != nullptr || frame->InPreviewMode()) return;
    // The print info is held on the heap because the preview view takes ownership of it.
    auto info = std::make_unique<CPrintInfo>();
    info->m_bPreview = TRUE;
    // If preparation fails, the print info is freed here and no preview opens.
    if (!OnPreparePrinting(info.get())) return;
    SdPreviewView::Open(this, frame, std::move(info));
}
