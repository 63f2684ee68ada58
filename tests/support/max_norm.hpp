// The largest difference of two vectors (real or complex) relative to the
// largest magnitude of the second: max |a - b| / max |b|.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace test_support {

template <class T> double relative_difference(const std::vector<T>& a, const std::vector<T>& b) {
    double diff = 0.0, scale = 0.0;
    for (std::size_t k = 0; k < a.size(); ++k) {
        diff = std::max(diff, static_cast<double>(std::abs(a[k] - b[k])));
        scale = std::max(scale, static_cast<double>(std::abs(b[k])));
    }
    return diff / scale;
}

} // namespace test_support
