/*
 * Asks the user for a document file name through a file dialog whose pane shows the stored preview
 * of the selected design. The dialog's filter comes from the document templates' filter strings,
 * or from the native entry when no template supplies one. Each change of selected file drops the
 * previous picture, opens the file (a .wtp directly, a .wmp through its contents), decodes its
 * preview and repaints. Drawing fits the picture into the pane. PromptDocumentFileName sends a
 * request through the application's manager, or a local one, and lends it a preview flag for that
 * call only.
 */
#include "doc/CWMPDocMan.h"

#include <algorithm>
#include <memory>
#include <string>

#include <mfc/CDC.h>
#include <mfc/CException.h>
#include <mfc/CFile.h>
#include <mfc/CWinApp.h>
#include <pathkit/TMatrix.h>
#include <rasterkit/CDIBSection.h>
#include <support/HalftonePalette.h>

#include "doc/CPreviewFileDlg.h"
#include "doc/CSignDoc.h"
#include "doc/DocumentPreview.h"
#include "doc/WmpContents.h"

namespace {

// The manager's dialog: the selected document's stored preview in the pane.
class DocumentPreviewDlg : public CPreviewFileDlg {
public:
    using CPreviewFileDlg::CPreviewFileDlg;
    ~DocumentPreviewDlg() override = default;

protected:
    void OnFileNameChange() override;
    void DrawPreview(CDC* pDC, const RECT* area) override;

private:
    // The decoded preview, replaced or cleared on every file name change.
    std::unique_ptr<CDIBSection> m_picture;
    // True only when the last read produced a picture with pixel bits; DrawPreview shows nothing
    // otherwise.
    bool m_bValid = false;
};

void DocumentPreviewDlg::OnFileNameChange() {
    CPreviewFileDlg::OnFileNameChange();
    // Cleared before reading, so a file without a preview, with another extension, or one that
    // throws leaves the pane empty rather than showing the previous file's picture.
    m_picture.reset();
    m_bValid = false;
    const CString path = GetCurrentFilePath();
    const CString ext = DocFileExtension(path);
    try {
        std::unique_ptr<CFile> file;
        if (ext == "WTP") {
            file = std::make_unique<CFile>(LPCSTR(path), CFile::modeRead | CFile::shareDenyWrite);
        } else if (ext == "WMP") {
            // The unique_ptr takes the returned file; a null result leaves no file and so no
            // picture.
            file.reset(OpenWmpContents(path));
        }
        if (file) {
            auto picture = std::make_unique<CDIBSection>();
            // A preview read with no pixels, because the decoder gave nothing, counts as no
            // preview.
            if (ReadDocumentPreview(*file, *picture) && picture->GetBits() != nullptr) {
                m_picture = std::move(picture);
                m_bValid = true;
            }
        }
    } catch (CException* e) {
        // Told; the dialog stays open with an empty pane.
        e->ReportError();
        e->Delete();
    }
    // Runs whatever happened above, so the pane is repainted for the new state.
    UpdatePreview();
}

void DocumentPreviewDlg::DrawPreview(CDC* pDC, const RECT* area) {
    // The background is filled first, so an empty or invalid preview still clears the last
    // picture.
    pDC->FillSolidRect(area, ::GetSysColor(COLOR_WINDOW));
    if (!m_bValid || !m_picture) return;
    const int w = m_picture->GetWidth(), h = m_picture->GetHeight();
    if (w < 1 || h < 1) return;
    // The picture fitted into the pane, proportions kept, centred.
    floatTMatrix m;
    TransferBBox(
        floatBBox(0, 0, float(w), float(h)),
        floatBBox(float(area->left), float(area->top), float(area->right), float(area->bottom)), m,
        0, 1, 0, 0, 0);
    float x0 = 0, y0 = 0, x1 = float(w), y1 = float(h);
    m.Transform(x0, y0);
    m.Transform(x1, y1);
    // The corners are ordered by min and max whichever way the transform maps them, then rounded
    // to the nearest pixel: 10.4 gives 10 and 10.5 gives 11.
    const RECT target{LONG(std::min(x0, x1) + 0.5f), LONG(std::min(y0, y1) + 0.5f),
                      LONG(std::max(x0, x1) + 0.5f), LONG(std::max(y0, y1) + 0.5f)};
    CPalette* palette = GetAppPalette();
    // When the application has a palette, it is selected and realized for painting, and the
    // previous palette is restored afterwards.
    CPalette* old = palette ? pDC->SelectPalette(palette, FALSE) : nullptr;
    if (palette) pDC->RealizePalette();
    m_picture->Paint(pDC, RECT{0, 0, w, h}, target, 0);
    if (old) pDC->SelectPalette(old, FALSE);
}

} // namespace

