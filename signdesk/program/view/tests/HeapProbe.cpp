/*
 * Replaces the global operator new and delete with malloc-backed versions that keep a running
 * total of the usable bytes held. While at least one HeapProbe lives, each allocation raises a
 * shared peak when the total passes it. A probe resets that peak to the total at its start and
 * reports the rise above that start. All probes share one peak, so a nested probe also resets it
 * for an outer one.
 */
#include "HeapProbe.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::size_t> held{0};
std::atomic<std::size_t> peak{0};
std::atomic<int> probes{0};

void* Allocate(std::size_t n) {
    // A zero-byte request still gets a block, so each new returns a distinct non-null pointer.
    void* p = std::malloc(n != 0 ? n : 1);
    if (p == nullptr) throw std::bad_alloc();
    // fetch_add returns the old total, hence the second add. Release subtracts the same usable
    // size.
    const std::size_t now = held.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
    if (probes.load(std::memory_order_relaxed) > 0) {
        std::size_t seen = peak.load();
        // On failure compare_exchange_weak reloads seen, so the loop ends once another thread has
        // stored a higher peak.
        while (now > seen && !peak.compare_exchange_weak(seen, now)) {
        }
    }
    return p;
}

void Release(void* p) {
    if (p == nullptr) return;
    held.fetch_sub(malloc_usable_size(p));
    std::free(p);
}
} // namespace

HeapProbe::HeapProbe() : start_(held.load()) {
    peak = start_;
    ++probes;
}

HeapProbe::~HeapProbe() {
    --probes;
}

std::size_t HeapProbe::Peak() const {
    const std::size_t most = peak.load();
    return most > start_ ? most - start_ : 0;
}

void* operator new(std::size_t n) {
    return Allocate(n);
}
void* operator new[](std::size_t n) {
    return Allocate(n);
}
// The nothrow forms turn any failure of Allocate into a null result.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return Allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return Allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    Release(p);
}
void operator delete[](void* p) noexcept {
    Release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    Release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    Release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    Release(p);
}
