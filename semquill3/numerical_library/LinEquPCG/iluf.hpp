// Numeric incomplete factorisation on a fixed fill pattern ju (layout of ja,
// columns ascending). The factor u: pivots u(1..n); u(n+1) the kind (0
// symmetric or Hermitian, nzu nonsymmetric, the matrix's own negative value
// diagonal); u(k) = U(i, ju(k)); nonsymmetric u(k + nzu) = L(ju(k), i), both
// not divided by the pivot. M = (D+U)^T D^-1 (D+U), (D+U)^H D^-1 (D+U),
// (D+L) D^-1 (D+U) or D. Updates outside the pattern are skipped.
//
// ierr: 0, or the row of a zero pivot. Symmetric kinds end at the first;
// a nonsymmetric factor goes on past a zero pivot of a row without entries
// (no later row divides by it) and ends at one of a row with entries, so no
// division by zero is ever made.
#pragma once

#include "numerical_library/LinEquPCG/pcg_arrays.hpp"

#include <span>
#include <vector>

namespace sq3::mod_iluf {

using lin_equ_pcg::complex8;

void iluf_r(int n, std::span<const int> ja, std::span<const double> a, std::span<const int> ju,
            std::vector<double>& u, int& ierr);
void iluf_c(int n, std::span<const int> ja, std::span<const complex8> a, std::span<const int> ju,
            std::vector<complex8>& u, int& ierr);
// Hermitian; a nonsymmetric kind stops the run.
void iluf_h(int n, std::span<const int> ja, std::span<const complex8> a, std::span<const int> ju,
            std::vector<complex8>& u, int& ierr);

} // namespace sq3::mod_iluf

namespace sq3::mod_ilus {

using lin_equ_pcg::complex8;

// x = M^-1 b, or the transposed solve for itrans != 0 (for a Hermitian
// factor: the complex conjugate of M). b is only read.
void ilus_r(int itrans, int n, std::span<const int> ju, std::span<const double> u, std::span<double> x,
            std::span<const double> b);
void ilus_c(int itrans, int n, std::span<const int> ju, std::span<const complex8> u, std::span<complex8> x,
            std::span<const complex8> b);
void ilus_h(int itrans, int n, std::span<const int> ju, std::span<const complex8> u, std::span<complex8> x,
            std::span<const complex8> b);

} // namespace sq3::mod_ilus
