#pragma once
// What the tools' benches report of their timings.

#include <algorithm>
#include <cstddef>
#include <vector>

// The q-quantile (0 to 1) of the times, the nearest rank; 0 for none.
inline double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(q * double(v.size() - 1) + 0.5))];
}
