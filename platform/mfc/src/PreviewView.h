#pragma once
// Print preview: a window that stands in for a view in its frame and shows one page at a
// time as the printer would print it, drawn by the view through a CPreviewDC, with a bar of
// its own across the top (Print..., Next Page, Prev Page, Close). Commands:
// AFX_ID_PREVIEW_NEXT and _PREV turn the page, _PRINT prints, _CLOSE ends the preview.

#include <memory>

#include "mfc/CDialogBar.h"
#include "mfc/CFrameWnd.h"
#include "mfc/CPreviewDC.h"
#include "mfc/CView.h"

// The preview's bar: its buttons' commands go to the frame, and so to the preview.
class SdPreviewBar : public CDialogBar {
public:
    BOOL Create(CFrameWnd* frame);

protected:
    void PostNcDestroy() override;
};

class SdPreviewView : public CView {
public:
    SdPreviewView(CView* view, std::unique_ptr<CPrintInfo> info);
    ~SdPreviewView() override;

    void OnDraw(CDC* pDC) override;
    // The printer's whole sheet on the screen: client pixels.
    CRect PageRect() const;
    UINT CurrentPage() const { return m_page; }
    void Close();

    CPrintPreviewState m_state;

protected:
    void OnNextPage();
    void OnPrevPage();
    void OnPreviewPrint();
    void OnPreviewClose();
    void OnUpdateNextPage(CCmdUI* pCmdUI);
    void OnUpdatePrevPage(CCmdUI* pCmdUI);
    void OnDestroy();
    void OnLButtonDown(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    CView* m_pView;
    std::unique_ptr<CPrintInfo> m_pInfo;
    CDC m_printer;
    UINT m_page;
    SdPreviewBar* m_pBar = nullptr; // deletes itself with its window
    bool m_destroying = false;

public:
    // Shows the preview of the view in its frame (the view's OnBeginPrinting runs first).
    static void Open(CView* view, CFrameWnd* frame, std::unique_ptr<CPrintInfo> info);
};
