#pragma once
// Counts memory requests and the bytes resizing moved, and refuses the requests a test asked
// to fail.

#include <cstddef>
#include <cstdint>
#include <mutex>

class AllocationFaults {
public:
    // True when the request may go ahead; counts it either way.
    bool admit();
    // A request that was admitted but could not be served.
    void noteRefused();
    // A resize that left the block at another address, carrying `bytes` over.
    void noteMoved(std::size_t bytes);

    void failNext(int count, int after);
    int requests() const;
    int refused() const;
    std::uint64_t movedBytes() const;
    void reset();

private:
    mutable std::mutex mutex_;
    int requests_ = 0;
    int refused_ = 0;
    std::uint64_t movedBytes_ = 0;
    int skip_ = 0;
    int fail_ = 0;
};

AllocationFaults& heapFaults();
AllocationFaults& globalFaults();
