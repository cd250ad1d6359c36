#include "model/CUndoStep.h"

#include <cstring>

namespace {
DWORD LastStepId = 0;
} // namespace

CUndoStep::CUndoStep(const char* name) : m_nId(++LastStepId), m_strName(name ? name : "") {
    m_nMemSize = DWORD(m_strName.GetLength()) + 32;
}

void CUndoStep::AddRecord(CBackup* pRecord) {
    m_records.Add(pRecord);
    m_nMemSize += pRecord->GetMemSize();
}
