// Arrays of the grid store: column-major (first index fastest), indices from
// 1, extents fixed when the array is allocated. The solvers index the store
// with node indices (i, j, k), octants and addresses that all count from 1,
// so the arrays take those numbers as they are.
#pragma once

#include "common/one_based.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <new>
#include <span>
#include <type_traits>
#include <vector>

namespace sq3 {

template <class T, int Rank> class farray {
    static_assert(Rank >= 1 && Rank <= 6);
    static_assert(!std::is_same_v<T, bool>, "use char for logical arrays");
    using ix = bounds::located_index;

  public:
    farray() = default;
    explicit farray(const std::array<int, Rank>& extents, const T& value = T{}) { allocate(extents, value); }

    // Gives the array its extents (each >= 0) and fills it with value. An
    // element count past what a vector can hold is an allocation failure
    // (std::bad_alloc), never a product that wraps round to a small array.
    void allocate(const std::array<int, Rank>& extents, const T& value = T{}) {
        std::size_t n = 1;
        bool too_many = false;
        for (int d = 0; d < Rank; ++d) {
            extent_[static_cast<std::size_t>(d)] =
                extents[static_cast<std::size_t>(d)] > 0 ? extents[static_cast<std::size_t>(d)] : 0;
            too_many = too_many || __builtin_mul_overflow(
                                       n, static_cast<std::size_t>(extent_[static_cast<std::size_t>(d)]), &n);
        }
        if (too_many || n > v_.max_size()) {
            deallocate();
            throw std::bad_alloc();
        }
        v_.assign(n, value);
        allocated_ = true;
    }
    void deallocate() {
        v_.clear();
        v_.shrink_to_fit();
        extent_ = {};
        allocated_ = false;
    }
    bool allocated() const { return allocated_; }
    // Whether the array is allocated with exactly these extents.
    bool has_extents(const std::array<int, Rank>& extents) const { return allocated_ && extent_ == extents; }

    // Extent along dimension d (from 1).
    int extent(bounds::located_index d) const { return at1(extent_, d); }
    std::size_t size() const { return v_.size(); }

    // Element (i, j, ...); index d runs from 1 to extent(d).
    T& operator()(ix i) requires(Rank == 1) { return v_[offset({i})]; }
    T& operator()(ix i, ix j) requires(Rank == 2) { return v_[offset({i, j})]; }
    T& operator()(ix i, ix j, ix k) requires(Rank == 3) { return v_[offset({i, j, k})]; }
    T& operator()(ix i, ix j, ix k, ix l) requires(Rank == 4) { return v_[offset({i, j, k, l})]; }
    const T& operator()(ix i) const requires(Rank == 1) { return v_[offset({i})]; }
    const T& operator()(ix i, ix j) const requires(Rank == 2) { return v_[offset({i, j})]; }
    const T& operator()(ix i, ix j, ix k) const requires(Rank == 3) { return v_[offset({i, j, k})]; }
    const T& operator()(ix i, ix j, ix k, ix l) const requires(Rank == 4) { return v_[offset({i, j, k, l})]; }
    T& operator()(ix i, ix j, ix k, ix l, ix m) requires(Rank == 5) { return v_[offset({i, j, k, l, m})]; }
    const T& operator()(ix i, ix j, ix k, ix l, ix m) const requires(Rank == 5) {
        return v_[offset({i, j, k, l, m})];
    }
    T& operator()(ix i, ix j, ix k, ix l, ix m, ix n) requires(Rank == 6) {
        return v_[offset({i, j, k, l, m, n})];
    }
    const T& operator()(ix i, ix j, ix k, ix l, ix m, ix n) const requires(Rank == 6) {
        return v_[offset({i, j, k, l, m, n})];
    }

    T* data() { return v_.data(); }
    const T* data() const { return v_.data(); }
    std::span<T> flat() { return v_; }
    std::span<const T> flat() const { return v_; }
    auto begin() { return v_.begin(); }
    auto end() { return v_.end(); }
    auto begin() const { return v_.begin(); }
    auto end() const { return v_.end(); }
    void fill(const T& value) { std::fill(v_.begin(), v_.end(), value); }

  private:
    // Column-major offset: the first index runs fastest.
    std::size_t offset(const std::array<ix, Rank>& idx) const {
        std::size_t at = 0;
        for (int d = Rank - 1; d >= 0; --d) {
            const auto u = static_cast<std::size_t>(d);
            bounds::check("farray", d + 1, idx[u], extent_[u]);
            at = at * static_cast<std::size_t>(extent_[u]) + static_cast<std::size_t>(idx[u].value - 1);
        }
        return at;
    }

    std::array<int, Rank> extent_{};
    std::vector<T> v_;
    bool allocated_ = false;
};

template <class T> using array1 = farray<T, 1>;
template <class T> using array2 = farray<T, 2>;
template <class T> using array3 = farray<T, 3>;
template <class T> using array4 = farray<T, 4>;

} // namespace sq3
