/*
 * Keeps the process-wide counters of the member-pair search: the pair limit in force, the peak of
 * pairs held by one search, the peak held by a contour search, and a running total of grid entries
 * visited. The Sd functions read and reset them for tests. Every access is relaxed, so each value
 * is a lone count with no ordering against other memory.
 */
#include "MemberPairs.h"

#include <atomic>

#include "pathkit/MemberPairsTesting.h"

namespace {

std::atomic<std::size_t> limitInForce{memberpairs::DefaultMaxPairs};
std::atomic<std::size_t> peakHeld{0};
std::atomic<std::size_t> subPathPeakHeld{0};
std::atomic<std::size_t> gridVisits{0};

// Raises the stored peak to held only when held is larger. A failed compare_exchange reloads peak,
// so the loop ends once the stored value is at least held, even while other threads raise it.
void NotePeak(std::atomic<std::size_t>& peakOf, std::size_t held) {
    std::size_t peak = peakOf.load(std::memory_order_relaxed);
    while (held > peak && !peakOf.compare_exchange_weak(peak, held, std::memory_order_relaxed)) {
    }
}

} // namespace

std::size_t memberpairs::MaxPairs() {
    return limitInForce.load(std::memory_order_relaxed);
}

void memberpairs::NoteHeld(std::size_t pairs) {
    NotePeak(peakHeld, pairs);
}

void memberpairs::NoteSubPathPairsHeld(std::size_t pairs) {
    NotePeak(subPathPeakHeld, pairs);
}

void memberpairs::NoteGridVisits(std::size_t entries) {
    // Unlike the peaks, visits add up until reset.
    gridVisits.fetch_add(entries, std::memory_order_relaxed);
}

std::size_t SdMemberPairsPeak() {
    return peakHeld.load(std::memory_order_relaxed);
}

void SdResetMemberPairsPeak() {
    peakHeld.store(0, std::memory_order_relaxed);
}

std::size_t SdMemberPairsLimit() {
    return memberpairs::MaxPairs();
}

void SdSetMemberPairsLimit(std::size_t pairs) {
    // Zero or anything above the default restores the default, so a test can lower the limit but
    // never raise it: 100 sets 100, while 0 sets DefaultMaxPairs.
    const std::size_t limit =
        pairs == 0 || pairs > memberpairs::DefaultMaxPairs ? memberpairs::DefaultMaxPairs : pairs;
    limitInForce.store(limit, std::memory_order_relaxed);
}

std::size_t SdSubPathPairsPeak() {
    return subPathPeakHeld.load(std::memory_order_relaxed);
}

void SdResetSubPathPairsPeak() {
    subPathPeakHeld.store(0, std::memory_order_relaxed);
}

std::size_t SdContourGridVisits() {
    return gridVisits.load(std::memory_order_relaxed);
}

void SdResetContourGridVisits() {
    gridVisits.store(0, std::memory_order_relaxed);
}
