// The Jacobi-Davidson QZ solver, its correction-equation solvers and
// kernels, the drivers and the sparse-store callbacks: argument checks and
// their messages, eigenvalues of sparse matrices with closed-form spectra
// (1D discrete Laplacian 2 - 2 cos(k pi / (n + 1)), a 1D single-band
// Hamiltonian), reproducibility, Schur vectors, ordering of Schur forms,
// breakdowns of the Krylov solvers, and the preconditioner set-up.
#include "sq3_test_helpers.hpp"

#include "common/run_state.hpp"
#include "numerical_library/davidson/jdqz.hpp"
#include "numerical_library/eigensolver_driver/mod_eigensolver_davidson.hpp"
#include "numerical_library/lapack_interface.hpp"
#include "numerical_library/parallel/mod_parallel.hpp"
#include "numerical_library/routines_for_eigensolver/mod_precond_ilu_davidson.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_real.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_rout.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

using cplx = std::complex<double>;
using test_support::run_captured;
namespace dv = sq3::davidson;
namespace pc = sq3::mod_precond_ilu_davidson;
namespace ed = sq3::mod_eigensolver_davidson;

std::size_t u(long long i) {
    return static_cast<std::size_t>(i);
}

double laplacian_value(int k, int n) {
    return 2 - 2 * std::cos(k * std::numbers::pi / (n + 1));
}

// The error block of the solver's error writer.
std::string error_block(const std::string& message) {
    return "\n Error: " + message + "\n\n";
}

class Jdqz : public ::testing::Test {
  protected:
    void SetUp() override {
        sq3::run_state::reset_all();
        sq3::mod_parallel::use_one_blas_thread();
        sq3::sparse_matrix::allocatesparse(1, 1);
        sq3::sparse_matrix_real::allocatesparse_real(1, 1);
    }
    void TearDown() override { sq3::run_state::reset_all(); }

    // tridiag(offdiag, diag(i), offdiag) as matrix 1 of both tables.
    static void tridiagonal(int n, const std::function<double(int)>& diag, double offdiag) {
        sq3::out::capture quiet;
        sq3::sparse_matrix_rout::setup_sparse_matrix(n, n - 1, 1);
        sq3::sparse_matrix_rout_real::setup_sparse_matrix_real(n, n - 1, 1);
        for (int i = 1; i <= n; ++i) {
            sq3::sparse_matrix_rout::add_element_sparse(i, i, diag(i), true, 1);
            sq3::sparse_matrix_rout_real::add_element_sparse_real(i, i, diag(i), true, true, 1);
            if (i < n) {
                sq3::sparse_matrix_rout::add_element_sparse(i, i + 1, offdiag, true, 1);
                sq3::sparse_matrix_rout_real::add_element_sparse_real(i, i + 1, offdiag, true, true, 1);
            }
        }
    }

    struct run {
        int kmax = 0;
        std::vector<cplx> alpha, beta, eivec;
        test_support::captured out;
    };

    // jdqz on matrix 1 with the drivers' settings unless changed.
    static run solve(int n, int kmax, cplx target, bool wanted = true, int jmax = 20, int jmin = 8,
                     int method = 2, int order = 0, int lwork_less = 0, bool real = false,
                     dv::correction shift = dv::correction::selected_pair) {
        run r;
        const int m = 30, l = 2;
        const int tp = method == 1 ? m + 4 : 2 * l + 9;
        const int lwork = tp + 5 * jmax + 3 * kmax - 1 - lwork_less;
        r.alpha.assign(u(jmax + 1), 0.0);
        r.beta.assign(u(jmax + 1), 0.0);
        r.eivec.assign(u(n) * u(std::max(kmax, 1)), 0.0);
        std::vector<cplx> zwork(u(n) * u(std::max(lwork, 1)));
        r.kmax = kmax;
        r.out = run_captured([&] {
            if (shift != dv::correction::selected_pair)
                dv::jdqz_with(real ? dv::real_binding() : dv::complex_binding(), 1, r.alpha, r.beta, r.eivec,
                              wanted, n, target, 1e-10, r.kmax, jmax, jmin, method, m, l, 100, 1000, 1e-9,
                              order, 2, zwork, lwork, dv::start_seed, {}, shift);
            else if (real)
                dv::jdqz_real(1, r.alpha, r.beta, r.eivec, wanted, n, target, 1e-10, r.kmax, jmax, jmin,
                              method, m, l, 100, 1000, 1e-9, order, 2, zwork, lwork);
            else
                dv::jdqz(1, r.alpha, r.beta, r.eivec, wanted, n, target, 1e-10, r.kmax, jmax, jmin, method, m,
                         l, 100, 1000, 1e-9, order, 2, zwork, lwork);
        });
        return r;
    }
};

