/*
 * Maps path-library exceptions onto MFC exceptions and gives each kind a message.
 * TranslatePathLibraryError is called inside a catch handler; it rethrows the current exception
 * and returns a new CPathLibraryException of the matching kind, or a CUserException for an abort.
 * GetErrorMessage loads the kind's string resource, or uses the built-in text when that resource
 * is missing or empty.
 */
#include "support/CPathLibraryException.h"

#include <algorithm>
#include <cstring>

#include <mfc/CString.h>
#include <pathkit/Exceptions.h>

IMPLEMENT_DYNAMIC(CPathLibraryException, CException)

namespace {

struct Reason {
    UINT id;
    const char* fallback; // without the resource module
};

const Reason reasons[] = {
    {IDS_PATHLIB_TOO_COMPLEX, "The outlines are too complex: they need more points, contours "
                              "or crossings than signdesk can hold."},
    {IDS_PATHLIB_NO_MEMORY, "There is not enough memory to work the outlines."},
    {IDS_PATHLIB_OUT_OF_RANGE, "The outlines could not be worked: a part of them was out of "
                               "range."},
    {IDS_PATHLIB_DATA_ENDED, "The data ended before it was complete."},
    {IDS_PATHLIB_OTHER, "The outlines could not be worked."},
};

} // namespace

BOOL CPathLibraryException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext) {
    if (pnHelpContext != nullptr) *pnHelpContext = 0;
    if (lpszError == nullptr || nMaxError == 0) return FALSE;
    // The table is indexed by kind, so its rows follow the kind order. A kind outside 0..other is
    // clamped to the nearest end.
    const Reason& reason = reasons[std::clamp(int(m_kind), 0, int(other))];
    CString text;
    if (!text.LoadString(reason.id) || text.IsEmpty()) text = reason.fallback;
    // At most nMaxError - 1 characters are copied so the terminator fits: a 40-character text in a
    // 10-byte buffer gives 9 characters and '\0'.
    const std::size_t n = std::min<std::size_t>(std::size_t(text.GetLength()), nMaxError - 1);
    std::memcpy(lpszError, static_cast<const char*>(text), n);
    lpszError[n] = '\0';
    return TRUE;
}

CException* TranslatePathLibraryError() {
    try {
        // Rethrowing needs an exception being handled. The returned object belongs to the caller.
        throw;
    } catch (const AbortedError&) {
        return new CUserException;
    } catch (const LimitCheckError&) {
        return new CPathLibraryException(CPathLibraryException::tooComplex);
    } catch (const NoMemory&) {
        return new CPathLibraryException(CPathLibraryException::noMemory);
    } catch (const RangeCheckError&) {
        return new CPathLibraryException(CPathLibraryException::outOfRange);
    } catch (const RuntimeError&) {
        return new CPathLibraryException(CPathLibraryException::other);
    } catch (const Eof&) {
        return new CPathLibraryException(CPathLibraryException::dataEnded);
    } catch (...) {
        // Any other exception gives null, which is left for the caller to handle.
        return nullptr;
    }
}
