// Arrays of the NEGF state: column-major (first index fastest), every index
// with its own lower bound, extents fixed when the array is allocated. Most
// indices run from 1 (grid point, energy, contact); the diagonal distance of
// the banded self-energies runs from -nr_dself and that of the coupling
// tables from 0, so the arrays take those numbers as they are.
//
// The storage comes zeroed from the system: the large Green's functions cost
// no memory before they are written. An allocation the system refuses is
// reported to the caller (allocate() returns false) instead of thrown, so
// that the NEGF driver can name the group of arrays it was allocating.
//
// In the checked build every element access compares its indices with the
// bounds and, outside them, names the place of the access and aborts.
#pragma once

#include "common/one_based.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <type_traits>

namespace sq3 {

template <class T, int Rank> class negf_array {
    static_assert(Rank >= 1 && Rank <= 5);
    static_assert(std::is_trivially_copyable_v<T>, "zeroed storage needs plain values");
    using ix = bounds::located_index;

  public:
    using bounds_type = std::array<int, Rank>;

    negf_array() = default;

    // Gives the array the bounds lower(d)..upper(d) (an upper bound below its
    // lower bound gives extent 0) and zeroes it. False when the array is
    // still allocated or the system refuses the storage; the array is then
    // unchanged.
    bool allocate(const bounds_type& lower, const bounds_type& upper) {
        if (allocated_) return false;
        bounds_type extent{};
        std::size_t n = 1;
        for (std::size_t d = 0; d < Rank; ++d) {
            const long long e = std::max(0LL, static_cast<long long>(upper[d]) - lower[d] + 1);
            if (e > INT_MAX) return false;
            extent[d] = static_cast<int>(e);
            if (__builtin_mul_overflow(n, static_cast<std::size_t>(extent[d]), &n)) return false;
        }
        std::size_t bytes = 0;
        if (__builtin_mul_overflow(n, sizeof(T), &bytes)) return false;
        T* p = n == 0 ? nullptr : static_cast<T*>(std::calloc(n, sizeof(T)));
        if (n != 0 && p == nullptr) return false;
        v_.reset(p);
        size_ = n;
        lower_ = lower;
        extent_ = extent;
        allocated_ = true;
        return true;
    }
    // The same with every lower bound 1.
    bool allocate(const bounds_type& upper) {
        bounds_type ones;
        ones.fill(1);
        return allocate(ones, upper);
    }
    void deallocate() {
        v_.reset();
        size_ = 0;
        lower_ = {};
        extent_ = {};
        allocated_ = false;
    }
    bool allocated() const { return allocated_; }

    // Bounds and extent along dimension d (from 1).
    int lbound(ix d) const { return at1(lower_, d); }
    int ubound(ix d) const { return at1(lower_, d) + at1(extent_, d) - 1; }
    int extent(ix d) const { return at1(extent_, d); }
    std::size_t size() const { return size_; }

    T& operator()(ix i) requires(Rank == 1) { return v_.get()[offset({i})]; }
    T& operator()(ix i, ix j) requires(Rank == 2) { return v_.get()[offset({i, j})]; }
    T& operator()(ix i, ix j, ix k) requires(Rank == 3) { return v_.get()[offset({i, j, k})]; }
    T& operator()(ix i, ix j, ix k, ix l) requires(Rank == 4) { return v_.get()[offset({i, j, k, l})]; }
    T& operator()(ix i, ix j, ix k, ix l, ix m) requires(Rank == 5) {
        return v_.get()[offset({i, j, k, l, m})];
    }
    const T& operator()(ix i) const requires(Rank == 1) { return v_.get()[offset({i})]; }
    const T& operator()(ix i, ix j) const requires(Rank == 2) { return v_.get()[offset({i, j})]; }
    const T& operator()(ix i, ix j, ix k) const requires(Rank == 3) { return v_.get()[offset({i, j, k})]; }
    const T& operator()(ix i, ix j, ix k, ix l) const requires(Rank == 4) {
        return v_.get()[offset({i, j, k, l})];
    }
    const T& operator()(ix i, ix j, ix k, ix l, ix m) const requires(Rank == 5) {
        return v_.get()[offset({i, j, k, l, m})];
    }

    T* data() { return v_.get(); }
    const T* data() const { return v_.get(); }
    std::span<T> flat() { return {v_.get(), size_}; }
    std::span<const T> flat() const { return {v_.get(), size_}; }
    T* begin() { return v_.get(); }
    T* end() { return v_.get() + size_; }
    const T* begin() const { return v_.get(); }
    const T* end() const { return v_.get() + size_; }
    void fill(const T& value) {
        for (T& x : flat())
            x = value;
    }

  private:
    struct release {
        void operator()(T* p) const { std::free(p); }
    };

    std::size_t offset(const std::array<ix, Rank>& idx) const {
        std::size_t at = 0;
        for (int d = Rank - 1; d >= 0; --d) {
            const auto u = static_cast<std::size_t>(d);
            const long long shifted = idx[u].value - lower_[u];
            if constexpr (bounds::checked) {
                if (shifted < 0 || shifted >= extent_[u]) out_of_bounds(d + 1, idx[u]);
            }
            at = at * static_cast<std::size_t>(extent_[u]) + static_cast<std::size_t>(shifted);
        }
        return at;
    }

    [[noreturn]] void out_of_bounds(int dimension, const ix& i) const {
        const auto u = static_cast<std::size_t>(dimension - 1);
        std::fprintf(stderr, "%s:%u: index out of bounds: negf_array index %d is %lld, outside %d..%d\n",
                     i.where.file_name(), static_cast<unsigned>(i.where.line()), dimension, i.value,
                     lower_[u], lower_[u] + extent_[u] - 1);
        std::fflush(stderr);
        std::abort();
    }

    std::unique_ptr<T, release> v_;
    std::size_t size_ = 0;
    bounds_type lower_{};
    bounds_type extent_{};
    bool allocated_ = false;
};

} // namespace sq3