TEST_F(Jdqz, ArgumentChecksStopWithTheirMessages) {
    tridiagonal(
        40, [](int) { return 2.0; }, -1.0);
    pc::setup_david_precond_jac_c(cplx(0.1), 1);
    const struct {
        int kmax, jmax, jmin, method, order, lwork_less;
        std::string message;
    } cases[] = {
        {21, 20, 8, 2, 0, 0, "jdqz: kmax greater than jmax"},
        {5, 21, 8, 2, 0, 0, "jdqz: jmax greater than MAX(3*kmax,20)"},
        {3, 20, 8, 0, 0, 0, "jdqz: illegal choice for solution method"},
        {3, 20, 8, 2, 3, 0, "illegal value for order, must be between -2 and 2"},
        {3, 20, 8, 2, -3, 0, "illegal value for order, must be between -2 and 2"},
        {3, 20, 8, 2, 0, 1, "qz: memory fault"},
        {3, 20, 8, 1, 0, 1, "qz: memory fault"},
    };
    for (const auto& c : cases) {
        const auto r = solve(40, c.kmax, 0.1, true, c.jmax, c.jmin, c.method, c.order, c.lwork_less);
        EXPECT_EQ(r.out.status, 1) << c.message;
        EXPECT_EQ(r.out.out, error_block(c.message)) << c.message;
    }
    // The limits themselves pass: kmax 5 with jmax 20, kmax 10 with jmax 30,
    // lwork exactly at its minimum.
    EXPECT_FALSE(solve(40, 5, 0.1, true, 20, 8).out.stopped());
    EXPECT_FALSE(solve(40, 10, 0.1, true, 30, 12).out.stopped());
}

