/*
 * Forwards the heap and global-memory test entry points to the two fault trackers, heapFaults()
 * and globalFaults(): arming refusals of coming requests, reading their request, refusal and
 * moved-byte counts, and resetting both together.
 */
#include "win32/KernelTesting.h"

#include "AllocationFaults.h"

void SdFailHeapRequests(int count, int after) {
    heapFaults().failNext(count, after);
}

void SdFailGlobalRequests(int count, int after) {
    globalFaults().failNext(count, after);
}

int SdHeapRequestCount() {
    return heapFaults().requests();
}

int SdHeapRefusedCount() {
    return heapFaults().refused();
}

std::uint64_t SdHeapMovedBytes() {
    return heapFaults().movedBytes();
}

int SdGlobalRequestCount() {
    return globalFaults().requests();
}

int SdGlobalRefusedCount() {
    return globalFaults().refused();
}

void SdResetMemoryTesting() {
    heapFaults().reset();
    globalFaults().reset();
}
