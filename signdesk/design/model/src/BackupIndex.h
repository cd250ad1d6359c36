#pragma once
// FindBackup's answers through an index by serial number, so that recording a step over a
// large design looks each object up once instead of searching the baseline for it. An open
// table of its own in one block: built anew for a step, it costs no allocation per record.

#include <cstdint>
#include <vector>

#include "mfc/CObArray.h"

class BackupIndex {
public:
    // Indexes every record of the baseline but its last (the document record).
    explicit BackupIndex(CObArray& baseline);
    // As FindBackup (baseline, serial, hint). A baseline that holds a serial twice (only a
    // damaged design does) is searched, as there the hint decides which record is found.
    int Find(DWORD serial, int hint) const;

private:
    struct Slot {
        DWORD serial;
        int at; // -1: empty
    };
    CObArray& m_baseline;
    std::vector<Slot> m_slots; // a power of two, at most half full
    bool m_bRepeats = false;

    std::size_t Home(DWORD serial) const;
};
