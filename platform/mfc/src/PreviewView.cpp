#include "PreviewView.h"

#include <algorithm>

#include "mfc/CCmdUI.h"
#include "mfc/CClientDC.h"
#include "mfc/CPrintDialog.h"
#include "DialogTemplateWriter.h"

BEGIN_MESSAGE_MAP(SdPreviewView, CView)
    ON_COMMAND(AFX_ID_PREVIEW_NEXT, OnNextPage)
    ON_COMMAND(AFX_ID_PREVIEW_PREV, OnPrevPage)
    ON_COMMAND(AFX_ID_PREVIEW_PRINT, OnPreviewPrint)
    ON_COMMAND(AFX_ID_PREVIEW_CLOSE, OnPreviewClose)
    ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_NEXT, OnUpdateNextPage)
    ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_PREV, OnUpdatePrevPage)
    ON_WM_DESTROY()
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

namespace {

// The pane id of the view while the preview stands in for it.
constexpr UINT hiddenViewId = AFX_IDW_PANE_LAST;

} // namespace

BOOL SdPreviewBar::Create(CFrameWnd* frame) {
    // One row of buttons, as wide as their captions need (dialog units).
    const std::vector<BYTE> bar = sddlg::BuildTemplate(
        WS_CHILD, 232, 20, "",
        {
            {"Button", "&Print...", int(AFX_ID_PREVIEW_PRINT), WS_TABSTOP, 4, 3, 50, 14},
            {"Button", "&Next Page", int(AFX_ID_PREVIEW_NEXT), WS_TABSTOP, 60, 3, 50, 14},
            {"Button", "Pre&v Page", int(AFX_ID_PREVIEW_PREV), WS_TABSTOP, 116, 3, 50, 14},
            {"Button", "&Close", int(AFX_ID_PREVIEW_CLOSE), WS_TABSTOP, 172, 3, 50, 14},
        });
    return CreateFromTemplate(frame, bar.data(), DWORD(bar.size()), CBRS_TOP | WS_VISIBLE,
                              AFX_IDW_PREVIEW_BAR);
}

void SdPreviewBar::PostNcDestroy() {
    delete this;
}

SdPreviewView::SdPreviewView(CView* view, std::unique_ptr<CPrintInfo> info)
    : m_pView(view), m_pInfo(std::move(info)), m_page(m_pInfo->GetMinPage()) {
    m_printer.Attach(m_pInfo->m_pPD->m_pd.hDC);
    m_pInfo->m_pPD->m_pd.hDC = nullptr; // m_printer deletes it
    m_printer.m_bPrinting = TRUE;
}

SdPreviewView::~SdPreviewView() = default;

void SdPreviewView::Open(CView* view, CFrameWnd* frame, std::unique_ptr<CPrintInfo> info) {
    auto* preview = new SdPreviewView(view, std::move(info));
    view->OnBeginPrinting(&preview->m_printer, preview->m_pInfo.get());
    frame->OnSetPreviewMode(TRUE, &preview->m_state);
    view->SetDlgCtrlID(int(hiddenViewId));
    view->ShowWindow(SW_HIDE);
    if (!preview->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), frame,
                         AFX_IDW_PANE_FIRST)) {
        // PostNcDestroy deleted the preview: the view comes back.
        view->SetDlgCtrlID(int(AFX_IDW_PANE_FIRST));
        view->ShowWindow(SW_SHOW);
        CPrintPreviewState state;
        frame->OnSetPreviewMode(FALSE, &state);
        return;
    }
    view->m_pPreview = preview;
    frame->SetActiveView(preview, FALSE);
    auto* bar = new SdPreviewBar;
    if (bar->Create(frame))
        preview->m_pBar = bar;
    else
        delete bar; // the keys still close the preview
    frame->RecalcLayout();
    preview->SetFocus();
}

namespace {

// The printer's sheet and the part of it that it prints on, in printer pixels; the printer's
// own pixel (0, 0) is the area's top left corner.
struct PrinterSheet {
    CSize paper;
    CRect area;
};

PrinterSheet SheetOf(const CDC& printer) {
    PrinterSheet sheet;
    const int areaWidth = std::max(1, printer.GetDeviceCaps(HORZRES));
    const int areaHeight = std::max(1, printer.GetDeviceCaps(VERTRES));
    const int left = std::max(0, printer.GetDeviceCaps(PHYSICALOFFSETX));
    const int top = std::max(0, printer.GetDeviceCaps(PHYSICALOFFSETY));
    sheet.area = CRect(left, top, left + areaWidth, top + areaHeight);
    // A device that tells no paper, or less than it prints on, has the area as its sheet.
    sheet.paper = CSize(std::max(int(sheet.area.right), printer.GetDeviceCaps(PHYSICALWIDTH)),
                        std::max(int(sheet.area.bottom), printer.GetDeviceCaps(PHYSICALHEIGHT)));
    return sheet;
}

} // namespace

