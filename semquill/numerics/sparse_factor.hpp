// Incomplete factorizations of band and block-band matrices (storage of numerics/sparse_library.hpp) and the
// preconditioner solves that apply them.
//
// An LDL factor F has the symmetric layout of its matrix: at the diagonal position of row i the inverted
// pivot 1/d(i), at the upper position (c, r) the multiplier U(c, r) = A(c, r) / d(c); M = U^T D U (complex:
// U^H D U). An LU factor (full storage, computed in place) holds L (unit lower) on the lower sides, U on the
// upper sides and the inverted pivots on the diagonal. Small pivots never stop a factorization: with g =
// max(1e-150, |tolerance|) a pivot of modulus at most g is replaced; only a pivot that is not a number stops
// the program.
#pragma once

#include "numerics/scalar.hpp"

namespace semquill {

// ---- Factorizations (no size check) ----
int sprs_factudu_core(const int& n, const int& nb, const double* A, double* F, const int* ioff,
                      const int* ptr, const int& modified, const double& shift, const double& tolerance);
int spch_factudu_core(const int& n, const int& nb, const complex8* A, complex8* F, const int* ioff,
                      const int* ptr, const int& modified, const double& shift, const double& tolerance);
int spblockrs_factudu_core(const int& bsize, const int& nblk, const int& ndiagMax, const int* ndiag,
                           const double* A, double* F, const int* ioff, const int* ptr, const int& modified,
                           const double& tolerance);
int spblockch_factudu_core(const int& bsize, const int& nblk, const int& ndiagMax, const int* ndiag,
                           const complex8* A, complex8* F, const int* ioff, const int* ptr,
                           const int& modified, const double& tolerance);
// In-place incomplete LU in full storage. Elimination rule: for each row r and each of its lower entries
// (r, c) in ascending column order, L(r, c) = A(r, c) / u(c), then L(r, c) U(c, t) is subtracted from the
// entry (r, t) of row r for every stored U(c, t) whose target (r, t) lies in the band pattern; updates
// outside the pattern are dropped (no fill-in). On a tridiagonal matrix nothing is dropped, so the factor is
// exact.
void spru_factlu_core(const int& n, const int& nb, double* A, const int* ioff, const int* ptr,
                      const double& tolerance);
void spcu_factlu_core(const int& n, const int& nb, complex8* A, const int* ioff, const int* ptr,
                      const double& tolerance);

// ---- Triangular substitutions (no size check); mirror 1 reads the lower sides, 0 the upper sides ----
void spr_lsolve_core(const int& n, const int& nb, const double* F, const int* ioff, const int* ptr,
                     const double* b, double* y, const int& mirror);
void spr_usolve_core(const int& n, const int& nb, const double* F, const int* ioff, const int* ptr, double* x,
                     const int& mirror);
void spr_udsolve_core(const int& n, const int& nb, const double* F, const int* ioff, const int* ptr,
                      double* x);
void spr_utdsolve_core(const int& n, const int& nb, const double* F, const int* ioff, const int* ptr,
                       const double* b, double* y);
void spc_lsolve_core(const int& n, const int& nb, const complex8* F, const int* ioff, const int* ptr,
                     const complex8* b, complex8* y, const int& mirror);
void spch_lsolve_core(const int& n, const int& nb, const complex8* F, const int* ioff, const int* ptr,
                      const complex8* b, complex8* y, const int& mirror);
void spc_usolve_core(const int& n, const int& nb, const complex8* F, const int* ioff, const int* ptr,
                     complex8* x, const int& mirror);
void spc_udsolve_core(const int& n, const int& nb, const complex8* F, const int* ioff, const int* ptr,
                      complex8* x);
void spc_utdsolve_core(const int& n, const int& nb, const complex8* F, const int* ioff, const int* ptr,
                       const complex8* b, complex8* y);
// The same substitutions under their second set of names; lower tests only the lowest bit.
void spc_unit_forward(const int& n, const int& nb, const complex8* F, const int* ioff, const int* ptr,
                      const complex8* b, complex8* x, const int& lower);
void spc_unit_forward_conj(const int& n, const int& nb, const complex8* F, const int* ioff, const int* ptr,
                           const complex8* b, complex8* x, const int& lower);
void spc_unit_backward(const int& n, const int& nb, const complex8* F, const int* ioff, const int* ptr,
                       complex8* x, const int& lower);
void spc_unit_backward_conj(const int& n, const int& nb, const complex8* F, const int* ioff, const int* ptr,
                            complex8* x, const int& lower);
void spc_diag_backward(const int& n, const int& nb, const complex8* F, const int* ioff, const int* ptr,
                       complex8* x);
void spc_diag_forward(const int& n, const int& nb, const complex8* F, const int* ioff, const int* ptr,
                      const complex8* b, complex8* x);
void spc_diag_backward_conj(const int& n, const int& nb, const complex8* F, const int* ioff, const int* ptr,
                            complex8* x);
void spc_diag_forward_conj(const int& n, const int& nb, const complex8* F, const int* ioff, const int* ptr,
                           const complex8* b, complex8* x);

// ---- Preconditioner solves x = M^-1 b (solver callback form: F, ioff, ptr, n, b, x) ----
#define SQ_SOLVE(name, T)                                                                                    \
    void name(void* const& F, void* const& ioff, void* const& ptr, const int& n, const T* b, T* x);
SQ_SOLVE(spr_ldl, double)
SQ_SOLVE(spr_lu, double)
SQ_SOLVE(spr_lutrans, double)
SQ_SOLVE(spr_diagsolve, double)
SQ_SOLVE(spblockr_ldl, double)
SQ_SOLVE(spblockr_diagsolve, double)
SQ_SOLVE(spc_ldl, complex8)
SQ_SOLVE(spc_lu, complex8)
SQ_SOLVE(spc_lutrans, complex8)
SQ_SOLVE(spc_diagsolve, complex8)
SQ_SOLVE(spblockc_ldl, complex8)
SQ_SOLVE(spblockc_diagsolve, complex8)
#undef SQ_SOLVE

} // namespace semquill
