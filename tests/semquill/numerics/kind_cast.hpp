// Double-complex test values held as another element kind (the real part for a real kind, the rounded value
// for single-precision complex), and results of any kind widened back for comparison.
#pragma once

#include <type_traits>
#include <vector>

#include "numerics/scalar.hpp"

namespace kind_test {

template <class T> T asKind(const semquill::complex8& z) {
    if constexpr (std::is_arithmetic_v<T>) {
        return T(z.real());
    } else {
        return T(z);
    }
}

template <class T> std::vector<T> asKinds(const semquill::complex8* z, int count) {
    std::vector<T> out(count);
    for (int i = 0; i < count; ++i)
        out[i] = asKind<T>(z[i]);
    return out;
}

template <class T> std::vector<semquill::complex8> widened(const std::vector<T>& x) {
    return std::vector<semquill::complex8>(x.begin(), x.end());
}

} // namespace kind_test
