// The contour-integral eigensolver: return codes, eigenpairs of matrices with
// known spectra (a diagonal matrix, the 1D discrete Laplacian with
// eigenvalues 2 - 2 cos(k pi / (n + 1)), a complex Hermitian matrix unitarily
// similar to it), the reverse-communication protocol served by a caller's
// own tridiagonal solves, and the console reports.
#include "sq3_test_helpers.hpp"

#include "common/output.hpp"
#include "numerical_library/FEAST/feast_interface.hpp"
#include "numerical_library/FEAST/feast_solver.hpp"
#include "numerical_library/parallel/mod_parallel.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using cplx = std::complex<double>;
using sq3::feast::fpm_array;
using test_support::has_line;
using test_support::run_captured;
namespace feast = sq3::feast;
namespace fs = sq3::feast_solver;

std::size_t u(int i) {
    return static_cast<std::size_t>(i);
}

struct result {
    int info = -99, M = 0, loop = 0;
    double epsout = 0;
    std::vector<double> E, res;
    std::vector<double> X; // real runs
    std::vector<cplx> Xc;  // complex runs
};

// The dense drivers on a full column-major matrix.
template <class T>
result dense(const std::vector<T>& a, int n, double Emin, double Emax, int M0, char uplo = 'U') {
    fpm_array fpm{};
    feast::feastinit(fpm);
    result r;
    r.E.assign(u(std::max(M0, 1)), 0.0);
    r.res.assign(u(std::max(M0, 1)), 0.0);
    std::vector<T> X(u(n) * u(std::max(M0, 1)), T{});
    if constexpr (std::is_same_v<T, double>) {
        feast::dfeast_dst(uplo, n, a, n, fpm, r.epsout, r.loop, Emin, Emax, M0, r.E, X, r.M, r.res, r.info);
        r.X = X;
    } else {
        feast::zfeast_dst(uplo, n, a, n, fpm, r.epsout, r.loop, Emin, Emax, M0, r.E, X, r.M, r.res, r.info);
        r.Xc = X;
    }
    return r;
}

std::vector<double> diagonal(int n) {
    std::vector<double> a(u(n) * u(n), 0.0);
    for (int i = 1; i <= n; ++i)
        a[u(i - 1) * u(n + 1)] = i;
    return a;
}

// The 1D Laplacian tridiag(-1, 2, -1), and its complex similar form
// D L D^H with D = diag(exp(i phi_j)): Hermitian with complex couplings and
// the same eigenvalues 2 - 2 cos(k pi / (n + 1)).
std::vector<double> laplacian(int n) {
    std::vector<double> a(u(n) * u(n), 0.0);
    for (int i = 1; i <= n; ++i) {
        a[u(i - 1) + u(n) * u(i - 1)] = 2;
        if (i < n) a[u(i - 1) + u(n) * u(i)] = a[u(i) + u(n) * u(i - 1)] = -1;
    }
    return a;
}

double phase(int j) {
    return 0.7 * j * j;
}

std::vector<cplx> laplacian_complex(int n) {
    std::vector<cplx> a(u(n) * u(n), 0.0);
    for (int i = 1; i <= n; ++i) {
        a[u(i - 1) + u(n) * u(i - 1)] = 2;
        if (i < n) {
            const cplx c = -std::exp(cplx(0, phase(i) - phase(i + 1)));
            a[u(i - 1) + u(n) * u(i)] = c;
            a[u(i) + u(n) * u(i - 1)] = std::conj(c);
        }
    }
    return a;
}

double laplacian_value(int k, int n) {
    return 2 - 2 * std::cos(k * std::numbers::pi / (n + 1));
}

class Feast : public ::testing::Test {
  protected:
    void SetUp() override { sq3::mod_parallel::use_one_blas_thread(); }
};

