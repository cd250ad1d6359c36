#pragma once
// Raw block allocation shared by private heaps and global memory.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>

// Requests above this are refused outright rather than handed to the C allocator; it is far
// beyond anything the system asks for and below what the sanitizer allocator accepts.
constexpr std::size_t kLargestMemoryRequest = std::size_t(1) << 40;

// Blocks this large (pictures, mostly) are asked to be backed by huge pages: filling one
// then takes a page fault per 2 MB instead of per 4 KB.
constexpr std::size_t kHugePageBlock = std::size_t(4) << 20;

inline void adviseHugePages(void* block, std::size_t bytes) {
    if (!block || bytes < kHugePageBlock) return;
    constexpr std::uintptr_t page = 4096;
    const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(block) + page - 1) & ~(page - 1);
    const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(page - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

// A fresh block of at least one byte (so that zero-sized blocks still have distinct
// addresses), or null.
inline void* allocateBlock(std::size_t bytes, bool zero) {
    if (bytes > kLargestMemoryRequest) return nullptr;
    std::size_t n = bytes == 0 ? 1 : bytes;
    void* block = zero ? std::calloc(1, n) : std::malloc(n);
    adviseHugePages(block, n);
    return block;
}

// The block resized to `bytes`, grown where it lies when the C allocator can (large blocks are
// remapped rather than copied), else moved; null with the old block untouched on failure. The
// bytes past oldBytes are zeroed on request.
inline void* reallocateBlock(void* block, std::size_t oldBytes, std::size_t bytes, bool zero) {
    if (bytes > kLargestMemoryRequest) return nullptr;
    void* grown = std::realloc(block, bytes == 0 ? 1 : bytes);
    if (grown && zero && bytes > oldBytes)
        std::memset(static_cast<char*>(grown) + oldBytes, 0, bytes - oldBytes);
    return grown;
}
