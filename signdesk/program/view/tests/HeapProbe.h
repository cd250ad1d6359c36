#pragma once
// The test program's own operator new and delete count the bytes the program holds in blocks
// of theirs (as malloc sized them). A probe tells the most held at once while it lives, above
// what was held when it began.

#include <cstddef>

class HeapProbe {
public:
    HeapProbe();
    ~HeapProbe();
    HeapProbe(const HeapProbe&) = delete;
    HeapProbe& operator=(const HeapProbe&) = delete;
    std::size_t Peak() const;

private:
    std::size_t start_;
};