TEST_F(Jdqz, EigenvaluesNearTheTargetMatchTheClosedForm) {
    const int n = 200;
    tridiagonal(
        n, [](int) { return 2.0; }, -1.0);
    const cplx target = 0.1;
    pc::setup_david_precond_jac_c(target, 1);
    // The four eigenvalues nearest 0.1.
    std::vector<double> exact;
    for (int k = 1; k <= n; ++k)
        exact.push_back(laplacian_value(k, n));
    std::sort(exact.begin(), exact.end(),
              [&](double a, double b) { return std::abs(a - 0.1) < std::abs(b - 0.1); });
    exact.resize(4);
    for (bool real : {false, true}) {
        if (real) pc::setup_david_precond_jac_r(0.1, 1);
        const auto r = solve(n, 4, target, true, 20, 8, 2, 0, 0, real);
        ASSERT_FALSE(r.out.stopped()) << r.out.out;
        ASSERT_EQ(r.kmax, 4);
        std::vector<double> got;
        for (int i = 0; i < 4; ++i)
            got.push_back((r.alpha[u(i)] / r.beta[u(i)]).real());
        // Nearest first, as the ordering of the Schur pairs gives them.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(got[u(i)], exact[u(i)], 1e-10) << (real ? "real " : "complex ") << i;
    }
    // Two calls give identical results (the random start is seeded per call).
    const auto a = solve(n, 4, target), b = solve(n, 4, target);
    EXPECT_EQ(a.alpha, b.alpha);
    EXPECT_EQ(a.eivec, b.eivec);
    // GMRES as the correction-equation solver reaches the same values.
    const auto g = solve(n, 4, target, true, 20, 8, 1);
    ASSERT_EQ(g.kmax, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR((g.alpha[u(i)] / g.beta[u(i)]).real(), exact[u(i)], 1e-10);
}

TEST_F(Jdqz, SchurVectorsAreOrthonormalAndEigenvectorsSolveTheProblem) {
    const int n = 120;
    tridiagonal(
        n, [](int i) { return 2.0 + 0.01 * i; }, -1.0);
    pc::setup_david_precond_jac_c(cplx(0.3), 1);
    const auto s = solve(n, 3, 0.3, false);
    ASSERT_EQ(s.kmax, 3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            cplx d = 0;
            for (int r = 0; r < n; ++r)
                d += std::conj(s.eivec[u(r + n * i)]) * s.eivec[u(r + n * j)];
            EXPECT_NEAR(std::abs(d - (i == j ? 1.0 : 0.0)), 0.0, 1e-12) << i << " " << j;
        }
    const auto e = solve(n, 3, 0.3, true);
    ASSERT_EQ(e.kmax, 3);
    for (int j = 0; j < 3; ++j) {
        const cplx lambda = e.alpha[u(j)] / e.beta[u(j)];
        EXPECT_NEAR(lambda.real(), (s.alpha[u(j)] / s.beta[u(j)]).real(), 1e-10);
        std::vector<cplx> ax(u(n));
        pc::amul(1, n, &e.eivec[u(n * j)], ax.data());
        double rn = 0, xn = 0;
        for (int r = 0; r < n; ++r) {
            rn += std::norm(ax[u(r)] - lambda * e.eivec[u(r + n * j)]);
            xn += std::norm(e.eivec[u(r + n * j)]);
        }
        EXPECT_LT(std::sqrt(rn / xn), 1e-8) << j;
    }
}

// A dense operator for the kernel and solver tests.
std::vector<cplx> dense_a;
void dense_amul(int, int n, const cplx* x, cplx* y) {
    for (int i = 0; i < n; ++i) {
        y[i] = 0;
        for (int j = 0; j < n; ++j)
            y[i] += dense_a[u(i + n * j)] * x[j];
    }
}
void identity_bmul(int n, const cplx* x, cplx* y) {
    std::copy(x, x + n, y);
}
void no_precon(int, cplx*) {}
const dv::binding dense_ops{dense_amul, identity_bmul, no_precon, ""};
const dv::binding dense_ops_real{dense_amul, identity_bmul, no_precon, "_real"};

TEST_F(Jdqz, CorrectionSolversLimitsAndBreakdowns) {
    const int n = 6;
    dense_a.assign(u(n * n), 0.0);
    for (int i = 0; i < n; ++i)
        dense_a[u(i + n * i)] = 1.0; // A = I
    const dv::projector none{};
    std::vector<cplx> x(u(n)), r(u(n), cplx(1, 0.5)), v(u(n) * 101), tmp(u(n)), work(u(n) * 80);
    double eps = 1e-8;
    int budget = 0;
    // mxm 99 is accepted, 100 stops.
    EXPECT_FALSE(run_captured([&] {
                     dv::zgmres(dense_ops, 1, n, x.data(), r.data(), 99, eps, budget, 1.0, 2.0, none,
                                v.data(), tmp.data());
                 }).stopped());
    const auto big = run_captured([&] {
        dv::zgmres(dense_ops_real, 1, n, x.data(), r.data(), 100, eps, budget, 1.0, 2.0, none, v.data(),
                   tmp.data());
    });
    EXPECT_EQ(big.out, error_block("mxm larger than maxm (zgmres_real)"));
    // l 33 and a workspace one column short stop; a zero budget returns
    // before the checks with x untouched.
    budget = 10;
    const auto deg = run_captured([&] {
        dv::zcgstabl(dense_ops, 1, n, x.data(), r.data(), 33, eps, budget, 1.0, 2.0, none, work.data(), 80);
    });
    EXPECT_EQ(deg.out, error_block("l exceeds mxl (zcgstabl)"));
    const auto small = run_captured([&] {
        dv::zcgstabl(dense_ops, 1, n, x.data(), r.data(), 2, eps, budget, 1.0, 2.0, none, work.data(), 9);
    });
    EXPECT_EQ(small.out, error_block("workspace too small (zcgstabl)"));
    std::fill(x.begin(), x.end(), cplx(7));
    budget = 0;
    dv::zcgstabl(dense_ops, 1, n, x.data(), r.data(), 33, eps, budget, 1.0, 2.0, none, work.data(), 1);
    EXPECT_EQ(x[0], cplx(7));

    // b A - a B = 0 (A = B = I, a = b): every Krylov vector vanishes. Both
    // solvers return the zero iterate with relative residual 1, not NaN.
    for (int solver = 1; solver <= 2; ++solver) {
        std::fill(r.begin(), r.end(), cplx(1, 0.5));
        eps = 1e-8;
        budget = 20;
        if (solver == 1)
            dv::zgmres(dense_ops, 1, n, x.data(), r.data(), 10, eps, budget, 1.0, 1.0, none, v.data(),
                       tmp.data());
        else
            dv::zcgstabl(dense_ops, 1, n, x.data(), r.data(), 2, eps, budget, 1.0, 1.0, none, work.data(),
                         10);
        for (const cplx& xi : x)
            EXPECT_EQ(xi, cplx(0)) << solver;
        EXPECT_DOUBLE_EQ(eps, 1.0) << solver;
    }

    // A solvable system: M = 2 A - 1 B with A = diag(1..6) is diag(1, 3, ..),
    // M t = -d, so t = -d ./ diag.
    for (int i = 0; i < n; ++i)
        dense_a[u(i + n * i)] = i + 1.0;
    for (int solver = 1; solver <= 2; ++solver) {
        std::fill(r.begin(), r.end(), cplx(1, 0.5));
        eps = 1e-12;
        budget = 60;
        if (solver == 1)
            dv::zgmres(dense_ops, 1, n, x.data(), r.data(), 10, eps, budget, 1.0, 2.0, none, v.data(),
                       tmp.data());
        else
            dv::zcgstabl(dense_ops, 1, n, x.data(), r.data(), 2, eps, budget, 1.0, 2.0, none, work.data(),
                         10);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(std::abs(x[u(i)] + cplx(1, 0.5) / (2.0 * (i + 1) - 1)), 0.0, 1e-10)
                << solver << " " << i;
        EXPECT_LT(eps, 1e-12);
    }
    // GMRES with budget 1 spends one application on the Arnoldi step.
    std::fill(r.begin(), r.end(), cplx(1, 0.5));
    eps = 1e-12;
    budget = 1;
    dv::zgmres(dense_ops, 1, n, x.data(), r.data(), 10, eps, budget, 1.0, 2.0, none, v.data(), tmp.data());
    EXPECT_EQ(budget, 1);
}

TEST_F(Jdqz, KernelsOrderAndOrthogonalise) {
    // select: equal distances give the smaller index; an infinite pair of
    // positive real numerator wins order 1; all infinite gives 1.
    const cplx a[] = {cplx(3), cplx(-1), cplx(1e300), cplx(2)};
    const cplx b[] = {cplx(1), cplx(1), cplx(1), cplx(0)};
    EXPECT_EQ(dv::select(dense_ops, 2, 1.0, 1.0, a, b, 0), 1); // |3-1| = |-1-1|
    EXPECT_EQ(dv::select(dense_ops, 4, 1.0, 1.0, a, b, 1), 4);
    EXPECT_EQ(dv::select(dense_ops, 3, 1.0, 1.0, a, b, -1), 2);
    const cplx zeros[] = {cplx(0), cplx(0)};
    EXPECT_EQ(dv::select(dense_ops, 2, 1.0, 1.0, a, zeros, 0), 1);
    EXPECT_EQ(run_captured([&] { dv::select(dense_ops_real, 2, 1.0, 1.0, a, b, 3); }).out,
              error_block("unknown order in select_real"));

    // zortho of 2v against a unit v leaves nothing and stops.
    const int n = 4;
    std::vector<cplx> v(u(n), 0.5), w(u(n), 1.0);
    double s0 = 2, s1 = 0;
    cplx znrm;
    const auto z = run_captured([&] { dv::zortho(dense_ops, n, v.data(), w.data(), s0, s1, znrm); });
    EXPECT_EQ(z.out, error_block("zero vector in zmgs"));
    EXPECT_NEAR(std::abs(znrm - 2.0), 0.0, 1e-15);

    // qzsort on the generalised Schur form of a random pencil: nearest to
    // the target first, still a Schur form of the same pencil.
    const int k = 6;
    std::vector<cplx> A(u(k * k)), B(u(k * k));
    lapack_int seed[4] = {1, 2, 3, 5};
    LAPACKE_zlarnv(2, seed, k * k, A.data());
    LAPACKE_zlarnv(2, seed, k * k, B.data());
    std::vector<cplx> S = A, T = B, vsl(u(k * k)), vsr(u(k * k)), al(u(k)), be(u(k));
    lapack_int sdim = 0;
    ASSERT_EQ(LAPACKE_zgges(LAPACK_COL_MAJOR, 'V', 'V', 'N', nullptr, k, S.data(), k, T.data(), k, &sdim,
                            al.data(), be.data(), vsl.data(), k, vsr.data(), k),
              0);
    const cplx target(0.2, -0.1);
    dv::qzsort(dense_ops, target, 1.0, k, S.data(), T.data(), vsl.data(), vsr.data(), k, 0);
    double last = -1;
    for (int i = 0; i < k; ++i) {
        const double dist = std::abs(S[u(i + k * i)] / T[u(i + k * i)] - target);
        EXPECT_GE(dist, last - 1e-12) << i;
        last = dist;
    }
    // vsl^H A vsr = S (upper triangular), likewise for B and T.
    for (const auto& [M0, R] : {std::pair{&A, &S}, std::pair{&B, &T}})
        for (int i = 0; i < k; ++i)
            for (int j = 0; j < k; ++j) {
                cplx s = 0;
                for (int p = 0; p < k; ++p)
                    for (int q = 0; q < k; ++q)
                        s += std::conj(vsl[u(p + k * i)]) * (*M0)[u(p + k * q)] * vsr[u(q + k * j)];
                EXPECT_NEAR(std::abs(s - (i <= j ? (*R)[u(i + k * j)] : cplx(0))), 0.0, 1e-12)
                    << i << " " << j;
            }

    // zxpay with a = -1 gives x - y; a negative stride starts at the far end.
    std::vector<cplx> x{1, 2, 3}, y{10, 20, 30};
    dv::zxpay(3, x.data(), 1, -1.0, y.data(), 1);
    EXPECT_EQ(y, (std::vector<cplx>{-9, -18, -27}));
    y = {10, 20, 30};
    dv::zxpay(3, x.data(), -1, 1.0, y.data(), 1);
    EXPECT_EQ(y, (std::vector<cplx>{13, 22, 31}));
    // Filling: the first n entries only, nothing for n <= 0.
    for (const int n : {2, 0, -1}) {
        std::vector<cplx> ones{7, 7, 7}, zeros{7, 7, 7};
        dv::zones(n, ones.data());
        dv::zzeros(n, zeros.data());
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(ones[static_cast<std::size_t>(i)], i < n ? cplx(1) : cplx(7)) << n << " " << i;
            EXPECT_EQ(zeros[static_cast<std::size_t>(i)], i < n ? cplx(0) : cplx(7)) << n << " " << i;
        }
    }
}

