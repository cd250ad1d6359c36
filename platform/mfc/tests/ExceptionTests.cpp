// Exception classes: cause numbers, messages and their release.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "TestSupport.h"

// The asserts run at compile time, so a renumbered cause fails the build. badSchema and badIndex
// share the value 5 and cannot be told apart once stored.
TEST(Exceptions, ArchiveCauseNumbersAreTheStoredDocumentsOnes) {
    static_assert(CArchiveException::none == 0);
    static_assert(CArchiveException::genericException == 1);
    static_assert(CArchiveException::readOnly == 2);
    static_assert(CArchiveException::endOfFile == 3);
    static_assert(CArchiveException::writeOnly == 4);
    static_assert(CArchiveException::badSchema == 5);
    static_assert(CArchiveException::badIndex == 5);
    static_assert(CArchiveException::badClass == 6);
    static_assert(CArchiveException::missingStream == 7);
    // Only four CFileException causes are pinned here. The value of the others, such as diskFull,
    // is not fixed by this test.
    static_assert(CFileException::fileNotFound == 2 && CFileException::accessDenied == 5 &&
                  CFileException::badSeek == 9 && CFileException::endOfFile == 14);
}

// Framework exceptions travel as heap pointers. The handler catches CException* and must call
// Delete on it, or the object is never freed.
TEST(Exceptions, ThrownAsPointersAndCaughtThroughTheBase) {
    bool caught = false;
    try {
        AfxThrowArchiveException(CArchiveException::badSchema, "doc.wtp");
    } catch (CException* e) {
        caught = true;
        EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CArchiveException)));
        // The downcast relies on the IsKindOf check above. m_cause 5 is the badSchema given to the
        // throw.
        auto* ae = static_cast<CArchiveException*>(e);
        EXPECT_EQ(ae->m_cause, 5);
        EXPECT_EQ(ae->m_strFileName, CString("doc.wtp"));
        char text[200];
        // GetErrorMessage fills the 200-byte buffer with a terminated message and returns true
        // when there is one. The file name given to the throw must appear in that text.
        EXPECT_TRUE(e->GetErrorMessage(text, sizeof text));
        EXPECT_NE(std::strstr(text, "doc.wtp"), nullptr) << text;
        e->Delete();
    }
    EXPECT_TRUE(caught);
    // The second check compares the cause diskFull, not the OS error 112 passed with it.
    EXPECT_TRUE(throwsFramework<CMemoryException>([] { AfxThrowMemoryException(); }));
    EXPECT_EQ(fileCause([] { AfxThrowFileException(CFileException::diskFull, 112, "x"); }),
              CFileException::diskFull);
}

// An 8-byte buffer takes 7 characters and the terminator. Filling it with 'z' first shows that the
// terminator is really written. A one-byte buffer receives only the terminator.
TEST(Exceptions, MessagesFitTheBuffer) {
    CFileException e(CFileException::fileNotFound, 2, "a-rather-long-file-name.wtp");
    char text[8];
    std::memset(text, 'z', sizeof text);
    EXPECT_TRUE(e.GetErrorMessage(text, sizeof text));
    EXPECT_EQ(std::strlen(text), 7u);
    char one[1] = {'z'};
    e.GetErrorMessage(one, 1);
    EXPECT_EQ(one[0], '\0');
    // A plain CException has no message. GetErrorMessage returns false but still leaves an empty
    // string in the buffer.
    CException plain(FALSE);
    EXPECT_FALSE(plain.GetErrorMessage(text, sizeof text));
    EXPECT_STREQ(text, "");
}

// Each case pairs an OS error code with its cause. 9999 matches no known code and falls back to
// genericException.
TEST(Exceptions, OsErrorsMapToCauses) {
    struct Case {
        LONG osError;
        int cause;
    } cases[] = {{2, CFileException::fileNotFound},       {3, CFileException::badPath},
                 {5, CFileException::accessDenied},       {32, CFileException::sharingViolation},
                 {112, CFileException::diskFull},         {131, CFileException::badSeek},
                 {9999, CFileException::genericException}};
    for (const Case& c : cases)
        EXPECT_EQ(CFileException::OsErrorToException(c.osError), c.cause);
    // errno values from the C library map onto the same causes.
    EXPECT_EQ(CFileException::ErrnoToException(ENOENT), CFileException::fileNotFound);
    EXPECT_EQ(CFileException::ErrnoToException(ENOSPC), CFileException::diskFull);
}

// With m_bAutoDelete FALSE, Delete leaves the object alone, so it stays readable afterwards, as
// the m_cause check shows.
TEST(Exceptions, DeleteLeavesExceptionsThatAreNotOnTheHeap) {
    CArchiveException onStack(CArchiveException::endOfFile);
    onStack.m_bAutoDelete = FALSE;
    onStack.Delete(); // no effect; the leak and address checkers watch the heap case
    EXPECT_EQ(onStack.m_cause, CArchiveException::endOfFile);
}

// A file's failure names the cause the system gave, in words a user can act on.
TEST(Exceptions, FileMessagesNameTheSystemsCause) {
    struct Case {
        int error;
        const char* says;
    } cases[] = {
        {ENOENT, "no such file"},
        {EACCES, "no permission"},
        {EPERM, "no permission"},
        {EROFS, "read-only"},
        {ENOSPC, "disk is full"},
        {ENOTDIR, "no such folder"},
        {ENAMETOOLONG, "name, or its path, is too long"},
    };
    // For each errno, ThrowErrno throws a heap exception whose message must hold both the plain
    // wording and the full path. SCOPED_TRACE tags any failure with the errno.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        CFileException e;
        try {
            CFileException::ThrowErrno(c.error, "/home/me/secret.wtp");
        } catch (CFileException* thrown) {
            char text[300] = {};
            EXPECT_TRUE(thrown->GetErrorMessage(text, sizeof text));
            EXPECT_NE(std::strstr(text, c.says), nullptr) << text;
            EXPECT_NE(std::strstr(text, "/home/me/secret.wtp"), nullptr) << text;
            thrown->Delete();
        }
    }
}
