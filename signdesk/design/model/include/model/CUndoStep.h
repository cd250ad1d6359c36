#pragma once
// One named undo step: its records, owned, and the bytes they account for.

#include "mfc/CString.h"
#include "model/CBackup.h"
#include "model/COwnedObArray.h"

class CBackup;

class CUndoStep : public CObject {
public:
    CUndoStep(const char* name, DWORD id);
    void AddRecord(CBackup* pRecord);
    CBackup* GetRecord(int i) const { return static_cast<CBackup*>(m_records.GetAt(i)); }

    // Unique in its undo list: tells a step from a later one at the same address.
    DWORD m_nId;
    COwnedObArray m_records;
    DWORD m_nMemSize;
    CString m_strName;
};
