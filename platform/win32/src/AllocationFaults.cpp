/*
 * Counts memory requests and moved bytes under one mutex, and refuses a run of requests a test
 * chooses. failNext arms the run, admit uses it up, and reset clears every counter. heapFaults and
 * globalFaults each hold their own instance, made on first use.
 */
#include "AllocationFaults.h"

#include <algorithm>

bool AllocationFaults::admit() {
    std::lock_guard lock(mutex_);
    ++requests_;
    // With failNext(2, 1) the first request passes, the next two are refused and later ones pass.
    // skip_ only counts down while a failure is still armed.
    if (fail_ > 0) {
        if (skip_ > 0) {
            --skip_;
        } else {
            --fail_;
            ++refused_;
            return false;
        }
    }
    return true;
}

void AllocationFaults::noteRefused() {
    std::lock_guard lock(mutex_);
    ++refused_;
}

void AllocationFaults::noteMoved(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    movedBytes_ += bytes;
}

void AllocationFaults::failNext(int count, int after) {
    std::lock_guard lock(mutex_);
    fail_ = std::max(count, 0);
    skip_ = std::max(after, 0);
}

int AllocationFaults::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

int AllocationFaults::refused() const {
    std::lock_guard lock(mutex_);
    return refused_;
}

std::uint64_t AllocationFaults::movedBytes() const {
    std::lock_guard lock(mutex_);
    return movedBytes_;
}

void AllocationFaults::reset() {
    std::lock_guard lock(mutex_);
    requests_ = refused_ = skip_ = fail_ = 0;
    movedBytes_ = 0;
}

AllocationFaults& heapFaults() {
    static AllocationFaults faults;
    return faults;
}

AllocationFaults& globalFaults() {
    static AllocationFaults faults;
    return faults;
}