TEST_F(Feast, DefaultsAndReturnCodes) {
    fpm_array fpm;
    fpm.fill(-5);
    feast::feastinit(fpm);
    EXPECT_EQ(fpm[0], 0);
    EXPECT_EQ(fpm[1], 8);
    EXPECT_EQ(fpm[2], 12);
    EXPECT_EQ(fpm[3], 20);

    const auto a = diagonal(10);
    const struct {
        double Emin, Emax;
        int M0, info;
    } cases[] = {
        {11, 12, 6, 1},                        // nothing inside
        {4, 4, 6, 200},                        // Emin = Emax
        {5, 4, 6, 200},                        // Emin > Emax
        {2.5, 5.5, 0, 201},                    // empty subspace
        {2.5, 5.5, 11, 201}, {2.5, 5.5, 2, 3}, // three inside, subspace of two
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dense(a, 10, c.Emin, c.Emax, c.M0).info, c.info) << c.Emin << " " << c.Emax << " " << c.M0;
        std::vector<cplx> ac(a.begin(), a.end());
        EXPECT_EQ(dense(ac, 10, c.Emin, c.Emax, c.M0).info, c.info) << "complex " << c.M0;
    }
    EXPECT_EQ(dense(std::vector<double>{}, 0, 1, 2, 1).info, 202);
}

TEST_F(Feast, DiagonalMatrixGivesTheValuesInsideFirst) {
    const auto a = diagonal(10);
    const auto r = dense(a, 10, 2.5, 5.5, 6);
    ASSERT_EQ(r.info, 0);
    ASSERT_EQ(r.M, 3);
    for (int j = 1; j <= 3; ++j) {
        EXPECT_NEAR(r.E[u(j - 1)], j + 2, 1e-12);
        EXPECT_LT(r.res[u(j - 1)], 1e-10);
        // The vector is the unit vector of row j + 2, up to its sign.
        EXPECT_NEAR(std::abs(r.X[u(j + 1) + 10 * u(j - 1)]), 1.0, 1e-10);
    }
    EXPECT_LE(r.loop, 20);
    EXPECT_LT(r.epsout, 1e-12);
}

TEST_F(Feast, LaplacianEigenvaluesMatchTheClosedForm) {
    const int n = 120;
    // The interval holds k = 10 .. 14 of the ascending spectrum.
    const double Emin = (laplacian_value(9, n) + laplacian_value(10, n)) / 2;
    const double Emax = (laplacian_value(14, n) + laplacian_value(15, n)) / 2;
    const auto check = [&](const result& r, const std::string& what, auto vectorAt, auto matrixAt) {
        ASSERT_EQ(r.info, 0) << what;
        ASSERT_EQ(r.M, 5) << what;
        for (int j = 1; j <= 5; ++j) {
            EXPECT_NEAR(r.E[u(j - 1)], laplacian_value(j + 9, n), 1e-11) << what << " " << j;
            // Independent residual check ||A x - E x|| / ||x||.
            double rn = 0, xn = 0;
            for (int i = 1; i <= n; ++i) {
                cplx ax = 0;
                for (int k = 1; k <= n; ++k)
                    ax += matrixAt(i, k) * vectorAt(k, j);
                rn += std::norm(ax - r.E[u(j - 1)] * vectorAt(i, j));
                xn += std::norm(vectorAt(i, j));
            }
            EXPECT_LT(std::sqrt(rn / xn), 1e-9) << what << " " << j;
        }
    };
    const auto a = laplacian(n);
    const auto r = dense(a, n, Emin, Emax, 10);
    check(
        r, "real", [&](int i, int j) { return cplx(r.X[u(i - 1) + u(n) * u(j - 1)]); },
        [&](int i, int k) { return cplx(a[u(i - 1) + u(n) * u(k - 1)]); });
    const auto ac = laplacian_complex(n);
    for (char uplo : {'U', 'L'}) {
        const auto rc = dense(ac, n, Emin, Emax, 10, uplo);
        check(
            rc, std::string("complex ") + uplo,
            [&](int i, int j) { return rc.Xc[u(i - 1) + u(n) * u(j - 1)]; },
            [&](int i, int k) { return ac[u(i - 1) + u(n) * u(k - 1)]; });
    }
}

