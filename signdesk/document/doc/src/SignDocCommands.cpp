// Save, Save As and autosave.

#include <unistd.h>

#include <cstring>

#include <mfc/CArchive.h>
#include <mfc/CWinApp.h>
#include <mfc/FrameworkIds.h>
#include <mfc/FrameworkStrings.h>
#include <settings/ProgramFolders.h>

#include "doc/AutoSaveCopies.h"
#include "doc/CPreviewFileDlg.h"
#include "doc/CSignDoc.h"
#include "doc/CWMPDocMan.h"
#include "doc/ISignDocFrame.h"
#include "doc/SignDocSettings.h"

namespace {

// The part after the last '\' or '/': C:\d/sign.wtp gives sign.wtp, and a name without separators
// is returned whole.
CString FileNamePart(const CString& path) {
    const char* s = path;
    const char* name = s;
    for (const char* p = s; *p; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
    return CString(name);
}

void RearmAutoSave() {
    // Runs only when a frame exists, asking it to set its autosave timer again.
    if (CSignDoc::Frame) CSignDoc::Frame->SetAutoSaveTimer(-1);
}

} // namespace

void CSignDoc::OnFileSave() {
    // The working folder becomes the design folder when one is set; a failed chdir is ignored.
    if (!DocSettings().WMPPath.IsEmpty()) (void)::chdir(DocSettings().WMPPath);
    // A .wmp is never written: it gets a new name through Save As.
    if (DocFileExtension(GetPathName()) == "WMP") {
        // Posted rather than called, so Save As runs from the frame's command handling after this
        // returns.
        if (Frame) Frame->PostFrameCommand(ID_FILE_SAVE_AS);
        return;
    }
    if (GetPathName().IsEmpty()) {
        OnFileSaveAs();
        return;
    }
    // Nothing more happens when the save fails.
    if (!DoSave(GetPathName())) return;
    if (DocSettings().AutoCut && m_sheet.GetSize() > 0) {
        // With no spool folder or no Plotman setting the cut copy is skipped, and this return also
        // skips rearming the autosave timer.
        if (DocSettings().SpoolDirectory.IsEmpty() || DocSettings().Plotman.IsEmpty()) return;
        CString name = FileNamePart(GetPathName());
        const int dot = name.ReverseFind('.');
        // The extension is replaced, so sign.wtp becomes sign.WPF; a name with no dot is used
        // unchanged.
        if (dot >= 0) name = name.Left(dot + 1) + "WPF";
        CString dir = DocSettings().SpoolDirectory;
        const char last = dir.IsEmpty() ? 0 : dir[dir.GetLength() - 1];
        // One separator is added unless the folder already ends in one.
        if (last != '/' && last != '\\') dir += "/";
        WriteWpfCopy(dir + name, 0);
    }
    RearmAutoSave();
}

BOOL CSignDoc::SaveModified() {
    // An unmodified design needs no question.
    if (!IsModified()) return TRUE;
    CString name = GetPathName().IsEmpty() ? GetTitle() : FileNamePart(GetPathName());
    if (name.IsEmpty()) name.LoadString(AFX_IDS_UNTITLED);
    CString prompt;
    AfxFormatString1(prompt, AFX_IDP_ASK_TO_SAVE, name);
    switch (AfxMessageBox(prompt, MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDCANCEL:
        return FALSE;
    case IDYES:
        break;
    // No: close without saving.
    default:
        return TRUE;
    }
    // A .wmp is never written in place; an unnamed design needs a name.
    CString path = GetPathName();
    if (path.IsEmpty() || DocFileExtension(path) == "WMP") {
        // Declining the dialog cancels closing.
        if (!PromptSaveAsName(path)) return FALSE;
        return DoSave(path, TRUE);
    }
    return DoSave(path);
}

void CSignDoc::OnFileSaveAs() {
    CString path;
    if (!PromptSaveAsName(path)) return;
    DoSave(path, TRUE);
}

void CSignDoc::OnAutoSave() {
    if (Frame) Frame->RaiseAutoSaveBusy();
    // Copies only a modified, non-empty design, and only when a copy path exists or can be claimed
    // now.
    if (IsModified() && m_sheet.GetSize() > 0 &&
        (!m_strAutoSavePath.IsEmpty() || ClaimAutoSaveCopy())) {
        if (Frame) {
            CString text;
            text.LoadString(SignDocIds::AutoSavingPrompt);
            Frame->ShowStatusText(text + m_strAutoSavePath);
        }
        // A copy: the document keeps its own name, title, file path and folder.
        SaveCopy(m_strAutoSavePath);
        // Keeps the design marked modified, since only a copy was written and not the design's own
        // file.
        SetModifiedFlag();
        // The copy is written: the pane says again what the tool said.
        if (Frame) Frame->ShowStatusText(nullptr);
    }
    RearmAutoSave();
    if (Frame) Frame->LowerAutoSaveBusy();
}

BOOL CSignDoc::ClaimAutoSaveCopy() {
    int error = 0;
    m_strAutoSavePath = AutoSaveCopies::Claim(GetPathName(), m_autoSaveLock, error);
    // An empty path means no copy could be claimed; error holds the errno shown through strerror.
    if (m_strAutoSavePath.IsEmpty()) {
        CString format, text;
        format.LoadString(IDS_AUTOSAVE_NO_COPY);
        text.Format(format, LPCSTR(AutoSaveCopies::PathFor(GetPathName())), std::strerror(error));
        AfxMessageBox(text, MB_ICONEXCLAMATION);
        return FALSE;
    }
    // A failure to record the copy is only reported; the copy is still used.
    if (!AutoSaveCopies::Remember(m_strAutoSavePath, GetPathName())) TellAutoSaveNotRecorded();
    return TRUE;
}

void CSignDoc::TellAutoSaveNotRecorded() {
    CString format, design, text;
    format.LoadString(IDS_AUTOSAVE_NOT_RECORDED);
    if (GetPathName().IsEmpty())
        design.LoadString(IDS_AUTOSAVE_UNTITLED);
    else
        design = GetPathName();
    text.Format(format, LPCSTR(m_strAutoSavePath), LPCSTR(design));
    AfxMessageBox(text, MB_ICONEXCLAMATION);
}

void CSignDoc::SetPathName(LPCSTR lpszPathName, BOOL bAddToMRU) {
    COleSheetDoc::SetPathName(lpszPathName, bAddToMRU);
    // A design without an autosave copy has nothing to move.
    if (m_strAutoSavePath.IsEmpty()) return;
    bool recorded = true;
    // The copy follows the new name; recorded tells whether the change was noted.
    m_strAutoSavePath =
        AutoSaveCopies::Follow(m_strAutoSavePath, GetPathName(), m_autoSaveLock, recorded);
    if (!recorded) TellAutoSaveNotRecorded();
}

void CSignDoc::AdoptAutoSaveCopy(const CString& path, AutoSaveLock&& lock) {
    m_strAutoSavePath = path;
    // The lock is moved in, so the caller's lock no longer holds it.
    m_autoSaveLock = std::move(lock);
    if (!AutoSaveCopies::Remember(m_strAutoSavePath, GetPathName())) TellAutoSaveNotRecorded();
}

BOOL CSignDoc::PromptSaveAsName(CString& path) {
    path = GetPathName().IsEmpty() ? GetTitle() : GetPathName();
    // The name starts as the current path, or the title for an unnamed design; the settings'
    // preview flag is lent to the dialog for this call.
    return PromptDocumentFileName(path, FALSE, GetDocTemplate(), 0, &DocSettings().ShowFilePreview);
}
