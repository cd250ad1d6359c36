#pragma once
// Shared objects in archives. One table per archive maps the shared objects already written
// or read to their index, so that holders of one object still share it after loading:
//   u32 index into the table, or
//   u32 0xFFFFFFFF, then the object's record (the null tag for no object); the pointer,
//   null included, takes the next index on both sides.

#include "mfc/CArchive.h"
#include "mfc/CObArray.h"

#include <vector>

class CSharedObj;

void WriteSharedObjRef(CArchive& ar, CSharedObj* pObj);
// The caller that keeps the pointer acquires it. An index past the table raises
// CArchiveException cause 5; a record that is not a shared object the class error (6).
CSharedObj* ReadSharedObjRef(CArchive& ar);

// The table of the innermost open scope on this thread (outside any scope, a table of the
// thread's own that nothing empties).
CObArray& GetSharedObjTable();

// Held by whoever opens an archive that holds shared references (documents, clipboard):
// the archive's own table, starting empty, in force until the scope closes, also when an
// exception passes. A scope opened inside another has its own table and leaves the outer
// one as it was. Objects read through the table that no holder acquired are deleted on exit.
class CSharedObjTableScope {
public:
    CSharedObjTableScope();
    ~CSharedObjTableScope();
    CSharedObjTableScope(const CSharedObjTableScope&) = delete;
    CSharedObjTableScope& operator=(const CSharedObjTableScope&) = delete;

    CObArray& Table() { return m_table; }

private:
    friend void ForgetSharedObj(CSharedObj* pObj);
    friend CSharedObj* ReadSharedObjRef(CArchive& ar);
    void Empty();

    CObArray m_table;
    // Objects that entered the table by being read.
    std::vector<CSharedObj*> m_read;
    CSharedObjTableScope* m_pOuter;
};
