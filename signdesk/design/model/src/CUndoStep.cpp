/*
 * Names one undo step and gathers its records, adding each record's memory size to a base of the
 * name length plus 32.
 */
#include "model/CUndoStep.h"

#include <cstring>

CUndoStep::CUndoStep(const char* name, DWORD id) : m_nId(id), m_strName(name ? name : "") {
    m_nMemSize = DWORD(m_strName.GetLength()) + 32;
}

void CUndoStep::AddRecord(CBackup* pRecord) {
    m_records.Add(pRecord);
    m_nMemSize += pRecord->GetMemSize();
}
