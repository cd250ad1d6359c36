// The document's file operations: open through its Serialize, and a save that never
// destroys the file it replaces.

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "FileErrors.h"
#include "mfc/CArchive.h"
#include "mfc/CDocument.h"
#include "win32/nls.h"
#include "mfc/CException.h"
#include "mfc/CFile.h"
#include "mfc/CFileException.h"
#include "mfc/CWinApp.h"
#include "mfc/FrameworkStrings.h"

namespace {

// A new, empty file beside target, named after it: "<name>.XXXXXX", the name cut where the
// whole would not fit in a directory entry of the target's folder. Empty when none can be
// made (errno tells why).
std::string MakeTemporaryBeside(const std::string& target) {
    // The length of ".XXXXXX".
    constexpr std::size_t suffix = 7; // ".XXXXXX"
    const std::size_t slash = target.rfind('/');
    // The folder keeps its trailing slash; a bare name checks "." instead.
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    // pathconf gives -1 or a tiny value on failure, and NAME_MAX then applies. With 255, the name
    // is cut to 248 bytes by SdCutUtf8, plus 7 for the suffix.
    const std::size_t nameMax = limit > long(suffix) ? std::size_t(limit) : NAME_MAX;
    std::string pattern =
        target.substr(0, target.size() - name.size()) + SdCutUtf8(name, nameMax - suffix) + ".XXXXXX";
    // mkstemp replaces the X's and creates the file exclusively; the descriptor is closed because
    // GetFile reopens it by name.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return std::string();
    ::close(fd);
    return pattern;
}

} // namespace

// On success the caller owns the new CFile and returns it through ReleaseFile; on failure pError
// is filled and nullptr returned.
CFile* CDocument::GetFile(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
    CFile* file = new CFile;
    if (!file->Open(lpszFileName, nOpenFlags, pError)) {
        delete file;
        return nullptr;
    }
    return file;
}

// Abort closes without throwing, while Close may throw; the object is deleted either way.
void CDocument::ReleaseFile(CFile* pFile, BOOL bAbort) {
    if (pFile == nullptr) return;
    if (bAbort)
        pFile->Abort();
    else
        pFile->Close();
    delete pFile;
}

// The exception's own text is used when it has any; otherwise the string resource nIDPDefault is
// shown.
void CDocument::ReportSaveLoadException(LPCSTR, CException* e, BOOL, UINT nIDPDefault) {
    char text[512] = "";
    if (e != nullptr && e->GetErrorMessage(text, sizeof text) && text[0] != '\0') {
        AfxMessageBox(text, MB_ICONEXCLAMATION);
        return;
    }
    AfxMessageBox(nIDPDefault, MB_ICONEXCLAMATION);
}

BOOL CDocument::OnOpenDocument(LPCSTR lpszPathName) {
    CFileException fe;
    CFile* file = GetFile(lpszPathName, CFile::modeRead | CFile::shareDenyWrite, &fe);
    if (file == nullptr) {
        ReportSaveLoadException(lpszPathName, &fe, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        return FALSE;
    }
    DeleteContents();
    // The flag stays set if loading fails, and only a complete read clears it below.
    SetModifiedFlag();
    try {
        CArchive ar(file, CArchive::load | CArchive::bNoFlushOnDelete);
        ar.m_pDocument = this;
        ar.m_strFileName = lpszPathName;
        Serialize(ar);
        ar.Close();
        ReleaseFile(file, FALSE);
    } catch (...) {
        // Whatever the reading let out, a library's own exceptions too: the open fails aloud.
        CException* e = SdCurrentException();
        ReleaseFile(file, TRUE);
        DeleteContents();
        ReportSaveLoadException(lpszPathName, e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        e->Delete();
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCSTR lpszPathName) {
    const std::string target = SdFilePathToNative(lpszPathName);
    const std::string temp = MakeTemporaryBeside(target);
    if (temp.empty()) {
        // errno is saved before any other call can overwrite it.
        const int error = errno;
        CFileException fe(CFileException::ErrnoToException(error), LONG(win32ErrorForErrno(error)),
                          lpszPathName);
        ReportSaveLoadException(lpszPathName, &fe, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        return FALSE;
    }
    CFileException fe;
    CFile* file = GetFile(temp.c_str(), CFile::modeCreate | CFile::modeReadWrite, &fe);
    if (file == nullptr) {
        // The empty temporary is removed, and the error names the user's path, not the temporary
        // one.
        std::remove(temp.c_str());
        fe.m_strFileName = lpszPathName;
        ReportSaveLoadException(lpszPathName, &fe, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        return FALSE;
    }
    try {
        {
            // The archive is closed or aborted inside this scope, so it is gone before the file is
            // flushed, synced and renamed; a failure aborts it and moves on to the outer handler.
            CArchive ar(file, CArchive::store | CArchive::bNoFlushOnDelete);
            ar.m_pDocument = this;
            ar.m_strFileName = lpszPathName;
            try {
                Serialize(ar);
                ar.Close();
            } catch (...) {
                ar.Abort();
                throw;
            }
        }
        file->Flush();
        // Data reaches the disk before the rename makes it the target; EINVAL, from files that
        // cannot be synced, is not treated as an error.
        if (file->m_hFile >= 0 && ::fsync(file->m_hFile) != 0 && errno != EINVAL)
            CFileException::ThrowErrno(errno, lpszPathName);
        // The replaced file's permissions stay with the name; a new file gets the usual
        // ones rather than the temporary file's private mode.
        struct stat st;
        if (file->m_hFile >= 0) {
            if (::stat(target.c_str(), &st) == 0) {
                (void)::fchmod(file->m_hFile, st.st_mode & 07777);
            } else {
                // Reading the umask means setting it, so it is put back at once; with mask 022 a
                // new file gets 0644.
                const mode_t mask = ::umask(0);
                ::umask(mask);
                (void)::fchmod(file->m_hFile, 0666 & ~mask);
            }
        }
        ReleaseFile(file, FALSE);
        // Clearing the pointer keeps the outer handler from releasing the closed file a second
        // time.
        file = nullptr;
        // Until this rename the old file stays untouched, and the rename swaps in the new contents
        // under the target name.
        if (::rename(temp.c_str(), target.c_str()) != 0)
            CFileException::ThrowErrno(errno, lpszPathName);
    } catch (...) {
        CException* e = SdCurrentException();
        if (file != nullptr) ReleaseFile(file, TRUE);
        // Any failure along the way removes the temporary file.
        std::remove(temp.c_str());
        ReportSaveLoadException(lpszPathName, e, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        e->Delete();
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

// An empty path fails. The path and title change only when bReplace is set and the save succeeded.
BOOL CDocument::DoSave(LPCSTR lpszPathName, BOOL bReplace) {
    if (lpszPathName == nullptr || *lpszPathName == '\0') return FALSE;
    if (!OnSaveDocument(lpszPathName)) return FALSE;
    if (bReplace) SetPathName(lpszPathName);
    return TRUE;
}
