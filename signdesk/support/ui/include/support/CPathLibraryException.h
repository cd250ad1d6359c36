#pragma once
// The path library's errors (and the tracer's, which are of its kinds) as a framework
// exception, so that they end where the framework's own end: in the thread object's report
// of what a message's handler let out, or in a document's failed open or save. The words say
// what could not be done, for a user to act on.

#include <mfc/CException.h>

#include "support/PathLibraryErrorIds.h"

class CPathLibraryException : public CException {
    DECLARE_DYNAMIC(CPathLibraryException)
public:
    enum Kind { tooComplex, noMemory, outOfRange, dataEnded, other };
    explicit CPathLibraryException(Kind kind) : m_kind(kind) {}
    // The reason, one sentence from the resource module.
    BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) override;

    Kind m_kind;
};

// The translator the program sets with SdSetExceptionTranslator: called inside a catch
// handler, it gives a new CPathLibraryException for the library's errors (RuntimeError and
// Eof), a CUserException for a long operation the user stopped (AbortedError), and null for
// every other type.
CException* TranslatePathLibraryError();
