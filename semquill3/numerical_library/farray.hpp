// Arrays of the grid store: column-major (first index fastest), indices from
// 1, extents fixed when the array is allocated. The solvers index the store
// with node indices (i, j, k), octants and addresses that all count from 1,
// so the arrays take those numbers as they are.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <type_traits>
#include <vector>

namespace sq3 {

template <class T, int Rank> class farray {
    static_assert(Rank >= 1 && Rank <= 4);
    static_assert(!std::is_same_v<T, bool>, "use char for logical arrays");

  public:
    farray() = default;
    explicit farray(const std::array<int, Rank>& extents, const T& value = T{}) { allocate(extents, value); }

    // Gives the array its extents (each >= 0) and fills it with value.
    void allocate(const std::array<int, Rank>& extents, const T& value = T{}) {
        std::size_t n = 1;
        for (int d = 0; d < Rank; ++d) {
            extent_[static_cast<std::size_t>(d)] =
                extents[static_cast<std::size_t>(d)] > 0 ? extents[static_cast<std::size_t>(d)] : 0;
            n *= static_cast<std::size_t>(extent_[static_cast<std::size_t>(d)]);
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

    // Extent along dimension d (from 1).
    int extent(int d) const { return extent_[static_cast<std::size_t>(d - 1)]; }
    std::size_t size() const { return v_.size(); }

    template <class... I>
    requires(sizeof...(I) == Rank) T& operator()(I... idx) { return v_[offset(static_cast<int>(idx)...)]; }
    template <class... I>
    requires(sizeof...(I) == Rank) const T& operator()(I... idx) const {
        return v_[offset(static_cast<int>(idx)...)];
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
    std::size_t offset(int i) const { return static_cast<std::size_t>(i - 1); }
    std::size_t offset(int i, int j) const {
        return static_cast<std::size_t>(i - 1) +
               static_cast<std::size_t>(extent_[0]) * static_cast<std::size_t>(j - 1);
    }
    std::size_t offset(int i, int j, int k) const {
        return static_cast<std::size_t>(i - 1) +
               static_cast<std::size_t>(extent_[0]) *
                   (static_cast<std::size_t>(j - 1) +
                    static_cast<std::size_t>(extent_[1]) * static_cast<std::size_t>(k - 1));
    }
    std::size_t offset(int i, int j, int k, int l) const {
        return static_cast<std::size_t>(i - 1) +
               static_cast<std::size_t>(extent_[0]) *
                   (static_cast<std::size_t>(j - 1) +
                    static_cast<std::size_t>(extent_[1]) *
                        (static_cast<std::size_t>(k - 1) +
                         static_cast<std::size_t>(extent_[2]) * static_cast<std::size_t>(l - 1)));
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
