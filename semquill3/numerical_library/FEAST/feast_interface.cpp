#include "numerical_library/FEAST/feast_interface.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "numerical_library/lapack_interface.hpp"
#include "numerical_library/matrix_view.hpp"

#include <cblas.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <string>
#include <type_traits>
#include <vector>

namespace sq3::feast {

namespace {

// Reserved entries of fpm that carry the engine's position between calls.
enum reserved : int {
    fpm_stage = 101, // where the next call resumes
    fpm_node = 102,  // current contour point, 1 .. fpm(2)
    fpm_ritz = 103,  // Ritz pairs of the last Rayleigh-Ritz step
    fpm_pass = 104,  // 0 before the first Rayleigh-Ritz step, then 1
    fpm_seed = 105,  // fpm(105..108): state of the random generator
    fpm_trace = 109, // fpm(109..110): the trace of the previous pass, as bits
};

enum stage : int {
    after_start_rhs = 1,
    after_factor,
    after_solve,
    after_factor_h,
    after_solve_h,
    after_aq,
    after_sq,
    after_ax,
    after_bx,
};

int& p(fpm_array& fpm, int i) {
    return at1(fpm, i);
}

double kept_trace(fpm_array& fpm) {
    const std::array<int, 2> bits{p(fpm, fpm_trace), p(fpm, fpm_trace + 1)};
    return std::bit_cast<double>(bits);
}

void keep_trace(fpm_array& fpm, double trace) {
    const auto bits = std::bit_cast<std::array<int, 2>>(trace);
    p(fpm, fpm_trace) = bits[0];
    p(fpm, fpm_trace + 1) = bits[1];
}

template <class T> constexpr bool is_complex = !std::is_same_v<T, double>;

std::size_t sz(long long n) {
    return static_cast<std::size_t>(n);
}

// Gauss-Legendre point x_e and weight w_e of an n-point rule on [-1, 1],
// by Newton's method on the Legendre polynomial from the Chebyshev guess.
void gauss_legendre(int n, int e, double& x, double& w) {
    x = std::cos(std::numbers::pi * (e - 0.25) / (n + 0.5));
    double dp = 1;
    for (int it = 0; it < 100; ++it) {
        double p0 = 1, p1 = x;
        for (int k = 2; k <= n; ++k) {
            const double p2 = ((2 * k - 1) * x * p1 - (k - 1) * p0) / k;
            p0 = p1;
            p1 = p2;
        }
        if (n == 1) p0 = 1, p1 = x;
        dp = n * (x * p1 - p0) / (x * x - 1);
        const double dx = p1 / dp;
        x -= dx;
        if (std::abs(dx) < 1e-16) break;
    }
    w = 2 / ((1 - x * x) * dp * dp);
}

// Contour point e of n on the upper half of the circle over [Emin, Emax],
// and the factor r e^{i theta} w_e of its quadrature term.
void contour_point(int n, int e, double Emin, double Emax, cplx& z, cplx& factor) {
    double x = 0, w = 0;
    gauss_legendre(n, e, x, w);
    const double theta = std::numbers::pi / 2 * (1 - x);
    const double c = (Emin + Emax) / 2, r = (Emax - Emin) / 2;
    const cplx arc = r * std::exp(cplx(0, theta));
    z = c + arc;
    factor = w * arc;
}

template <class T> void random_columns(fpm_array& fpm, matrix_view<T> X, int first) {
    lapack_int seed[4];
    for (int i = 0; i < 4; ++i)
        seed[i] = p(fpm, fpm_seed + i);
    for (int j = first; j <= X.cols(); ++j) {
        if constexpr (is_complex<T>)
            LAPACKE_zlarnv(2, seed, X.rows(), &X(1, j));
        else
            LAPACKE_dlarnv(2, seed, X.rows(), &X(1, j));
    }
    for (int i = 0; i < 4; ++i)
        p(fpm, fpm_seed + i) = seed[i];
}

template <class T> T conj_of(T v) {
    if constexpr (is_complex<T>)
        return std::conj(v);
    else
        return v;
}

// C = A^H B for two N x m blocks.
template <class T> void inner_products(matrix_view<const T> A, matrix_view<const T> B, matrix_view<T> C) {
    for (int j = 1; j <= C.cols(); ++j)
        for (int i = 1; i <= C.rows(); ++i) {
            T s{};
            for (int k = 1; k <= A.rows(); ++k)
                s += conj_of(A(k, i)) * B(k, j);
            C(i, j) = s;
        }
}

// C = A B (A m x l, B l x k, C m x k); C may hold a wider type.
template <class T, class C> void product(matrix_view<const T> A, matrix_view<const T> B, matrix_view<C> out) {
    for (int j = 1; j <= out.cols(); ++j)
        for (int i = 1; i <= out.rows(); ++i) {
            T acc{};
            for (int l = 1; l <= A.cols(); ++l)
                acc += A(i, l) * B(l, j);
            out(i, j) = acc;
        }
}

// Eigenvalues (ascending) and orthonormal eigenvectors of the Hermitian
// m x m matrix a, overwritten by the vectors. Returns LAPACK's info.
template <class T> lapack_int hermitian_eigen(std::vector<T>& a, int m, std::vector<double>& w) {
    w.assign(sz(m), 0.0);
    if constexpr (is_complex<T>)
        return LAPACKE_zheev(LAPACK_COL_MAJOR, 'V', 'U', m, a.data(), m, w.data());
    else
        return LAPACKE_dsyev(LAPACK_COL_MAJOR, 'V', 'U', m, a.data(), m, w.data());
}

// Rayleigh-Ritz on the basis Q (held in X) with Aq = Q^H A Q and
// Sq = Q^H B Q. The Ritz vectors replace X (workc is the scratch of the
// product), the Ritz values fill E(1..k). Directions that B does not see
// (Sq rank deficient) are dropped, and the columns k+1..M0 get fresh random
// vectors so the subspace keeps its size. Returns k, or -1 when Sq is not
// positive semi-definite or a reduced solve fails.
template <class T>
int rayleigh_ritz(fpm_array& fpm, int N, int M0, matrix_view<T> X, std::span<cplx> workc, std::span<T> Aq,
                  std::span<T> Sq, std::span<double> E) {
    std::vector<T> s(Sq.begin(), Sq.begin() + static_cast<std::ptrdiff_t>(M0) * M0);
    std::vector<double> sv;
    if (hermitian_eigen(s, M0, sv) != 0) return -1;
    const double smax = sv.back();
    if (!(smax > 0) || sv.front() < -1e-8 * smax) return -1;
    const double floor = 1e-13 * smax;
    int first = 1; // the kept directions are first..M0 (sv ascending)
    while (first <= M0 && !(at1(sv, first) > floor))
        ++first;
    const int k = M0 - first + 1;
    // T = U_k diag(1/sqrt(s)) (M0 x k); the reduced matrix T^H Aq T.
    std::vector<T> t(sz(M0) * sz(k));
    matrix_view<T> tm(t.data(), M0, k);
    const matrix_view<T> u(s.data(), M0, M0);
    for (int j = 1; j <= k; ++j)
        for (int i = 1; i <= M0; ++i)
            tm(i, j) = u(i, first + j - 1) / std::sqrt(at1(sv, first + j - 1));
    const matrix_view<const T> aq(Aq.data(), M0, M0);
    std::vector<T> at(sz(M0) * sz(k)), red(sz(k) * sz(k));
    matrix_view<T> atm(at.data(), M0, k), redm(red.data(), k, k);
    product<T>(aq, tm, atm);
    inner_products<T>(tm, atm, redm);
    for (int j = 1; j <= k; ++j) // make it exactly Hermitian
        for (int i = 1; i < j; ++i)
            redm(i, j) = (redm(i, j) + conj_of(redm(j, i))) / 2.0;
    std::vector<double> lambda;
    if (hermitian_eigen(red, k, lambda) != 0) return -1;
    // V = T W (M0 x k); X(:, 1..k) = Q V, formed in workc.
    std::vector<T> v(sz(M0) * sz(k));
    matrix_view<T> vm(v.data(), M0, k);
    product<T>(tm, redm, vm);
    matrix_view<cplx> tmp(workc.data(), N, k);
    product<T>(X, vm, tmp);
    for (int j = 1; j <= k; ++j) {
        for (int i = 1; i <= N; ++i) {
            if constexpr (is_complex<T>)
                X(i, j) = tmp(i, j);
            else
                X(i, j) = tmp(i, j).real();
        }
        at1(E, j) = at1(lambda, j);
    }
    for (int j = k + 1; j <= M0; ++j)
        at1(E, j) = 0;
    if (k < M0) random_columns<T>(fpm, X, k + 1);
    return k;
}

// Whether a Ritz value lies in the interval [Emin, Emax]: a value within
// 1e-10 of the interval's scale of an end counts as on it. A state on an
// end (the band edge of a flat cell, where the window starts) comes out
// of the Rayleigh-Ritz step on either side by rounding, which used to drop
// it in some runs and not in others.
bool in_interval(double e, double Emin, double Emax) {
    const double tol = 1e-10 * std::max(std::abs(Emin), std::abs(Emax));
    return e >= Emin - tol && e <= Emax + tol;
}

// Moves the pairs with E in [Emin, Emax] among the first k (ascending, so a
// contiguous run) to the front, with their vectors and residuals.
template <class T>
void pairs_inside_first(int k, double Emin, double Emax, std::span<double> E, matrix_view<T> X,
                        std::span<double> res, int& M) {
    int first = 1;
    while (first <= k && !in_interval(at1(E, first), Emin, Emax) && at1(E, first) < Emin)
        ++first;
    int last = first - 1;
    while (last < k && in_interval(at1(E, last + 1), Emin, Emax))
        ++last;
    M = last - first + 1;
    if (first == 1 || M == 0) return;
    const auto rotate = [&](auto begin) { std::rotate(begin, begin + (first - 1), begin + last); };
    rotate(E.begin());
    rotate(res.begin());
    const std::ptrdiff_t N = X.rows();
    std::rotate(X.data(), X.data() + (first - 1) * N, X.data() + last * N);
}

template <class T>
void rci(int& ijob, int N, cplx& Ze, std::span<T> work, std::span<cplx> workc, std::span<T> Aq,
         std::span<T> Sq, fpm_array& fpm, double& epsout, int& loop, double Emin, double Emax, int M0,
         std::span<double> E, std::span<T> X, int& M, std::span<double> res, int& info) {
    const auto finish = [&](int code) {
        info = code;
        ijob = 0;
    };
    const int nodes = p(fpm, 2);
    if (ijob == -1) {
        info = 0;
        M = 0;
        loop = 0;
        epsout = 0;
        if (N <= 0) return finish(202);
        if (M0 <= 0 || M0 > N) return finish(201);
        if (!(Emin < Emax)) return finish(200);
        if (p(fpm, 1) != 0 && p(fpm, 1) != 1) return finish(101);
        if (nodes < 1 || nodes > 64) return finish(102);
        if (p(fpm, 3) < 0 || p(fpm, 3) > 16) return finish(103);
        if (p(fpm, 4) < 0) return finish(104);
        const std::size_t block = sz(N) * sz(M0), small = sz(M0) * sz(M0);
        if (work.size() < block || workc.size() < block || X.size() < block || Aq.size() < small ||
            Sq.size() < small || E.size() < sz(M0) || res.size() < sz(M0))
            return finish(-1);
        const int seed[4] = {3, 5, 7, 11};
        for (int i = 0; i < 4; ++i)
            p(fpm, fpm_seed + i) = seed[i];
        p(fpm, fpm_pass) = 0;
        p(fpm, fpm_ritz) = 0;
        if (p(fpm, 1) == 1)
            out::write("(A,I8,A,I6,A,I4,A)", {" FEAST: N =", N, ", subspace M0 =", M0, ", contour points =",
                                              nodes, ", trace tolerance 1E-" + std::to_string(p(fpm, 3))});
        random_columns<T>(fpm, matrix_view<T>(X.data(), N, M0), 1);
        p(fpm, fpm_stage) = after_start_rhs;
        ijob = 40;
        return;
    }
    matrix_view<T> x(X.data(), N, M0), wk(work.data(), N, M0);
    matrix_view<cplx> wc(workc.data(), N, M0);
    const auto request = [&](stage next, int job) {
        p(fpm, fpm_stage) = next;
        ijob = job;
    };
    // Starts the contour point `node`: Ze and the factorisation request.
    const auto factor_node = [&](int node) {
        p(fpm, fpm_node) = node;
        cplx f;
        contour_point(nodes, node, Emin, Emax, Ze, f);
        request(after_factor, 10);
    };
    const auto rhs_into_workc = [&] {
        for (int j = 1; j <= M0; ++j)
            for (int i = 1; i <= N; ++i)
                wc(i, j) = wk(i, j);
    };
    // Adds factor * workc (its real part for a real problem) to X.
    const auto accumulate = [&](cplx factor) {
        for (int j = 1; j <= M0; ++j)
            for (int i = 1; i <= N; ++i) {
                const cplx t = factor * wc(i, j);
                if constexpr (is_complex<T>)
                    x(i, j) += t;
                else
                    x(i, j) += t.real();
            }
    };
    const auto next_node = [&] {
        const int node = p(fpm, fpm_node);
        if (node < nodes)
            factor_node(node + 1);
        else
            request(after_aq, 30);
    };
    const cplx node_factor = [&] {
        cplx z, f;
        contour_point(nodes, std::max(1, p(fpm, fpm_node)), Emin, Emax, z, f);
        return f;
    }();
    switch (p(fpm, fpm_stage)) {
    case after_start_rhs: // work = B Y: the right-hand side of every node
        std::fill(X.begin(), X.begin() + static_cast<std::ptrdiff_t>(N) * M0, T{});
        factor_node(1);
        return;
    case after_factor:
        rhs_into_workc();
        request(after_solve, 11);
        return;
    case after_solve:
        if constexpr (is_complex<T>) {
            accumulate(node_factor / 4.0);
            request(after_factor_h, 20);
        } else {
            accumulate(node_factor / 2.0);
            next_node();
        }
        return;
    case after_factor_h:
        rhs_into_workc();
        request(after_solve_h, 21);
        return;
    case after_solve_h:
        accumulate(std::conj(node_factor) / 4.0);
        next_node();
        return;
    case after_aq:
        inner_products<T>(x, wk, matrix_view<T>(Aq.data(), M0, M0));
        request(after_sq, 40);
        return;
    case after_sq: {
        inner_products<T>(x, wk, matrix_view<T>(Sq.data(), M0, M0));
        const int k = rayleigh_ritz<T>(fpm, N, M0, x, workc, Aq, Sq, E);
        if (k < 0) return finish(-3);
        p(fpm, fpm_ritz) = k;
        request(after_ax, 30);
        return;
    }
    case after_ax:
        rhs_into_workc(); // keep A X while B X is formed
        request(after_bx, 40);
        return;
    case after_bx: {
        const int k = p(fpm, fpm_ritz);
        const double scale = std::max(std::abs(Emin), std::abs(Emax));
        double trace = 0;
        int inside = 0;
        for (int j = 1; j <= M0; ++j) {
            double rn = 0, bn = 0;
            for (int i = 1; i <= N; ++i) {
                rn += std::norm(wc(i, j) - at1(E, j) * cplx(wk(i, j)));
                bn += std::norm(cplx(wk(i, j)));
            }
            at1(res, j) = j <= k && bn > 0 ? std::sqrt(rn / bn) / scale : 1.0;
            if (j <= k && in_interval(at1(E, j), Emin, Emax)) {
                trace += at1(E, j);
                ++inside;
            }
        }
        const bool first_pass = p(fpm, fpm_pass) == 0;
        epsout = first_pass ? 1.0 : std::abs(trace - kept_trace(fpm)) / scale;
        keep_trace(fpm, trace);
        p(fpm, fpm_pass) = 1;
        if (p(fpm, 1) == 1)
            out::write("(A,I4,A,ES22.14,A,ES10.3,A,I6)",
                       {" FEAST: loop", loop, ", trace =", trace, ", relative error =", epsout,
                        ", inside =", inside});
        const bool converged = !first_pass && epsout < std::pow(10.0, -p(fpm, 3));
        // A subspace whose Ritz values all lie inside cannot hold the
        // interval's eigenvalues, however long it is refined: more may lie
        // inside than it has room for.
        const bool full = inside >= M0 && M0 < N;
        if (inside == 0 || full || converged || loop >= p(fpm, 4)) {
            pairs_inside_first<T>(k, Emin, Emax, E, x, res, M);
            if (inside == 0) return finish(1);
            if (M >= M0 && M0 < N) return finish(3);
            return finish(converged ? 0 : 2);
        }
        ++loop;
        // work holds B X, the right-hand side of the next pass; X becomes
        // the accumulator of its filtered basis.
        std::fill(X.begin(), X.begin() + static_cast<std::ptrdiff_t>(N) * M0, T{});
        factor_node(1);
        return;
    }
    default:
        return finish(-1);
    }
}

// The LU factors of Ze I - A of a dense matrix, one slot per contour point
// while all fit in a memory budget of 512 MB, so the refinement loops only
// solve.
template <class T> class shifted_factors {
  public:
    shifted_factors(char uplo, int N, std::span<const T> A, int LDA, int nodes)
        : uplo_(uplo), N_(N), a_(A.data(), N, N, 1, LDA),
          keep_(static_cast<double>(std::max(1, nodes)) * N * N * sizeof(cplx) <= 512.0 * 1024 * 1024) {}

    // Makes the factors of z current; false when the factorisation fails.
    bool factor(cplx z) {
        for (lu& s : slots_)
            if (s.z == z) {
                current_ = &s;
                return s.ok;
            }
        if (!keep_) slots_.clear();
        slots_.push_back({z, std::vector<cplx>(sz(N_) * sz(N_)), std::vector<lapack_int>(sz(N_)), false});
        current_ = &slots_.back();
        matrix_view<cplx> m(current_->m.data(), N_, N_);
        for (int j = 1; j <= N_; ++j)
            for (int i = 1; i <= N_; ++i) {
                const bool stored = uplo_ == 'U' ? i <= j : i >= j;
                const cplx v = stored ? cplx(a_(i, j)) : std::conj(cplx(a_(j, i)));
                m(i, j) = (i == j ? z : cplx(0)) - v;
            }
        current_->ok =
            LAPACKE_zgetrf(LAPACK_COL_MAJOR, N_, N_, current_->m.data(), N_, current_->ipiv.data()) == 0;
        return current_->ok;
    }

    // Solves with the current factors (or their conjugate transpose) for
    // the `columns` right-hand sides in b, in place.
    bool solve(char trans, int columns, std::span<cplx> b) const {
        return current_ != nullptr && LAPACKE_zgetrs(LAPACK_COL_MAJOR, trans, N_, columns, current_->m.data(),
                                                     N_, current_->ipiv.data(), b.data(), N_) == 0;
    }

  private:
    struct lu {
        cplx z;
        std::vector<cplx> m;
        std::vector<lapack_int> ipiv;
        bool ok;
    };
    char uplo_;
    int N_;
    matrix_view<const T> a_;
    bool keep_;
    std::vector<lu> slots_;
    lu* current_ = nullptr;
};

// The argument checks of the dense drivers; true when they pass.
template <class T> bool dense_arguments(char UPLO, int N, std::span<const T> A, int LDA, int M0, int& info) {
    info = 0;
    if (N <= 0)
        info = 202;
    else if (M0 <= 0 || M0 > N)
        info = 201;
    else if ((UPLO != 'U' && UPLO != 'L') || LDA < N || A.size() < sz(LDA) * sz(N - 1) + sz(N))
        info = -1;
    return info == 0;
}

// One solve of the dense driver: B = I, every request served with LAPACK
// and the factors of `lu`.
template <class T>
void dense_solve(shifted_factors<T>& lu, char UPLO, int N, std::span<const T> A, int LDA, fpm_array& fpm,
                 double& epsout, int& loop, double Emin, double Emax, int M0, std::span<double> E,
                 std::span<T> X, int& M, std::span<double> res, int& info) {
    const std::size_t block = sz(N) * sz(M0);
    std::vector<T> work(block), Aq(sz(M0) * sz(M0)), Sq(sz(M0) * sz(M0));
    std::vector<cplx> workc(block);
    const CBLAS_UPLO uplo = UPLO == 'U' ? CblasUpper : CblasLower;
    int ijob = -1;
    cplx Ze;
    for (;;) {
        rci<T>(ijob, N, Ze, work, workc, Aq, Sq, fpm, epsout, loop, Emin, Emax, M0, E, X, M, res, info);
        if (ijob == 0) return;
        bool ok = true;
        switch (ijob) {
        case 10:
            ok = lu.factor(Ze);
            break;
        case 20: // the factors of Ze I - A serve its conjugate transpose
            break;
        case 11:
            ok = lu.solve('N', M0, workc);
            break;
        case 21:
            ok = lu.solve('C', M0, workc);
            break;
        case 30:
            if constexpr (is_complex<T>) {
                const cplx one = 1, zero = 0;
                cblas_zhemm(CblasColMajor, CblasLeft, uplo, N, M0, &one, A.data(), LDA, X.data(), N, &zero,
                            work.data(), N);
            } else {
                cblas_dsymm(CblasColMajor, CblasLeft, uplo, N, M0, 1.0, A.data(), LDA, X.data(), N, 0.0,
                            work.data(), N);
            }
            break;
        case 40:
            std::copy(X.begin(), X.begin() + static_cast<std::ptrdiff_t>(block), work.begin());
            break;
        default:
            ok = false;
        }
        if (!ok) {
            info = -2;
            return;
        }
    }
}

template <class T>
void dense_driver(char UPLO, int N, std::span<const T> A, int LDA, fpm_array& fpm, double& epsout, int& loop,
                  double Emin, double Emax, int M0, std::span<double> E, std::span<T> X, int& M,
                  std::span<double> res, int& info) {
    M = 0;
    if (!dense_arguments(UPLO, N, A, LDA, M0, info)) return;
    shifted_factors<T> lu(UPLO, N, A, LDA, at1(fpm, 2));
    dense_solve<T>(lu, UPLO, N, A, LDA, fpm, epsout, loop, Emin, Emax, M0, E, X, M, res, info);
}

} // namespace

void feastinit(fpm_array& fpm) {
    fpm.fill(0);
    p(fpm, 1) = 0;
    p(fpm, 2) = 8;
    p(fpm, 3) = 12;
    p(fpm, 4) = 20;
}

void dfeast_rci(int& ijob, int N, cplx& Ze, std::span<double> work, std::span<cplx> workc,
                std::span<double> Aq, std::span<double> Sq, fpm_array& fpm, double& epsout, int& loop,
                double Emin, double Emax, int M0, std::span<double> E, std::span<double> X, int& M,
                std::span<double> res, int& info) {
    rci<double>(ijob, N, Ze, work, workc, Aq, Sq, fpm, epsout, loop, Emin, Emax, M0, E, X, M, res, info);
}

void dfeast_dst(char UPLO, int N, std::span<const double> A, int LDA, fpm_array& fpm, double& epsout,
                int& loop, double Emin, double Emax, int M0, std::span<double> E, std::span<double> X, int& M,
                std::span<double> res, int& info) {
    dense_driver<double>(UPLO, N, A, LDA, fpm, epsout, loop, Emin, Emax, M0, E, X, M, res, info);
}

void zfeast_dst(char UPLO, int N, std::span<const cplx> A, int LDA, fpm_array& fpm, double& epsout, int& loop,
                double Emin, double Emax, int M0, std::span<double> E, std::span<cplx> X, int& M,
                std::span<double> res, int& info) {
    dense_driver<cplx>(UPLO, N, A, LDA, fpm, epsout, loop, Emin, Emax, M0, E, X, M, res, info);
}

} // namespace sq3::feast