// A state on an end of the window: the ring tridiag(-t, 2t + s, -t)
// with its closing couplings (t of the 9-point cell of 0.1 nm, 56.9 eV)
// has its single ground state at s exactly, and the window [s, s + 30]
// starts there, as a window anchored at the band edge of a flat cell does;
// it also holds the pair above, at s + t (2 - 2 cos(2 pi / 9)). Rounding
// puts the Ritz value of the ground state on either side of s: each of the
// nine edges gives all three states, the ground state first; the negated
// matrix, whose highest state lies on the upper end of [-s - 30, -s] as in
// the window of holes, gives them too. Before, the real solve of the first
// edge gave the pair alone (which edges rounding puts outside depends on
// the processor's arithmetic).
TEST_F(Feast, StateOnAnEndOfTheWindowIsFound) {
    const int n = 9;
    const double t = 56.9, pi = std::numbers::pi;
    for (int shift = 0; shift < 9; ++shift) {
        const double s = 0.6224821428571 + 0.0371 * shift;
        std::vector<double> a(u(n) * u(n), 0.0);
        for (int i = 1; i <= n; ++i) {
            const int j = i % n + 1;
            a[u(i - 1) * u(n + 1)] = 2 * t + s;
            a[u(i - 1) + u(n) * u(j - 1)] = a[u(j - 1) + u(n) * u(i - 1)] = -t;
        }
        const double pair = s + t * (2 - 2 * std::cos(2 * pi / n));
        for (const bool negated : {false, true}) {
            // The negated matrix has its highest state on the upper end of
            // [-s - 30, -s], as the window of holes does.
            std::vector<double> m = a;
            if (negated)
                for (double& v : m)
                    v = -v;
            const std::vector<cplx> mc(m.begin(), m.end());
            for (const bool complex : {false, true}) {
                const std::string what = "edge " + std::to_string(s) + (complex ? ", complex" : ", real") +
                                         (negated ? ", negated" : "");
                const double lo = negated ? -s - 30 : s, hi = negated ? -s : s + 30;
                const auto r = complex ? dense(mc, n, lo, hi, 4) : dense(m, n, lo, hi, 4);
                ASSERT_EQ(r.info, 0) << what;
                ASSERT_EQ(r.M, 3) << what;
                const std::vector<double> want =
                    negated ? std::vector<double>{-pair, -pair, -s} : std::vector<double>{s, pair, pair};
                for (int j = 1; j <= 3; ++j)
                    EXPECT_NEAR(r.E[u(j - 1)], want[u(j - 1)], 1e-10) << what << " " << j;
            }
        }
    }
}

// Return code 3 comes from the first pass whose Ritz values all lie inside
// (not after the refinement loops), so a window that holds more states than
// the subspace stops at once; a subspace with room for them gives the
// eigenpairs. The windows are not centred between eigenvalues outside them:
// two equal filter values would leave a spurious Ritz value inside a small
// subspace.
TEST_F(Feast, TooSmallSubspaceIsToldAfterTheFirstPass) {
    const auto a = diagonal(30);
    const std::vector<cplx> ac(a.begin(), a.end());
    const struct {
        double Emin, Emax;
        int M0, info, M;
    } cases[] = {
        {3.5, 20.5, 4, 3, 4},   // 17 inside a subspace of 4
        {3.5, 7.8, 1, 3, 1},    // 4 inside a subspace of 1
        {3.5, 7.8, 4, 3, 4},    // as many inside as the subspace holds
        {3.5, 7.8, 6, 0, 4},    // room for them
        {0.5, 30.5, 30, 0, 30}, // the whole spectrum with M0 = N
    };
    for (const auto& c : cases) {
        const std::string what =
            std::to_string(c.Emin) + " .. " + std::to_string(c.Emax) + " M0 " + std::to_string(c.M0);
        for (const result& r :
             {dense(a, 30, c.Emin, c.Emax, c.M0), dense(ac, 30, c.Emin, c.Emax, c.M0, 'L')}) {
            EXPECT_EQ(r.info, c.info) << what;
            EXPECT_EQ(r.M, c.M) << what;
            if (c.info == 3) {
                EXPECT_EQ(r.loop, 0) << what;
            }
            if (c.info != 0) continue;
            for (int j = 1; j <= c.M; ++j)
                EXPECT_NEAR(r.E[u(j - 1)], std::ceil(c.Emin) + j - 1, 1e-11) << what << " " << j;
        }
    }
}