void zero_precon(int n, cplx* x) {
    std::fill(x, x + n, cplx(0));
}

TEST_F(Jdqz, LargeSearchSpacesAndFailedFactorisations) {
    const int n = 400;
    dense_a.assign(u(n) * u(n), 0.0);
    for (int i = 0; i < n; ++i)
        dense_a[u(i) * u(n + 1)] = i + 1.0;
    const auto call = [&](const dv::binding& ops, int kmax, int jmax, int jmin, int maxstep) {
        const int lwork = 2 * 2 + 9 + 5 * jmax + 3 * kmax - 1;
        std::vector<cplx> alpha(u(jmax)), beta(u(jmax)), eivec(u(n) * u(kmax)), zwork(u(n) * u(lwork));
        int k = kmax;
        auto r = run_captured([&] {
            dv::jdqz_with(ops, 1, alpha, beta, eivec, true, n, 0.5, 1e-10, k, jmax, jmin, 2, 30, 2, 100,
                          maxstep, 1e-9, 0, 2, zwork, lwork);
        });
        return std::pair{r, k};
    };
    // A search space beyond 301 vectors: the small matrices are sized from
    // jmax (the checked build sees every access).
    const auto [big, k] = call(dense_ops, 101, 303, 150, 4);
    EXPECT_FALSE(big.stopped()) << big.out;
    EXPECT_EQ(k, 0);
    // A preconditioner that annihilates everything makes Q^H K^-1 Z
    // singular: the solve stops naming the factorisation and its status.
    const dv::binding broken{dense_amul, identity_bmul, zero_precon, ""};
    const auto [failed, k0] = call(broken, 2, 20, 4, 10);
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.out, error_block("jdqz: zgetrf of Q^H KZ failed, info = 1"));
    (void)k0;
}

