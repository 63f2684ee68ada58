// Callbacks of the it_jam eigensolver on the sparse store: the product with
// the negated scaled operator -D A D (D = diag(d)), whose lowest states are
// the highest of D A D, the smoothing preconditioners and the inner
// product. The product takes the sparse id of the caller's matrix (bound
// by the caller), so every stored matrix can be solved.
#pragma once

#include <complex>
#include <span>

namespace sq3::eigensolver_iter_routines {

using cplx = std::complex<double>;

// y = -D A D x with the complex Hermitian matrix id.
void matrix_vector_eigencg(int id, int n, std::span<const double> d, std::span<const cplx> x,
                           std::span<cplx> y);
// z = eight passes of w(i) = z(i) + (z(i - 6) + z(i + 6)) / 4 over g, the
// neighbours outside 1..n left out (six bands per grid point).
void precond_eigencg(int n, std::span<const cplx> g, std::span<cplx> z);
// The same with the neighbours `bands` entries apart: with `bands` unknowns
// per grid point, each entry is smoothed with the same band at the
// neighbouring points (six bands: precond_eigencg).
void band_precond_eigencg(int bands, int n, std::span<const cplx> g, std::span<cplx> z);
// The same with the nearest neighbours (one unknown per grid point).
void magsg_precond_eigencg(int n, std::span<const cplx> g, std::span<cplx> z);
// r = sum over i of conj(x_i) y_i.
void inner_product_eigencg(int n, std::span<const cplx> x, std::span<const cplx> y, cplx& r);

} // namespace sq3::eigensolver_iter_routines
