// A double-complex test value held as another element kind: its real part for a real kind, the rounded
// value for single-precision complex.
#pragma once

#include <type_traits>

#include "numerics/scalar.hpp"

namespace kind_test {

template <class T> T asKind(const semquill::complex8& z) {
    if constexpr (std::is_arithmetic_v<T>) {
        return T(z.real());
    } else {
        return T(z);
    }
}

} // namespace kind_test
