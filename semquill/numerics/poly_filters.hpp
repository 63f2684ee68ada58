// Polynomial spectral filters y = p(B) x with B = q A + u I, q = 2 / (emax - emin), u = -(emax + emin) q / 2,
// so that [emin, emax] maps onto [-1, 1]. A enters through the product callback with its three storage
// arrays; the caller supplies the work vectors (two of length n for the power filter, three for the
// recurrence) and every filter makes exactly degree products (one for the linear filter).
#pragma once

#include "numerics/sparse_library.hpp"

namespace semquill {

// y = B x.
void poly_rs_linear(const int& n, const double* x, double* y, void* const& a1, void* const& a2,
                    void* const& a3, RealCallback matmul, const double& emin, const double& emax);
void poly_ch_linear(const int& n, const complex8* x, complex8* y, void* const& a1, void* const& a2,
                    void* const& a3, ComplexCallback matmul, const double& emin, const double& emax);

// y = B^degree x; B x when degree <= 1.
void poly_rs_power(const int& n, const double* x, double* y, const int& degree, void* const& a1,
                   void* const& a2, void* const& a3, RealCallback matmul, double* work, const double& emin,
                   const double& emax);
void poly_ch_power(const int& n, const complex8* x, complex8* y, const int& degree, void* const& a1,
                   void* const& a2, void* const& a3, ComplexCallback matmul, complex8* work,
                   const double& emin, const double& emax);

// y = T_degree(B) x (Chebyshev) or P_degree(B) x (legendre); y = x when degree <= 0.
void poly_rs_recurrence(const int& n, const double* x, double* y, const int& degree, const bool& legendre,
                        void* const& a1, void* const& a2, void* const& a3, RealCallback matmul, double* work,
                        const double& emin, const double& emax);
void poly_ch_recurrence(const int& n, const complex8* x, complex8* y, const int& degree, const bool& legendre,
                        void* const& a1, void* const& a2, void* const& a3, ComplexCallback matmul,
                        complex8* work, const double& emin, const double& emax);

} // namespace semquill