// The caller serves the requests with its own tridiagonal solves (no dense
// matrix): the engine asks for one factorisation and one solve per contour
// point and pass, and for nothing of the Hermitian protocol.
TEST_F(Feast, ReverseCommunicationWithTheCallersSolves) {
    const int n = 400, M0 = 8;
    const double Emin = 0.01, Emax = 0.02; // k = 15 .. 20 for n = 400 lie in it
    int inside = 0;
    for (int k = 1; k <= n; ++k)
        inside += laplacian_value(k, n) >= Emin && laplacian_value(k, n) <= Emax;
    ASSERT_GT(inside, 2);
    ASSERT_LT(inside, M0);

    fpm_array fpm{};
    feast::feastinit(fpm);
    std::vector<double> work(u(n) * M0), Aq(M0 * M0), Sq(M0 * M0), E(M0), X(u(n) * M0), res(M0);
    std::vector<cplx> workc(u(n) * M0);
    double epsout = 0;
    int loop = 0, M = 0, info = 0, ijob = -1;
    cplx Ze;
    int factors = 0, solves = 0, hermitian = 0, products = 0;
    for (;;) {
        feast::dfeast_rci(ijob, n, Ze, work, workc, Aq, Sq, fpm, epsout, loop, Emin, Emax, M0, E, X, M, res,
                          info);
        if (ijob == 0) break;
        if (ijob == 10) ++factors;
        if (ijob == 20 || ijob == 21) ++hermitian;
        if (ijob == 11) { // Thomas algorithm for (Ze - L) y = b, column by column
            ++solves;
            for (int c = 0; c < M0; ++c) {
                cplx* b = &workc[u(c) * u(n)];
                std::vector<cplx> cp(u(n));
                cplx d = Ze - 2.0;
                cp[0] = 1.0 / d;
                b[0] /= d;
                for (int i = 1; i < n; ++i) {
                    d = Ze - 2.0 - cp[u(i - 1)];
                    cp[u(i)] = 1.0 / d;
                    b[i] = (b[i] - b[i - 1]) / d;
                }
                for (int i = n - 2; i >= 0; --i)
                    b[i] -= cp[u(i)] * b[i + 1];
            }
        }
        if (ijob == 30) {
            ++products;
            for (int c = 0; c < M0; ++c)
                for (int i = 0; i < n; ++i) {
                    const std::size_t p = u(c) * u(n) + u(i);
                    work[p] = 2 * X[p] - (i > 0 ? X[p - 1] : 0.0) - (i < n - 1 ? X[p + 1] : 0.0);
                }
        }
        if (ijob == 40) work = X;
    }
    ASSERT_EQ(info, 0);
    ASSERT_EQ(M, inside);
    int first = 1;
    while (laplacian_value(first, n) < Emin)
        ++first;
    for (int j = 1; j <= M; ++j)
        EXPECT_NEAR(E[u(j - 1)], laplacian_value(first + j - 1, n), 1e-13) << j;
    const int passes = loop + 1;
    EXPECT_EQ(factors, 8 * passes);
    EXPECT_EQ(solves, 8 * passes);
    EXPECT_EQ(products, 2 * passes); // A Q for the reduced matrix, A X for the residuals
    EXPECT_EQ(hermitian, 0);
}