TEST_F(Jdqz, DriverSizesAndSort) {
    const struct {
        int nev;
        bool small;
        int jmax, jmin, lwork;
    } sizes[] = {
        {4, true, 10, 6, 84}, {4, false, 20, 8, 134}, {7, true, 14, 10, 113}, {1, false, 20, 2, 125}};
    for (const auto& s : sizes) {
        const auto got = ed::search_space_for(s.nev, s.small);
        EXPECT_EQ(got.jmax, s.jmax) << s.nev;
        EXPECT_EQ(got.jmin, s.jmin) << s.nev;
        EXPECT_EQ(got.lwork, s.lwork) << s.nev;
    }
    std::vector<double> v{5, 1, 3};
    std::vector<int> perm(3);
    ed::eigensort_real(3, v, perm);
    EXPECT_EQ(v, (std::vector<double>{5, 3, 1}));
    EXPECT_EQ(perm, (std::vector<int>{1, 3, 2}));
    std::vector<double> w{std::numeric_limits<double>::quiet_NaN(), -2, 4};
    ed::eigensort_real(3, w, perm);
    EXPECT_EQ(w[0], 4);
    EXPECT_EQ(w[1], -2);
    EXPECT_TRUE(std::isnan(w[2]));
    EXPECT_EQ(perm, (std::vector<int>{3, 2, 1}));

    // Beyond jmax = 301 the driver refuses, naming jmax and jmin.
    for (const auto& [nev, small] : {std::pair{101, false}, std::pair{151, true}}) {
        std::vector<double> ev(u(nev));
        sq3::farray<cplx, 2> vec({400, nev});
        int nconv = 0;
        const auto r = run_captured(
            [&] { ed::eigensolver_davidson(1, 400, nev, ev, vec, 0.0, small, nconv, 10, 1e-8); });
        EXPECT_EQ(r.status, 1);
        const auto sp = ed::search_space_for(nev, small);
        EXPECT_TRUE(test_support::has_words(r.out, "jmax = " + std::to_string(sp.jmax) +
                                                       " , jmin = " + std::to_string(sp.jmin) +
                                                       " exceed the largest search space jmax = 301."))
            << r.out;
    }
}

