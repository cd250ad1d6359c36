#include "MemberPairs.h"

#include <atomic>

#include "pathkit/MemberPairsTesting.h"

namespace {

std::atomic<std::size_t> limitInForce{memberpairs::DefaultMaxPairs};
std::atomic<std::size_t> peakHeld{0};

} // namespace

std::size_t memberpairs::MaxPairs() {
    return limitInForce.load(std::memory_order_relaxed);
}

void memberpairs::NoteHeld(std::size_t pairs) {
    std::size_t peak = peakHeld.load(std::memory_order_relaxed);
    while (pairs > peak &&
           !peakHeld.compare_exchange_weak(peak, pairs, std::memory_order_relaxed)) {
    }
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
    const std::size_t limit =
        pairs == 0 || pairs > memberpairs::DefaultMaxPairs ? memberpairs::DefaultMaxPairs : pairs;
    limitInForce.store(limit, std::memory_order_relaxed);
}
