// The Jacobi-Davidson QZ eigensolver for a few eigenpairs of A x = lambda B x
// near a target, and its correction-equation solvers and kernels.
//
// The solver reaches the operators only through three callbacks: `jdqz`
// binds amul, bmul and precon of mod_precond_ilu_davidson (A the Hermitian
// sparse matrix of `matrix_id`, B = I, K^-1 the Jacobi preconditioner),
// `jdqz_real` their _real twins (a real symmetric matrix). Everything else
// is the same, in complex arithmetic.
//
// Vectors are complex n-vectors; a set of vectors is an n x k column-major
// block. Small matrices are column-major with the leading dimension given.
// Fatal errors go through `error`: an empty line, " Error: " and the text,
// an empty line, then the run stops.
//
// zwork holds lwork columns of n entries (1-based columns): 1 the residual
// d, 2 a scratch vector, 3 .. tp-1 the correction-equation solver's space
// (tp = m + 4 for GMRES, 2 l + 9 for BiCGstab(l)), then the search space V,
// the test space W, A V, B V and a spare block (jmax columns each), and Q,
// Z and K^-1 Z (kmax columns each): lwork >= tp + 5 jmax + 3 kmax - 1.
#pragma once

#include <array>
#include <complex>
#include <span>
#include <string_view>

namespace sq3::davidson {

using cplx = std::complex<double>;

// The operators and the message suffix of one variant of the solver.
struct binding {
    void (*amul)(int matrix_id, int n, const cplx* x, cplx* y);
    void (*bmul)(int n, const cplx* x, cplx* y);
    void (*precon)(int n, cplx* x);
    std::string_view suffix; // "" or "_real", appended to the kernels' messages
};
const binding& complex_binding();
const binding& real_binding();

// The projector data of the correction equation: Q and K^-1 Z (n x nq), the
// LU factors of Q^H K^-1 Z (leading dimension ld) with their pivots, and a
// scratch vector f of nq entries.
struct projector {
    int nq = 0;
    const cplx* q = nullptr;
    const cplx* kz = nullptr;
    const cplx* lu = nullptr;
    int ld = 1;
    const int* ipiv = nullptr;
    cplx* f = nullptr;
};

// jdqz with its 21 arguments; kmax returns the number of converged pairs,
// alpha(1..kmax), beta(1..kmax) and the columns of eivec the results.
void jdqz(int matrix_id, std::span<cplx> alpha, std::span<cplx> beta, std::span<cplx> eivec, bool wanted,
          int n, cplx target, double eps, int& kmax, int jmax, int jmin, int method, int m, int l, int mxmv,
          int maxstep, double lock, int order, int testspace, std::span<cplx> zwork, int lwork);
void jdqz_real(int matrix_id, std::span<cplx> alpha, std::span<cplx> beta, std::span<cplx> eivec, bool wanted,
               int n, cplx target, double eps, int& kmax, int jmax, int jmin, int method, int m, int l,
               int mxmv, int maxstep, double lock, int order, int testspace, std::span<cplx> zwork,
               int lwork);
// The seed of the random start vectors of `jdqz` and `jdqz_real`.
inline constexpr std::array<int, 4> start_seed{3, 3, 1966, 29};
// The shift of the correction equation: the selected pair (zalpha, zbeta)
// at every step, as `jdqz` and `jdqz_real` take it; or the sort target
// (ta, tb) while the selected pair's scaled residual is 1e-2 or more, then
// the pair, which the Jacobi-Davidson driver takes again only after a solve
// whose check of its levels found a state that the first one missed.
enum class correction { selected_pair, target_until_near };
// The solver with explicit operators (the two above bind theirs), the seed
// of its random start vectors (four integers 0..4095, the last odd), when
// given (n entries) the first search vector in place of the random one,
// and the shift of its correction equation.
void jdqz_with(const binding& ops, int matrix_id, std::span<cplx> alpha, std::span<cplx> beta,
               std::span<cplx> eivec, bool wanted, int n, cplx target, double eps, int& kmax, int jmax,
               int jmin, int method, int m, int l, int mxmv, int maxstep, double lock, int order,
               int testspace, std::span<cplx> zwork, int lwork, std::array<int, 4> seed = start_seed,
               std::span<const cplx> first = {}, correction shift = correction::selected_pair);

// Correction equation M t = -P K^-1 d, M = P K^-1 (b A - a B), t = x,
// r = d on entry (overwritten). eps: relative tolerance in, reached
// relative residual out; mxmv: operator budget in, applications used out.
// A breakdown returns the iterate reached with its residual.
void zgmres(const binding& ops, int matrix_id, int n, cplx* x, cplx* r, int mxm, double& eps, int& mxmv,
            cplx a, cplx b, const projector& p, cplx* v, cplx* tmp);
void zcgstabl(const binding& ops, int matrix_id, int n, cplx* x, cplx* r, int l, double& eps, int& mxmv,
              cplx a, cplx b, const projector& p, cplx* work, int nwork);

// y = b A x - a B x (tmp receives A x).
void jdqzmv(const binding& ops, int matrix_id, int n, const cplx* x, cplx* y, cplx* tmp, cplx a, cplx b);
// x := P K^-1 x.
void psolve(const binding& ops, int n, cplx* x, const projector& p);

// Kernels. select returns the index (1..n) of the best pair (a(i), b(i))
// for order (0 nearest sa/sb, -1/1 smallest/largest real part, -2/2
// imaginary part); qzsort reorders a generalised Schur form (s, t, left
// vectors z, right vectors q) by select; myexc moves pair ifst to ilst.
int select(const binding& ops, int n, cplx sa, cplx sb, const cplx* a, const cplx* b, int order);
void qzsort(const binding& ops, cplx ta, cplx tb, int k, cplx* s, cplx* t, cplx* z, cplx* q, int ldz,
            int order);
void myexc(int n, cplx* s, cplx* t, cplx* z, cplx* q, int ldz, int ifst, int ilst);
// w orthogonalised against the k columns of v (normalised when job /= 0).
void zmgs(const binding& ops, int n, int k, const cplx* v, cplx* w, int job);
// One projection of w against v, repeated once on a drop of the norm to 1 %.
void zortho(const binding& ops, int n, const cplx* v, cplx* w, double& s0, double& s1, cplx& znrm);
// The new last row and column of m = w^H v (k x k), copied to zm.
void makemm(int n, int k, const cplx* w, const cplx* v, cplx* m, cplx* zm, int ldm);
// The border of mqkz = q^H kz to order k, invqkz its LU factors (pivots ipiv).
void mkqkz(const binding& ops, int n, int k, const cplx* q, const cplx* kz, cplx* mqkz, cplx* invqkz,
           int ldqkz, int* ipiv);
// y = x + a y with level-1 strides.
void zxpay(int n, const cplx* x, int incx, cplx a, cplx* y, int incy);
void zones(int n, cplx* x);
void zzeros(int n, cplx* x);
// Writes the error block and stops the run.
[[noreturn]] void error(std::string_view message);

} // namespace sq3::davidson
