/*
 * Keeps a document's views, title and path. Adding and removing views goes through
 * OnChangedViewList, which closes an auto-delete document once its last view leaves.
 * OnCloseDocument destroys each frame showing the document, clears its contents and may delete the
 * object itself. SetPathName derives the title and feeds the app's recent-file list.
 */
#include "mfc/CDocument.h"

#include <algorithm>

#include "mfc/CDocTemplate.h"
#include "mfc/CFrameWnd.h"
#include "mfc/CView.h"
#include "mfc/CWinApp.h"
#include "mfc/FullPathName.h"

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

CDocument::CDocument() = default;

// The document also leaves its template's list.
CDocument::~CDocument() {
    // Views that outlive their document forget it.
    for (CView* view : m_viewList) view->m_pDocument = nullptr;
    if (m_pDocTemplate != nullptr) m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCSTR lpszTitle) {
    // Each view's frame refreshes its caption; views without a frame are skipped, and a frame
    // holding two views refreshes twice.
    m_strTitle = lpszTitle;
    for (CView* view : m_viewList)
        if (CFrameWnd* frame = view->GetParentFrame()) frame->OnUpdateFrameTitle(TRUE);
}

void CDocument::SetPathName(LPCSTR lpszPathName, BOOL bAddToMRU) {
    // Whole, so that the file stays the same one when the current folder changes.
    m_strPathName = SdFullPathName(lpszPathName);
    // The title is the file's name.
    const char* name = m_strPathName;
    // Keeps the text after the last '/', so "/home/a/b.txt" gives "b.txt"; only '/' counts as a
    // separator.
    for (const char* p = name; *p; ++p)
        if (*p == '/') name = p + 1;
    SetTitle(name);
    // Only non-empty paths reach the recent-file list.
    if (bAddToMRU && !m_strPathName.IsEmpty())
        if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(m_strPathName);
}

void CDocument::AddView(CView* pView) {
    // Null and already-listed views are ignored, so OnChangedViewList runs only on a real change.
    if (pView == nullptr || std::find(m_viewList.begin(), m_viewList.end(), pView) != m_viewList.end())
        return;
    m_viewList.push_back(pView);
    pView->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* pView) {
    auto it = std::find(m_viewList.begin(), m_viewList.end(), pView);
    if (it == m_viewList.end()) return;
    m_viewList.erase(it);
    pView->m_pDocument = nullptr;
    OnChangedViewList();
}

void CDocument::OnChangedViewList() {
    // Destroying frames in OnCloseDocument removes views and empties the list; m_bClosing stops
    // that from starting a second close.
    if (m_viewList.empty() && m_bAutoDelete && !m_bClosing) {
        OnCloseDocument();
        return;
    }
}

// A POSITION holds index+1, and nullptr means the end, so the first view is position 1.
POSITION CDocument::GetFirstViewPosition() const {
    return m_viewList.empty() ? nullptr : reinterpret_cast<POSITION>(std::uintptr_t(1));
}

// With two views, position 1 returns view 0 and moves to 2, and position 2 returns view 1 and
// moves to nullptr. A null or out-of-range position returns nullptr and resets to nullptr.
CView* CDocument::GetNextView(POSITION& rPosition) const {
    const std::size_t index = reinterpret_cast<std::uintptr_t>(rPosition) - 1;
    if (rPosition == nullptr || index >= m_viewList.size()) {
        rPosition = nullptr;
        return nullptr;
    }
    rPosition = index + 1 < m_viewList.size() ? reinterpret_cast<POSITION>(std::uintptr_t(index + 2))
                                               : nullptr;
    return m_viewList[index];
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint) {
    // Iterates a copy, so OnUpdate may add or remove views without upsetting the loop.
    const std::vector<CView*> views = m_viewList;
    for (CView* view : views)
        if (view != pSender) view->OnUpdate(pSender, lHint, pHint);
}

void CDocument::DeleteContents() {}

BOOL CDocument::OnNewDocument() {
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

// With auto-delete the object is gone on return, and callers must not touch it after.
void CDocument::OnCloseDocument() {
    m_bClosing = true;
    // Each frame goes with its views; a frame showing two views goes once.
    std::vector<CFrameWnd*> frames;
    for (CView* view : m_viewList)
        if (CFrameWnd* frame = view->GetParentFrame())
            if (std::find(frames.begin(), frames.end(), frame) == frames.end()) frames.push_back(frame);
    for (CFrameWnd* frame : frames)
        if (frame->m_hWnd != nullptr) frame->DestroyWindow();
    m_bClosing = false;
    DeleteContents();
    if (m_bAutoDelete) delete this;
}

// The base class always allows closing, so CanCloseFrame returns TRUE unless SaveModified is
// overridden.
BOOL CDocument::SaveModified() {
    return TRUE;
}

BOOL CDocument::CanCloseFrame(CFrameWnd*) {
    return SaveModified();
}
