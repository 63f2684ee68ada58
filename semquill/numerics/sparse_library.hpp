// The sparse library: band and block-band matrices of the finite-volume operators, kept as arrays that the
// caller owns, and one active matrix per family whose sizes the library remembers.
//
// Vocabulary and index base (all 1-based, as the tables are laid out):
// - A band matrix of order n has a main diagonal and nb band pairs at offsets ioff(1) < ... < ioff(nb) above
//   and below it. ioff runs over 0..nb+1 with ioff(0) = 0 and the end entry ioff(nb+1) = n.
// - The pointer table ptr runs over -nb..nb. The entry at distance ioff(k) from the diagonal lies at
//   values(ptr(+-k) + max(row, column)): +k above the diagonal, -k below it. The symmetric table has
//   ptr(-k) = ptr(k), so reading below the diagonal gives the mirrored upper entry (conjugated by the
//   hermitian complex routines); the full table keeps both sides.
// - A block-band matrix has nblk x nblk blocks of order bsize; every present block is a band matrix, ndiag(I,
// J)
//   gives its band count (-1 for an absent block) and the tables ioff_block(0..ndiagMax+1, I, J) and
//   ptr_block(-ndiagMax..ndiagMax, I, J) (first index fastest) its offsets and value positions.
//
// Arrays are passed as the address of their first element (ioff at ioff(0), ptr at ptr(-nb), values at
// values(1)). Routines whose name ends in _core take n and nb first and check nothing; the other routines
// compare the vector length with the active matrix and stop with "<name>: Wrong input size.". Products and
// preconditioner solves take the solver callback form: three pass-through values (values or factor, ioff,
// ptr), the length, the input vector and the output vector. Nothing here allocates except the LAPACK
// workspaces of the tridiagonal routines.
#pragma once

#include "numerics/scalar.hpp"

