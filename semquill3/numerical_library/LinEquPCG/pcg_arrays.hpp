// Vocabulary of the preconditioned conjugate-gradient package.
//
// The package works on the symmetric-pattern format: `ja` holds the row
// starts ja(1..n+1), ja(1) = n + 2, and behind them the columns j > i of row
// i (strict upper triangle, each pair {i, j} once); `a` holds the diagonal
// a(1..n), the kind of the matrix in a(n+1) and the upper values aligned
// with `ja`; a nonsymmetric matrix keeps its lower values, transposed, nza
// places behind the upper ones. The kind `iflag` is the integer part (toward
// zero) of the real part of a(n+1): 0 symmetric or Hermitian, negative
// diagonal, positive nonsymmetric.
//
// Every array counts from 1, as the format does: `fvec` views a span with
// 1-based element access, bounds-checked in the checked build. Arrays whose
// length depends on the matrix are std::vector ("resizable"; an empty vector
// is an absent array).
//
// The value families: `family::r` real, `family::c` complex without any
// conjugation (A equal to its transpose, or nonsymmetric), `family::h`
// complex Hermitian (one copy of every pair, the lower entry the conjugate).
#pragma once

#include "common/one_based.hpp"
#include "common/stop.hpp"

#include <cmath>
#include <complex>
#include <cstddef>
#include <new>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

namespace sq3::lin_equ_pcg {

using complex8 = std::complex<double>;

enum class family { r, c, h };

template <class T> class fvec {
  public:
    fvec(std::span<T> s) : p_(s.data()), n_(static_cast<long long>(s.size())) {}
    T& operator()(bounds::located_index i) const {
        bounds::check("LinEquPCG array", 0, i, n_);
        return p_[i.value - 1];
    }
    long long size() const { return n_; }

  private:
    T* p_;
    long long n_;
};

template <class T> fvec<T> one_based(std::vector<T>& v) {
    return fvec<T>(std::span<T>(v));
}
template <class T> fvec<const T> one_based(const std::vector<T>& v) {
    return fvec<const T>(std::span<const T>(v));
}

inline double real_part(double v) {
    return v;
}
inline double real_part(const complex8& v) {
    return v.real();
}
inline double conj_of(double v) {
    return v;
}
inline complex8 conj_of(const complex8& v) {
    return std::conj(v);
}

// Runs `allocate`; when memory runs out the run stops with `message`.
template <class F> void allocate_or_stop(std::string_view message, F&& allocate) {
    try {
        allocate();
    } catch (const std::bad_alloc&) {
        stop(message);
    }
}

// The kind of a matrix or factor from the entry after its diagonal.
template <class T> int kind_flag(const T& v) {
    return static_cast<int>(std::trunc(real_part(v)));
}

} // namespace sq3::lin_equ_pcg
