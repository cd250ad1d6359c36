/*
 * Maps each serial to its position in the baseline, covering every record but the last. It uses an
 * open-addressed table that probes linearly from a multiplicative home slot. If a serial appears
 * twice, the table is ignored and Find falls back to FindBackup's linear search. Building the
 * table and each slot a lookup visits add to CBackup's count of records looked at.
 */
#include "BackupIndex.h"

#include "model/CBackup.h"

BackupIndex::BackupIndex(CObArray& baseline) : m_baseline(baseline) {
    const int end = baseline.GetSize() - 1;
    std::size_t size = 16;
    // The table doubles from 16 until it has at least twice as many slots as records; for example,
    // 100 records give 256 slots.
    while (end > 0 && size < 2 * std::size_t(end))
        size *= 2;
    m_slots.assign(size, Slot{0, -1});
    if (end > 0) CBackup::CountRecordsLookedAt(std::uint64_t(end));
    for (int i = 0; i < end; ++i) {
        const DWORD serial = static_cast<CBackup*>(baseline.GetAt(i))->m_nSerial;
        for (std::size_t s = Home(serial);; s = (s + 1) & (m_slots.size() - 1)) {
            if (m_slots[s].at < 0) {
                m_slots[s] = Slot{serial, i};
                break;
            }
            if (m_slots[s].serial == serial) {
                m_bRepeats = true;
                break;
            }
        }
    }
}

std::size_t BackupIndex::Home(DWORD serial) const {
    // Serials are mostly consecutive: a multiplicative hash spreads them over the table.
    return std::size_t((std::uint64_t(serial) * 0x9E3779B97F4A7C15ull) >> 32) &
           (m_slots.size() - 1);
}

int BackupIndex::Find(DWORD serial, int hint) const {
    if (m_bRepeats) return FindBackup(m_baseline, serial, hint);
    if (m_baseline.GetSize() < 2) return -1;
    for (std::size_t s = Home(serial);; s = (s + 1) & (m_slots.size() - 1)) {
        CBackup::CountRecordsLookedAt(1);
        if (m_slots[s].at < 0) return -1;
        if (m_slots[s].serial == serial) return m_slots[s].at;
    }
}