namespace semquill {

// The callback form of products and preconditioners that the iterative solvers call.
using RealCallback = void (*)(void* const&, void* const&, void* const&, const int&, const double*, double*);
using ComplexCallback = void (*)(void* const&, void* const&, void* const&, const int&, const complex8*,
                                 complex8*);

// Active-matrix state of the four families.
struct BandState {
    int n = 0;
    int nb = 0;
};
struct BlockState {
    int nblk = 0;
    int bsize = 0;
    int ndiagmax = 0;
    const int* ndiag = nullptr; // the caller's table, (1..nblk, 1..nblk)
};
const BandState& spr_state();
const BandState& spc_state();
const BlockState& spblockr_state();
const BlockState& spblockc_state();
// Forgets every active matrix (the state before the first activation).
void sparse_reset();

void spr_use(const int& n, const int& nb);
void spc_use(const int& n, const int& nb);
void spblockr_use(const int& nblk, const int& bsize, const int& ndiagMax, const int* ndiag);
void spblockc_use(const int& nblk, const int& bsize, const int& ndiagMax, const int* ndiag);

// ---- Band product kernels: (n, nb, values, ioff, ptr, x, y) ----
#define SQ_BAND_PRODUCT(name, T)                                                                             \
    void name(const int& n, const int& nb, const T* values, const int* ioff, const int* ptr, const T* x,     \
              T* y);
// Real: y = A x, A^T x; y += A x, A^T x; y -= A x, A^T x.
SQ_BAND_PRODUCT(spr_matmul_core, double)
SQ_BAND_PRODUCT(spr_tmatmul_core, double)
SQ_BAND_PRODUCT(spr_matmul_add_core, double)
SQ_BAND_PRODUCT(spr_tmatmul_add_core, double)
SQ_BAND_PRODUCT(spr_matmul_sub_core, double)
SQ_BAND_PRODUCT(spblockr_matmul_core, double)
SQ_BAND_PRODUCT(spblockr_tmatmul_core, double)
SQ_BAND_PRODUCT(spblockr_submul_core, double)
SQ_BAND_PRODUCT(spblockr_tsubmul_core, double)
// Complex, full storage: y = A x, A^T x, conj(A) x, A^H x; the same added to y; and subtracted from y.
SQ_BAND_PRODUCT(spc_matmul_core, complex8)
SQ_BAND_PRODUCT(spc_tmatmul_core, complex8)
SQ_BAND_PRODUCT(spc_cmatmul_core, complex8)
SQ_BAND_PRODUCT(spc_hmatmul_core, complex8)
SQ_BAND_PRODUCT(spc_matmul_add_core, complex8)
SQ_BAND_PRODUCT(spc_tmatmul_add_core, complex8)
SQ_BAND_PRODUCT(spc_cmatmul_add_core, complex8)
SQ_BAND_PRODUCT(spc_hmatmul_add_core, complex8)
SQ_BAND_PRODUCT(spblockc_matmul_core, complex8)
SQ_BAND_PRODUCT(spblockc_tmatmul_core, complex8)
SQ_BAND_PRODUCT(spblockc_cmatmul_core, complex8)
SQ_BAND_PRODUCT(spblockc_hmatmul_core, complex8)
SQ_BAND_PRODUCT(spblockc_submul_core, complex8)
SQ_BAND_PRODUCT(spblockc_tsubmul_core, complex8)
SQ_BAND_PRODUCT(spblockc_csubmul_core, complex8)
SQ_BAND_PRODUCT(spblockc_hsubmul_core, complex8)
// Complex hermitian, symmetric storage (the entry below the diagonal is the conjugate of the stored one):
// y = A x, conj(A) x; added; subtracted. The diagonal is used as stored.
SQ_BAND_PRODUCT(spch_matmul_core, complex8)
SQ_BAND_PRODUCT(spch_cmatmul_core, complex8)
SQ_BAND_PRODUCT(spch_addmul_core, complex8)
SQ_BAND_PRODUCT(spch_caddmul_core, complex8)
SQ_BAND_PRODUCT(spch_submul_core, complex8)
SQ_BAND_PRODUCT(spch_csubmul_core, complex8)
#undef SQ_BAND_PRODUCT

// ---- Band scalings, sums and transposes ----
// A := diag(dl) A diag(dr); the lower sides only when symmetric is 0.
void spr_2diagmul_core(const int& n, const int& nb, double* values, const int* ioff, const int* ptr,
                       const double* dl, const double* dr, const int& symmetric);
void spc_2diagmul_core(const int& n, const int& nb, complex8* values, const int* ioff, const int* ptr,
                       const double* dl, const double* dr, const int& symmetric);
// A := diag(d) A, every stored entry of row i times d(i).
void spr_diaglmul_core(const int& n, const int& nb, double* values, const int* ioff, const int* ptr,
                       const double* d);
void spc_diaglmul_core(const int& n, const int& nb, complex8* values, const int* ioff, const int* ptr,
                       const double* d);
// r(j) += sum of |A(i, j)| over the stored off-diagonal entries of column j; r is not cleared.
void spr_abssum_core(const int& n, const int& nb, const double* values, const int* ioff, const int* ptr,
                     double* r);
void spc_abssum_core(const int& n, const int& nb, const complex8* values, const int* ioff, const int* ptr,
                     double* r);
inline void spr_absrowsum_core(const int& n, const int& nb, const double* values, const int* ioff,
                               const int* ptr, double* r) {
    spr_abssum_core(n, nb, values, ioff, ptr, r);
}
inline void spc_absrowsum_core(const int& n, const int& nb, const complex8* values, const int* ioff,
                               const int* ptr, double* r) {
    spc_abssum_core(n, nb, values, ioff, ptr, r);
}
// Exchanges the upper and the lower side of every band (full storage: A := A^T, no conjugation).
void spr_transpose_core(const int& n, const int& nb, double* values, const int* ioff, const int* ptr);
void spc_transpose_core(const int& n, const int& nb, complex8* values, const int* ioff, const int* ptr);

// ---- Checked band products and scalings of the active band matrix ----
void spr_matmul(void* const& values, void* const& ioff, void* const& ptr, const int& n, const double* x,
                double* y);
void spr_tmatmul(void* const& values, void* const& ioff, void* const& ptr, const int& n, const double* x,
                 double* y);
void spc_matmul(void* const& values, void* const& ioff, void* const& ptr, const int& n, const complex8* x,
                complex8* y);
void spc_tmatmul(void* const& values, void* const& ioff, void* const& ptr, const int& n, const complex8* x,
                 complex8* y);
void spc_cmatmul(void* const& values, void* const& ioff, void* const& ptr, const int& n, const complex8* x,
                 complex8* y);
void spc_hmatmul(void* const& values, void* const& ioff, void* const& ptr, const int& n, const complex8* x,
                 complex8* y);
void spch_matmul(void* const& values, void* const& ioff, void* const& ptr, const int& n, const complex8* x,
                 complex8* y);
void spch_cmatmul(void* const& values, void* const& ioff, void* const& ptr, const int& n, const complex8* x,
                  complex8* y);
void spr_2diagmul(double* values, const int* ioff, const int* ptr, const int& n, const double* dl,
                  const double* dr, const int& symmetric);
void spr_diaglmul(double* values, const int* ioff, const int* ptr, const int& n, const double* d);
void spc_2diagmul(complex8* values, const int* ioff, const int* ptr, const int& n, const double* dl,
                  const double* dr, const int& symmetric);
void spc_diaglmul(complex8* values, const int* ioff, const int* ptr, const int& n, const double* d);

// ---- Checked block-band products, scalings and transposes of the active block matrix ----
void spblockr_matmul(void* const& values, void* const& ioff, void* const& ptr, const int& n, const double* x,
                     double* y);
void spblockr_tmatmul(void* const& values, void* const& ioff, void* const& ptr, const int& n, const double* x,
                      double* y);
void spblockc_matmul(void* const& values, void* const& ioff, void* const& ptr, const int& n,
                     const complex8* x, complex8* y);
void spblockc_tmatmul(void* const& values, void* const& ioff, void* const& ptr, const int& n,
                      const complex8* x, complex8* y);
void spblockc_cmatmul(void* const& values, void* const& ioff, void* const& ptr, const int& n,
                      const complex8* x, complex8* y);
void spblockc_hmatmul(void* const& values, void* const& ioff, void* const& ptr, const int& n,
                      const complex8* x, complex8* y);
void spblockch_matmul(void* const& values, void* const& ioff, void* const& ptr, const int& n,
                      const complex8* x, complex8* y);
void spblockch_cmatmul(void* const& values, void* const& ioff, void* const& ptr, const int& n,
                       const complex8* x, complex8* y);
void spblockr_2diagmul(double* values, const int* ioff, const int* ptr, const int& n, const double* dl,
                       const double* dr, const int& symmetric);
void spblockr_small2diagmul(double* values, const int* ioff, const int* ptr, const int& n, const double* dl,
                            const double* dr, const int& symmetric);
void spblockc_2diagmul(complex8* values, const int* ioff, const int* ptr, const int& n, const double* dl,
                       const double* dr, const int& symmetric);
void spblockc_small2diagmul(complex8* values, const int* ioff, const int* ptr, const int& n, const double* dl,
                            const double* dr, const int& symmetric);
void spblockr_transpose(double* values, const int* ioff, const int* ptr);
void spblockc_transpose(complex8* values, const int* ioff, const int* ptr);

// ---- Eigenvalue bounds (Gershgorin) and tridiagonal problems ----
// r is a work vector of one double per row.
void spr_eiglimits(const double* values, const int* ioff, const int* ptr, double* r, double& lower,
                   double& upper);
void spc_eiglimits(const complex8* values, const int* ioff, const int* ptr, double* r, double& lower,
                   double& upper);
void spblockr_eiglimits(const double* values, const int* ioff, const int* ptr, double* r, double& lower,
                        double& upper);
void spblockc_eiglimits(const complex8* values, const int* ioff, const int* ptr, double* r, double& lower,
                        double& upper);
// neig eigenvalues (ascending) and eigenvectors (n x neig, one per column) of the active tridiagonal matrix:
// the lowest when highest <= 0, else the highest.
void sprs_eigtridiag(const double* values, const int& n, const int& neig, const int& highest,
                     double* eigenvalues, double* eigenvectors, const int& verbosity);
// x with A x = b for the active tridiagonal matrix (symmetric storage when the flag is set); a diagonal
// given takes the place of the matrix's own.
void spr_lintridiag(const double* values, const int& n, const double* b, double* x, const int& symmetric,
                    const double* diagonal = nullptr);
// Stops with spr_lintridiag's message at the first of count infos of solveTridiagonal that is not 0.
void stopOnTridiagonalFailure(const int* info, int count);

// Block-table helpers: the element (m, I, J) of a block pointer table with first extent -ndiagMax..ndiagMax
// and of an ioff table with first extent 0..ndiagMax+1, and the element (I, J) of ndiag.
inline int blockPtrIndex(int m, int I, int J, int ndiagMax, int nblk) {
    return (m + ndiagMax) + (2 * ndiagMax + 1) * ((I - 1) + (J - 1) * nblk);
}
inline int blockIoffIndex(int m, int I, int J, int ndiagMax, int nblk) {
    return m + (ndiagMax + 2) * ((I - 1) + (J - 1) * nblk);
}
inline int ndiagIndex(int I, int J, int nblk) {
    return (I - 1) + (J - 1) * nblk;
}

// Stops with "<routine>: Wrong input size.".
[[noreturn]] void sparseSizeStop(const char* routine);

} // namespace semquill
