/*
 * Framework exceptions are thrown as heap pointers and released through Delete, which honours the
 * auto-delete flag. Each type supplies its own message through GetErrorMessage, and the base gives
 * none. SdCurrentException, called inside a catch handler, turns whatever is in flight into a
 * CException*, trying an optional installed translator before the standard mapping.
 */
#include "mfc/CException.h"

#include <exception>
#include <new>

#include "ErrorText.h"

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CException)
IMPLEMENT_DYNAMIC(CInvalidArgException, CException)
IMPLEMENT_DYNAMIC(CUserException, CException)
IMPLEMENT_DYNAMIC(CForeignException, CException)

CException::CException(BOOL bAutoDelete) : m_bAutoDelete(bAutoDelete) {}

CException::~CException() = default;

// Objects made with bAutoDelete FALSE are left to their owner.
void CException::Delete() {
    if (m_bAutoDelete) delete this;
}

// The base has no text: it empties the buffer and returns FALSE, so ReportSaveLoadException falls
// back to its default string.
BOOL CException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext) {
    if (pnHelpContext != nullptr) *pnHelpContext = 0;
    if (lpszError != nullptr && nMaxError > 0) lpszError[0] = '\0';
    return FALSE;
}

BOOL CMemoryException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext) {
    if (pnHelpContext != nullptr) *pnHelpContext = 0;
    return copyErrorText("Out of memory.", lpszError, nMaxError);
}

BOOL CNotSupportedException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext) {
    if (pnHelpContext != nullptr) *pnHelpContext = 0;
    return copyErrorText("The operation is not supported.", lpszError, nMaxError);
}

BOOL CInvalidArgException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext) {
    if (pnHelpContext != nullptr) *pnHelpContext = 0;
    return copyErrorText("An argument is out of range.", lpszError, nMaxError);
}

// Catchers own the thrown object and release it with Delete.
void AfxThrowMemoryException() {
    throw new CMemoryException;
}

void AfxThrowNotSupportedException() {
    throw new CNotSupportedException;
}

void AfxThrowInvalidArgException() {
    throw new CInvalidArgException;
}

void AfxThrowUserException() {
    throw new CUserException;
}

// A null text becomes empty, which selects the unknown-kind message.
CForeignException::CForeignException(const char* what) : m_strWhat(what != nullptr ? what : "") {}

BOOL CForeignException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext) {
    if (pnHelpContext != nullptr) *pnHelpContext = 0;
    if (m_strWhat.IsEmpty())
        return copyErrorText("The operation stopped on an error of an unknown kind.", lpszError,
                             nMaxError);
    return copyErrorText(std::string("The operation stopped on an error: ") +
                             static_cast<const char*>(m_strWhat),
                         lpszError, nMaxError);
}

namespace {
SdExceptionTranslator translator = nullptr;
} // namespace

// The previous translator is returned so a caller can chain or restore it.
SdExceptionTranslator SdSetExceptionTranslator(SdExceptionTranslator next) {
    SdExceptionTranslator previous = translator;
    translator = next;
    return previous;
}

// Must run inside a catch handler, since a bare throw with no active exception calls
// std::terminate. A CException* in flight is returned as is, and the caller becomes its owner.
CException* SdCurrentException() {
    try {
        throw;
    } catch (CException* e) {
        return e;
    } catch (...) {
    }
    // The translator comes before the standard mapping and may return nullptr to decline.
    if (translator != nullptr) {
        if (CException* e = translator()) return e;
    }
    // std::bad_alloc becomes CMemoryException; other std::exception types keep their what() text,
    // and anything else is reported as unknown.
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return new CMemoryException;
    } catch (const std::exception& e) {
        return new CForeignException(e.what());
    } catch (...) {
        return new CForeignException;
    }
}
