#include "shared/SharedObjRef.h"

#include <algorithm>
#include <vector>

#include "SharedObjTable.h"
#include "mfc/CArchiveException.h"
#include "shared/CSharedObj.h"

namespace {

constexpr DWORD NewObjectRef = 0xFFFFFFFFu;

// The innermost open scope on this thread.
thread_local CSharedObjTableScope* t_pInnermost = nullptr;

// Used only outside every scope, by readers and writers that keep no archive session of
// their own; emptied whenever an outermost scope opens or closes.
struct LooseTables {
    CObArray table;
    std::vector<CSharedObj*> read;
};

LooseTables& Loose() {
    thread_local LooseTables loose;
    return loose;
}

CObArray& LooseTable() {
    return Loose().table;
}

// The first index of a shared object in the table; -1 for none and for null.
int IndexInTable(CSharedObj* pObj, CObArray& table) {
    if (pObj == nullptr) return -1;
    for (int i = 0; i < table.GetSize(); ++i) {
        if (table.GetAt(i) == pObj) return i;
    }
    return -1;
}

void ClearSlots(CObArray& table, CSharedObj* pObj) {
    for (int i = 0; i < table.GetSize(); ++i) {
        if (table.GetAt(i) == pObj) table.SetAt(i, nullptr);
    }
}

void EmptyTables(CObArray& table, std::vector<CSharedObj*>& read) {
    // The table is emptied first: the destructors below look themselves up in it.
    table.RemoveAll();
    // Deleting an object can release shared objects it holds (a texture fill its picture);
    // their destructors take them out of the entries, so the walk starts again after every
    // deletion.
    for (bool deleted = true; deleted;) {
        deleted = false;
        for (CSharedObj* p : read) {
            if (p->m_nRefCount < 1) {
                delete p;
                deleted = true;
                break;
            }
        }
    }
    read.clear();
}

void EmptyLoose() {
    EmptyTables(Loose().table, Loose().read);
}

} // namespace

void CSharedObjTableScope::Empty() {
    EmptyTables(m_table, m_read);
}

void ForgetSharedObj(CSharedObj* pObj) {
    // A table entry must never outlive its object: an index read later finds nothing.
    ClearSlots(LooseTable(), pObj);
    std::vector<CSharedObj*>& loose = Loose().read;
    loose.erase(std::remove(loose.begin(), loose.end(), pObj), loose.end());
    for (CSharedObjTableScope* s = t_pInnermost; s != nullptr; s = s->m_pOuter) {
        ClearSlots(s->m_table, pObj);
        s->m_read.erase(std::remove(s->m_read.begin(), s->m_read.end(), pObj), s->m_read.end());
    }
}

CObArray& GetSharedObjTable() {
    return t_pInnermost != nullptr ? t_pInnermost->Table() : LooseTable();
}

void WriteSharedObjRef(CArchive& ar, CSharedObj* pObj) {
    CObArray& table = GetSharedObjTable();
    const int index = IndexInTable(pObj, table);
    if (index >= 0) {
        ar << DWORD(index);
        return;
    }
    ar << NewObjectRef;
    ar.WriteObject(pObj);
    table.Add(pObj);
}

CSharedObj* ReadSharedObjRef(CArchive& ar) {
    CObArray& table = GetSharedObjTable();
    DWORD ref;
    ar >> ref;
    if (ref != NewObjectRef) {
        if (ref >= DWORD(table.GetSize())) {
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        }
        return static_cast<CSharedObj*>(table.GetAt(int(ref)));
    }
    auto* pObj = static_cast<CSharedObj*>(ar.ReadObject(RUNTIME_CLASS(CSharedObj)));
    // The object's own reading may have opened and closed scopes: the table is looked up again.
    CObArray& after = GetSharedObjTable();
    after.Add(pObj);
    if (pObj != nullptr) {
        (t_pInnermost != nullptr ? t_pInnermost->m_read : Loose().read).push_back(pObj);
    }
    return pObj;
}

CSharedObjTableScope::CSharedObjTableScope() : m_pOuter(t_pInnermost) {
    if (m_pOuter == nullptr) EmptyLoose();
    t_pInnermost = this;
}

CSharedObjTableScope::~CSharedObjTableScope() {
    Empty();
    t_pInnermost = m_pOuter;
    if (m_pOuter == nullptr) EmptyLoose();
}
