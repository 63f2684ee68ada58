// Dense matrices as the numerical routines take them: stored column by column
// (first index fastest) and addressed from 1. A view carries its own strides,
// so a section of a larger matrix (a block, a row of blocks, a transposed
// layout) is passed without a copy.
#pragma once

#include "common/one_based.hpp"

#include <array>
#include <cstddef>
#include <type_traits>
#include <vector>

namespace sq3 {

template <class T> class matrix_view {
  public:
    matrix_view() = default;
    // A contiguous column-major block of rows x cols elements.
    matrix_view(T* data, int rows, int cols) : matrix_view(data, rows, cols, 1, rows) {}
    matrix_view(T* data, int rows, int cols, std::ptrdiff_t row_stride, std::ptrdiff_t col_stride)
        : data_(data), rows_(rows), cols_(cols), row_stride_(row_stride), col_stride_(col_stride) {}

    // A view of mutable elements converts to a view of constant ones.
    template <class U>
    requires std::is_same_v<const U, T> matrix_view(const matrix_view<U>& v)
        : data_(v.data()), rows_(v.rows()), cols_(v.cols()), row_stride_(v.row_stride()),
          col_stride_(v.col_stride()) {}

    int rows() const { return rows_; }
    int cols() const { return cols_; }
    T* data() const { return data_; }
    std::ptrdiff_t row_stride() const { return row_stride_; }
    std::ptrdiff_t col_stride() const { return col_stride_; }

    // Element (i, j), 1 <= i <= rows(), 1 <= j <= cols().
    T& operator()(bounds::located_index i, bounds::located_index j) const {
        bounds::check("matrix_view", 1, i, rows_);
        bounds::check("matrix_view", 2, j, cols_);
        return data_[(i.value - 1) * row_stride_ + (j.value - 1) * col_stride_];
    }

  private:
    T* data_ = nullptr;
    int rows_ = 0;
    int cols_ = 0;
    std::ptrdiff_t row_stride_ = 1;
    std::ptrdiff_t col_stride_ = 0;
};

// An owning column-major matrix, for callers and tests that need storage.
template <class T> class matrix {
  public:
    matrix() = default;
    matrix(int rows, int cols, T value = T{})
        : rows_(rows), cols_(cols),
          v_(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), value) {}
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    T& operator()(bounds::located_index i, bounds::located_index j) { return v_[index(i, j)]; }
    const T& operator()(bounds::located_index i, bounds::located_index j) const { return v_[index(i, j)]; }
    matrix_view<T> view() { return {v_.data(), rows_, cols_}; }
    matrix_view<const T> view() const { return {v_.data(), rows_, cols_}; }
    operator matrix_view<T>() { return view(); }
    operator matrix_view<const T>() const { return view(); }
    T* data() { return v_.data(); }
    const T* data() const { return v_.data(); }

  private:
    std::size_t index(const bounds::located_index& i, const bounds::located_index& j) const {
        bounds::check("matrix", 1, i, rows_);
        bounds::check("matrix", 2, j, cols_);
        return static_cast<std::size_t>(i.value - 1) +
               static_cast<std::size_t>(j.value - 1) * static_cast<std::size_t>(rows_);
    }
    int rows_ = 0;
    int cols_ = 0;
    std::vector<T> v_;
};

// Three-vectors and 3 x 3 matrices of fixed size; m[i][j] is row i, column j
// (from 0).
using vector3 = std::array<double, 3>;
using matrix3 = std::array<std::array<double, 3>, 3>;

} // namespace sq3