// The drivers on a 1D single-band Hamiltonian (GaAs mass, 0.2 nm cells, a
// well of 0.3 eV in the middle): the 10 states nearest the target below the
// band edge equal LAPACK's lowest 10 within 1e-9 eV, descending.
TEST_F(Jdqz, DriversMatchLapackOnASingleBandMatrix) {
    const int n = 300;
    const double t = 3.80998 / (0.067 * 2.0 * 2.0); // hbar^2 / (2 m h^2) [eV]
    const auto potential = [&](int i) { return i > 100 && i <= 200 ? 0.0 : 0.3; };
    tridiagonal(
        n, [&](int i) { return 2 * t + potential(i); }, -t);
    std::vector<double> a(u(n * n), 0.0), w(u(n));
    for (int i = 1; i <= n; ++i) {
        a[u(i - 1 + n * (i - 1))] = 2 * t + potential(i);
        if (i < n) a[u(i - 1 + n * i)] = -t;
    }
    ASSERT_EQ(LAPACKE_dsyev(LAPACK_COL_MAJOR, 'N', 'U', n, a.data(), n, w.data()), 0);
    const double target = 0.0 - 0.5; // band edge less 0.5 eV
    const std::vector<double> ones(u(n), 1.0);
    pc::transform_sparse_to_ilu(ones, 1);
    pc::setup_david_precond_jac_c(cplx(target), 1);
    std::vector<double> ev(10);
    sq3::farray<cplx, 2> vec({n, 10});
    int nconv = 0;
    const auto r =
        run_captured([&] { ed::eigensolver_davidson(1, n, 10, ev, vec, target, false, nconv, 2000, 1e-10); });
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_EQ(nconv, 10);
    EXPECT_TRUE(test_support::has_words(r.out, "jmax, Dimension of matrix, No. of eigenvalues, lwork"));
    EXPECT_TRUE(test_support::has_words(r.out, "30 300 10 202"));
    for (int i = 1; i <= 10; ++i)
        EXPECT_NEAR(ev[u(i - 1)], w[u(10 - i)], 1e-9) << i;

    pc::setup_david_precond_jac_r(target, 1);
    sq3::farray<double, 2> vr({n, 10});
    const auto rr = run_captured(
        [&] { ed::eigensolver_davidson_real(1, n, 10, ev, vr, target, true, nconv, 2000, 1e-10); });
    ASSERT_FALSE(rr.stopped()) << rr.out;
    EXPECT_EQ(nconv, 10);
    for (int i = 1; i <= 10; ++i)
        EXPECT_NEAR(ev[u(i - 1)], w[u(10 - i)], 1e-9) << "real " << i;
    // The vector of the lowest state (last column) solves H x = E x.
    std::vector<cplx> x(u(n)), hx(u(n));
    for (int i = 1; i <= n; ++i)
        x[u(i - 1)] = vr(i, 10);
    pc::amul_real(1, n, x.data(), hx.data());
    double rn = 0, xn = 0;
    for (int i = 0; i < n; ++i) {
        rn += std::norm(hx[u(i)] - ev[9] * x[u(i)]);
        xn += std::norm(x[u(i)]);
    }
    EXPECT_LT(std::sqrt(rn / xn), 1e-7);
}