TEST_F(Feast, ErrorMessagesEndTheRun) {
    fpm_array fpm{};
    feast::feastinit(fpm);
    const auto quiet = run_captured([&] { fs::feast_errormessage(0, 10, 1, 2, 3, 6, 2, fpm); });
    EXPECT_FALSE(quiet.stopped());
    EXPECT_EQ(quiet.out, "");

    const struct {
        int info;
        std::vector<std::string> words;
    } cases[] = {
        {1, {"Warning: No eigenvalue found in the search interval."}},
        {2,
         {"Warning: No convergence (# iteration loops > feastparam(4))", "# iteration loops = 3",
          "feastparam(4) = 20"}},
        {3,
         {"Warning: Size of subspace M0 is too small (M0 < M).", "M0 = 6",
          "M = 2 (# eigenvalues found between [Emin,Emax])"}},
        {200, {"Error: Problem with Emin, Emax (Emin >= Emax)."}},
        {201, {"Error: Problem with size of subspace M0 (M0 > N or M0 <= 0).", "N = 10 (size of system)"}},
        {202, {"Error: Problem with size of the system N."}},
        {-3,
         {"Error: Internal error of the reduced eigenvalue solver.",
          "Possible cause: matrix B may not be positive definite."}},
        {4, {"Please consult the FEAST Solver Package User Guide for the meaning of this return code."}},
    };
    for (const auto& c : cases) {
        const auto r = run_captured([&] { fs::feast_errormessage(c.info, 10, 1, 2, 3, 6, 2, fpm); });
        EXPECT_EQ(r.status, 1) << c.info;
        EXPECT_TRUE(test_support::has_words(r.out, "FEAST OUTPUT: info = " + std::to_string(c.info)))
            << r.out;
        for (const auto& w : c.words)
            EXPECT_TRUE(test_support::has_words(r.out, w)) << c.info << ": " << w << "\n" << r.out;
        // The caller's advice is one more line, the last before the stop.
        const auto advised =
            run_captured([&] { fs::feast_errormessage(c.info, 10, 1, 2, 3, 6, 2, fpm, "Change this."); });
        EXPECT_EQ(advised.status, 1) << c.info;
        EXPECT_EQ(advised.out, r.out + " Change this.\n") << c.info;
    }
}

TEST_F(Feast, ResultReportListsThirtyAndSumsAll) {
    const int M = 45, M0 = 50, N = 3;
    std::vector<double> E(M0), res(M0, 1e-13), X(u(N) * M0, 0.5);
    double sum = 0;
    for (int i = 1; i <= M; ++i)
        sum += E[u(i - 1)] = 0.01 * i;
    const auto r =
        run_captured([&] { fs::feast_printresults_r(0, true, 4, M0, M, 0.0, 0.5, 1e-13, E, X, res); });
    EXPECT_TRUE(has_line(r.out, " # Search interval [Emin,Emax]:          0.000000 <         0.500000 [eV]"))
        << r.out;
    EXPECT_TRUE(has_line(r.out, " # eigenvalues found / subspace dimension:       45 /       50"));
    EXPECT_TRUE(has_line(r.out, " # iterations =        4"));
    EXPECT_TRUE(has_line(r.out, sq3::out::sformat("(A,EN18.9)", {" TRACE = ", sum})));
    EXPECT_TRUE(test_support::has_words(r.out, "30 0.30000000000000004 1.0000000000000000E-013") ||
                test_support::has_words(r.out, "30 0.29999999999999999 1.0000000000000000E-013"))
        << r.out;
    EXPECT_FALSE(test_support::contains(r.out, " 31 "));
    EXPECT_TRUE(test_support::has_words(r.out, "30 ( 0.50000000000000000 0.50000000000000000 )")) << r.out;

    // Without details only the two summary lines; a failed run prints nothing.
    const auto brief =
        run_captured([&] { fs::feast_printresults_r(0, false, 4, M0, M, 0.0, 0.5, 1e-13, E, X, res); });
    EXPECT_EQ(test_support::lines(brief.out).size(), 2u);
    std::vector<cplx> Xc(u(N) * M0, cplx(0.5, -1));
    const auto failed =
        run_captured([&] { fs::feast_printresults_c(2, true, 4, M0, M, 0.0, 0.5, 1e-13, E, Xc, res); });
    EXPECT_EQ(failed.out, "");
    // M = 0 with details: a zero trace, the vector heading and no lists.
    const auto none =
        run_captured([&] { fs::feast_printresults_c(0, true, 1, M0, 0, 0.0, 0.5, 1.0, E, Xc, res); });
    EXPECT_TRUE(has_line(none.out, sq3::out::sformat("(A,EN18.9)", {" TRACE = ", 0.0})));
    EXPECT_TRUE(has_line(none.out, " Eigenvectors"));
    EXPECT_EQ(test_support::printed_line(none.out, -1), " Eigenvectors");
}

} // namespace
