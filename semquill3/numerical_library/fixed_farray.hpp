// Small arrays of fixed extents, column-major (first index fastest) and
// addressed from 1 like the arrays of the grid store, but held in place
// (no allocation): coefficient tables of a few hundred entries that hot loops
// rebuild at every grid point. Indices are bounds-checked in the checked build.
#pragma once

#include "common/one_based.hpp"

#include <array>
#include <cstddef>

namespace sq3 {

template <class T, int... Extents> class fixed_farray {
    static constexpr int rank = sizeof...(Extents);
    static constexpr std::array<int, rank> extents{Extents...};
    static constexpr std::size_t count = (static_cast<std::size_t>(Extents) * ...);
    using ix = bounds::located_index;

  public:
    // Element (i, j, ...); index d runs from 1 to extent(d).
    T& operator()(ix i, ix j) requires(rank == 2) { return v_[offset({i, j})]; }
    T& operator()(ix i, ix j, ix k) requires(rank == 3) { return v_[offset({i, j, k})]; }
    T& operator()(ix i, ix j, ix k, ix l) requires(rank == 4) { return v_[offset({i, j, k, l})]; }
    const T& operator()(ix i, ix j) const requires(rank == 2) { return v_[offset({i, j})]; }
    const T& operator()(ix i, ix j, ix k) const requires(rank == 3) { return v_[offset({i, j, k})]; }
    const T& operator()(ix i, ix j, ix k, ix l) const requires(rank == 4) { return v_[offset({i, j, k, l})]; }

    static constexpr int extent(int d) { return extents[static_cast<std::size_t>(d - 1)]; }
    T* data() { return v_.data(); }
    const T* data() const { return v_.data(); }
    std::array<T, count>& flat() { return v_; }
    const std::array<T, count>& flat() const { return v_; }
    void fill(const T& value) { v_.fill(value); }
    bool operator==(const fixed_farray&) const = default;

  private:
    // Column-major offset, as farray computes it.
    static std::size_t offset(const std::array<ix, rank>& idx) {
        std::size_t at = 0;
        for (int d = rank - 1; d >= 0; --d) {
            const auto u = static_cast<std::size_t>(d);
            bounds::check("fixed_farray", d + 1, idx[u], extents[u]);
            at = at * static_cast<std::size_t>(extents[u]) + static_cast<std::size_t>(idx[u].value - 1);
        }
        return at;
    }
    std::array<T, count> v_{};
};

} // namespace sq3