TEST_F(Jdqz, ScalingAndPreconditionerOfTheStore) {
    {
        sq3::out::capture quiet;
        sq3::sparse_matrix_rout::setup_sparse_matrix(2, 1, 1);
        sq3::sparse_matrix_rout::add_element_sparse(1, 1, 1.0, true, 1);
        sq3::sparse_matrix_rout::add_element_sparse(1, 2, 0.5, true, 1);
        sq3::sparse_matrix_rout::add_element_sparse(2, 2, 1.0, true, 1);
        sq3::sparse_matrix_rout_real::setup_sparse_matrix_real(2, 1, 1);
        sq3::sparse_matrix_rout_real::add_element_sparse_real(1, 1, 1.0, true, true, 1);
        sq3::sparse_matrix_rout_real::add_element_sparse_real(1, 2, 0.5, true, true, 1);
        sq3::sparse_matrix_rout_real::add_element_sparse_real(2, 2, 2.0, true, true, 1);
    }
    const std::vector<double> d{2, 3};
    pc::transform_sparse_to_ilu(d, 1);
    const auto& m = sq3::sparse_matrix::sparsev(1);
    EXPECT_EQ(m.sa[0], cplx(4));
    EXPECT_EQ(m.sa[1], cplx(9));
    EXPECT_EQ(m.sa[static_cast<std::size_t>(m.ija[0] - 1)], cplx(3));

    // amul_real is linear over complex vectors: A (1 + 2i, 3 - i) with
    // A = [1 0.5; 0.5 2] is (2.5 + 1.5i, 6.5 - i).
    const cplx x[] = {cplx(1, 2), cplx(3, -1)};
    cplx y[2];
    pc::amul_real(1, 2, x, y);
    EXPECT_EQ(y[0], cplx(2.5, 1.5));
    EXPECT_EQ(y[1], cplx(6.5, -1));

    pc::setup_david_precond_jac_r(0.5, 1);
    ASSERT_EQ(pc::davidson_precond_jacv_real.size(), 2u);
    EXPECT_DOUBLE_EQ(pc::davidson_precond_jacv_real[0], 2.0);
    EXPECT_DOUBLE_EQ(pc::davidson_precond_jacv_real[1], 2.0 / 3.0);
    // A diagonal entry equal to the target leaves that component unscaled.
    pc::setup_david_precond_jac_r(2.0, 1);
    EXPECT_DOUBLE_EQ(pc::davidson_precond_jacv_real[1], 1.0);
    EXPECT_TRUE(std::isfinite(pc::davidson_precond_jacv_real[0]));
    pc::dealloc_david_precond_jac_real();
    const auto again = run_captured([] { pc::dealloc_david_precond_jac_real(); });
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.message, "Error dealloc_david_precond_jac_real: the preconditioner is not allocated.");
}