CWMPDocMan::~CWMPDocMan() = default;

void AppendFilterSuffix(CString& filter, CDocTemplate* pTemplate, CString* pstrDefaultExt) {
    CString name, ext;
    if (pTemplate == nullptr || !pTemplate->GetDocString(name, CDocTemplate::filterName) ||
        !pTemplate->GetDocString(ext, CDocTemplate::filterExt))
        return;
    // Only the first template that supplies both strings sets the default extension, with any
    // leading dot removed: '.wtp' gives 'wtp'. A template missing either string adds nothing.
    if (pstrDefaultExt != nullptr && pstrDefaultExt->IsEmpty())
        *pstrDefaultExt = ext[0] == '.' ? ext.Mid(1) : ext;
    // Each template adds one name|*ext| pair; a name 'Designs' with '.wtp' appends
    // 'Designs|*.wtp|'.
    filter += name + "|*" + ext + "|";
}

BOOL CWMPDocMan::DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags,
                                  BOOL bOpenFileDialog, CDocTemplate* pTemplate) {
    CString entries, defaultExt;
    if (pTemplate != nullptr) {
        AppendFilterSuffix(entries, pTemplate, &defaultExt);
    } else {
        // With no template given, every registered template contributes its entry, in index order.
        for (int i = 0; i < GetDocTemplateCount(); ++i)
            AppendFilterSuffix(entries, GetDocTemplate(i), &defaultExt);
    }
    // Without a template's entry the native one stands, and its extension completes a bare
    // name.
    if (entries.IsEmpty()) defaultExt = "wtp";
    const CString filter =
        DocumentFileFilter(entries.IsEmpty() ? nullptr : LPCSTR(entries), bOpenFileDialog);
    const CString proposed = ProposedDocumentName(fileName);
    DocumentPreviewDlg dialog(bOpenFileDialog, defaultExt.IsEmpty() ? nullptr : LPCSTR(defaultExt),
                              proposed.IsEmpty() ? nullptr : LPCSTR(proposed),
                              OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | lFlags, filter,
                              AfxGetMainWnd());
    // The dialog gets the preview flag pointer only when PromptDocumentFileName has lent one;
    // otherwise it keeps its own.
    if (showPreview != nullptr) dialog.showPreview = showPreview;
    CString title;
    // A title is set only when an id is given and its string loads; title outlives DoModal, since
    // m_ofn keeps only its pointer.
    if (nIDSTitle != 0 && title.LoadString(nIDSTitle)) dialog.m_ofn.lpstrTitle = title;
    if (dialog.DoModal() != IDOK) return FALSE;
    // On cancel fileName is left as it was; on OK it receives the full chosen path.
    fileName = dialog.GetPathName();
    return TRUE;
}

BOOL PromptDocumentFileName(CString& fileName, BOOL bOpen, CDocTemplate* pTemplate, UINT nIDSTitle,
                            BOOL* showPreview) {
    CWinApp* app = AfxGetApp();
    // The application's manager is used only when it is a CWMPDocMan; otherwise a temporary one on
    // the stack serves the call.
    auto* manager = dynamic_cast<CWMPDocMan*>(app ? app->m_pDocManager : nullptr);
    CWMPDocMan own;
    if (manager == nullptr) manager = &own;
    // The manager's own preview pointer is saved and put back, so the lent flag applies to this
    // call only.
    BOOL* const before = manager->showPreview;
    if (showPreview != nullptr) manager->showPreview = showPreview;
    // lFlags is 0, so only the dialog's fixed hide-read-only and overwrite-prompt flags apply.
    const BOOL chosen = manager->DoPromptFileName(fileName, nIDSTitle, 0, bOpen, pTemplate);
    manager->showPreview = before;
    return chosen;
}