CRect SdPreviewView::PageRect() const {
    CRect client;
    GetClientRect(&client);
    const CSize paper = SheetOf(m_printer).paper;
    const int room = 8;
    const int w = std::max(1, int(client.Width()) - 2 * room);
    const int h = std::max(1, int(client.Height()) - 2 * room);
    // The larger scale that fits both ways.
    int width, height;
    if (std::int64_t(w) * paper.cy <= std::int64_t(h) * paper.cx) {
        width = w;
        height = std::max(1, int(std::int64_t(paper.cy) * w / paper.cx));
    } else {
        height = h;
        width = std::max(1, int(std::int64_t(paper.cx) * h / paper.cy));
    }
    const int left = (int(client.Width()) - width) / 2;
    const int top = (int(client.Height()) - height) / 2;
    return CRect(left, top, left + width, top + height);
}

void SdPreviewView::OnDraw(CDC* pDC) {
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, ::GetSysColor(COLOR_APPWORKSPACE));
    const CRect page = PageRect();
    pDC->FillSolidRect(page.left + 3, page.top + 3, page.Width(), page.Height(), RGB(0, 0, 0));
    pDC->FillSolidRect(&page, RGB(255, 255, 255));
    if (m_pView == nullptr || m_printer.m_hDC == nullptr) return;

    // The page's picture is the whole sheet: the printer's pixels land on it at the printable
    // area's place and scale, and nothing shows beyond that area, as on paper.
    const PrinterSheet sheet = SheetOf(m_printer);
    const int num = page.Width(), den = sheet.paper.cx;
    const CRect area(page.left + MulDiv(sheet.area.left, num, den),
                     page.top + MulDiv(sheet.area.top, num, den),
                     page.left + MulDiv(sheet.area.right, num, den),
                     page.top + MulDiv(sheet.area.bottom, num, den));
    const int saved = m_printer.SaveDC();
    CPreviewDC dc;
    dc.m_bPrinting = TRUE;
    dc.SetAttribDC(m_printer.m_hDC);
    dc.SetOutputDC(pDC->m_hDC);
    ::IntersectClipRect(pDC->m_hDC, area.left, area.top, area.right, area.bottom);
    dc.SetScaleRatio(num, den);
    dc.SetTopLeftOffset(CSize(area.left, area.top));
    m_pInfo->m_nCurPage = m_page;
    m_pInfo->m_bContinuePrinting = TRUE;
    m_pView->OnPrepareDC(&dc, m_pInfo.get());
    if (m_pInfo->m_bContinuePrinting) {
        m_pInfo->m_rectDraw.SetRect(0, 0, sheet.area.Width(), sheet.area.Height());
        m_pView->OnPrint(&dc, m_pInfo.get());
    }
    dc.ReleaseOutputDC();
    dc.ReleaseAttribDC();
    m_printer.RestoreDC(saved);
}

void SdPreviewView::OnNextPage() {
    if (m_page < m_pInfo->GetMaxPage()) {
        ++m_page;
        Invalidate();
    }
}

void SdPreviewView::OnPrevPage() {
    if (m_page > m_pInfo->GetMinPage()) {
        --m_page;
        Invalidate();
    }
}

void SdPreviewView::OnUpdateNextPage(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_page < m_pInfo->GetMaxPage() && m_pInfo->GetMaxPage() != 0xFFFF);
}

void SdPreviewView::OnUpdatePrevPage(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_page > m_pInfo->GetMinPage());
}

void SdPreviewView::OnPreviewClose() {
    Close();
}

void SdPreviewView::OnPreviewPrint() {
    CView* view = m_pView;
    Close();
    if (view != nullptr) view->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
}

void SdPreviewView::OnLButtonDown(UINT, CPoint) {
    // The keys reach the frame's preview shortcuts from the page too.
    SetFocus();
}

void SdPreviewView::OnDestroy() {
    // Destroyed with its frame while still up: the frame and the view drop their links to it.
    m_destroying = true;
    if (m_pView != nullptr) Close();
    CView::OnDestroy();
}

void SdPreviewView::Close() {
    CFrameWnd* frame = GetParentFrame();
    CView* view = m_pView;
    if (view == nullptr) return; // closed already
    m_pView = nullptr;
    if (m_pBar != nullptr && m_pBar->m_hWnd != nullptr) m_pBar->DestroyWindow();
    m_pBar = nullptr;
    if (view != nullptr) {
        view->SetDlgCtrlID(int(AFX_IDW_PANE_FIRST));
        view->ShowWindow(SW_SHOW);
        view->m_pPreview = nullptr;
    }
    if (frame != nullptr) {
        frame->SetActiveView(view, FALSE);
        frame->OnSetPreviewMode(FALSE, &m_state);
    }
    if (view != nullptr) view->OnEndPrintPreview(&m_printer, m_pInfo.get(), POINT{0, 0}, this);
    // Inside WM_DESTROY the window is going already; otherwise PostNcDestroy deletes it.
    if (!m_destroying) DestroyWindow();
    if (frame != nullptr && ::IsWindow(frame->m_hWnd)) {
        frame->RecalcLayout();
        if (view != nullptr && ::IsWindowVisible(frame->m_hWnd)) view->SetFocus();
    }
}