// The complex preconditioner is the diagonal 1 / (a_ii - target) on every
// band, the narrow ones of 1D grids included: `precon` scales each entry
// and solves nothing, so K^-1 b is not close to (A - target)^-1 b.
TEST_F(Jdqz, ComplexMatricesOfEveryBandArePreconditionedByTheirDiagonal) {
    const struct {
        int n, reach; // couplings (i, i + 1) and (i, i + reach)
        double diag;
        cplx target;
    } cases[] = {
        {60, 3, 4.0, cplx(0.7, 0)},   // kd 3, as a 1D k.p matrix
        {60, 1, 2.0, cplx(1.0, 0.2)}, // tridiagonal, complex target
        {140, 70, 4.0, cplx(0.7, 0)}, // kd 70, as a 2D grid
    };
    for (const auto& c : cases) {
        {
            sq3::out::capture quiet;
            sq3::sparse_matrix_rout::setup_sparse_matrix(c.n, 2 * c.n, 1);
            for (int i = 1; i <= c.n; ++i) {
                sq3::sparse_matrix_rout::add_element_sparse(i, i, c.diag + 0.01 * i, true, 1);
                if (i + 1 <= c.n)
                    sq3::sparse_matrix_rout::add_element_sparse(i, i + 1, cplx(-1, 0.5), true, 1);
                if (c.reach > 1 && i + c.reach <= c.n)
                    sq3::sparse_matrix_rout::add_element_sparse(i, i + c.reach, cplx(0.3, -0.2), true, 1);
            }
        }
        pc::setup_david_precond_jac_c(c.target, 1);
        ASSERT_EQ(pc::davidson_precond_jacv.size(), u(c.n));
        std::vector<cplx> b(u(c.n)), y(u(c.n));
        for (int i = 0; i < c.n; ++i)
            b[u(i)] = cplx(std::sin(1.0 + i), std::cos(0.5 * i));
        y = b;
        pc::precon(c.n, y.data());
        for (int i = 0; i < c.n; ++i) {
            const cplx expected = b[u(i)] / (c.diag + 0.01 * (i + 1) - c.target);
            EXPECT_LT(std::abs(y[u(i)] - expected), 1e-13 * std::abs(expected) + 1e-300)
                << c.n << " " << c.reach << " " << i;
        }
        pc::dealloc_david_precond_jac();
        sq3::sparse_matrix_rout::deallocate_sparse_matrix(1);
    }
}

// Two uncoupled copies of a tridiagonal matrix: every eigenvalue is doubly
// degenerate. With the diagonal preconditioner and its correction equation
// shifted by the target until the pair is near, the solver finds both
// states of each pair. (With the selected pair's equation from the first
// step it can miss a copy: the driver's check of the levels finds it, and
// the driver takes the solve again so, LockedLevels.*.)
TEST_F(Jdqz, DegeneratePairsAreBothFoundWithTheDiagonal) {
    const int half = 60, n = 2 * half;
    {
        sq3::out::capture quiet;
        sq3::sparse_matrix_rout::setup_sparse_matrix(n, n, 1);
        for (int i = 1; i <= n; ++i) {
            sq3::sparse_matrix_rout::add_element_sparse(i, i, 2.0, true, 1);
            if (i % half != 0) sq3::sparse_matrix_rout::add_element_sparse(i, i + 1, -1.0, true, 1);
        }
    }
    const cplx target = 0.01;
    pc::setup_david_precond_jac_c(target, 1);
    const auto r = solve(n, 6, target, true, 20, 8, 2, 0, 0, false, dv::correction::target_until_near);
    ASSERT_FALSE(r.out.stopped()) << r.out.out;
    ASSERT_EQ(r.kmax, 6);
    std::vector<double> got;
    for (int i = 0; i < 6; ++i)
        got.push_back((r.alpha[u(i)] / r.beta[u(i)]).real());
    std::sort(got.begin(), got.end());
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(got[u(i)], laplacian_value(i / 2 + 1, half), 1e-9) << i;
}

} // namespace
