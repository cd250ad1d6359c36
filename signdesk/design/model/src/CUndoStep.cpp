#include "model/CUndoStep.h"

#include <cstring>

namespace {
DWORD LastStepId = 0;
} // namespace

CUndoStep::CUndoStep(const char* name) : m_nId(++LastStepId), m_strName(name ? name : "") {
    m_nMemSize = DWORD(m_strName.GetLength()) + 32;
}

void CUndoStep::JoinNewer(CUndoStep& newer) {
    CObArray joined;
    for (int i = 0; i < newer.m_records.GetSize(); ++i)
        joined.Add(newer.m_records.GetAt(i));
    for (int i = 0; i < m_records.GetSize(); ++i)
        joined.Add(m_records.GetAt(i));
    m_nMemSize += newer.m_nMemSize - (DWORD(newer.m_strName.GetLength()) + 32);
    newer.m_records.RemoveAll();
    newer.m_nMemSize = DWORD(newer.m_strName.GetLength()) + 32;
    m_records.RemoveAll();
    for (int i = 0; i < joined.GetSize(); ++i)
        m_records.Add(joined.GetAt(i));
}

void CUndoStep::AddRecord(CBackup* pRecord) {
    m_records.Add(pRecord);
    m_nMemSize += pRecord->GetMemSize();
}
