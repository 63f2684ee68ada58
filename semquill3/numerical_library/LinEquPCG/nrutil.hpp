// Growth of the package's resizable arrays: a new length that keeps the
// leading values. An array that already has the length is left alone (its
// storage too); length 0 releases the storage.
#pragma once

#include "numerical_library/LinEquPCG/pcg_arrays.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace sq3::mod_nrutil {

template <class T> void reallocate(std::vector<T>& p, int n, std::string_view name = "reallocate") {
    const std::size_t len = n > 0 ? static_cast<std::size_t>(n) : 0;
    if (p.size() == len) return;
    lin_equ_pcg::allocate_or_stop(std::string(name) + ": problem in attempt to allocate memory",
                                  [&] { p.resize(len); });
    if (len == 0) p.shrink_to_fit();
}

inline void reallocate_iv(std::vector<int>& p, int n) {
    reallocate(p, n, "reallocate_iv");
}
inline void reallocate_rv(std::vector<double>& p, int n) {
    reallocate(p, n, "reallocate_rv");
}
inline void reallocate_cv(std::vector<lin_equ_pcg::complex8>& p, int n) {
    reallocate(p, n, "reallocate_cv");
}

} // namespace sq3::mod_nrutil
