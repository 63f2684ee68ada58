// The dense and banded eigensolve: selection of the spectrum end and of
// index or energy ranges, the real and complex drivers against each other,
// the banded generalised problem against its scaled dense form, the
// tridiagonal driver, bounded copies in energy mode, the order check, and
// the energy window anchored at the band edge.
#include "sq3_test_helpers.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "control_routines/control_numeric.hpp"
#include "electronic_structure/schroedinger_equation/mod_sg_1d.hpp"
#include "electronic_structure/setup_kp_hamiltonian/discretize_kp_box.hpp"
#include "numerical_library/lapack_interface.hpp"
#include "numerical_library/parallel/mod_parallel.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using cplx = std::complex<double>;
using sq3::farray;
using test_support::has_line;
using test_support::run_captured;
namespace sg = sq3::mod_sg_1d;

class Eigensolve : public ::testing::Test {
  protected:
    void SetUp() override {
        sq3::run_state::reset_all();
        sq3::mod_parallel::use_one_blas_thread(); // as the programs run LAPACK
    }
    void TearDown() override { sq3::run_state::reset_all(); }

    // A fixed Hermitian n x n matrix with distinct eigenvalues: diagonal i,
    // couplings that fall off with the distance from it. `real` drops the
    // imaginary parts; `band` keeps only the first `band` superdiagonals.
    static farray<cplx, 2> hermitian(int n, bool real, int band = 1000) {
        farray<cplx, 2> h({n, n});
        for (int i = 1; i <= n; ++i)
            for (int j = i; j <= n; ++j) {
                if (j - i > band) continue;
                const cplx v = i == j ? cplx(i) : cplx(0.3 / (j - i), real ? 0.0 : 0.1 * (i + j) / n);
                h(i, j) = v;
                h(j, i) = std::conj(v);
            }
        return h;
    }

    struct solve {
        int found = 0;
        std::vector<double> values;
        farray<cplx, 2> vectors;
        test_support::captured run;
    };

    static solve run(const farray<cplx, 2>& h, int num_ev, const std::string& location,
                     const std::string& solver, bool complexL, const std::string& interval = "default",
                     int values = -1, double Emin = 0, double Emax = 0, int i_min = 1, int i_max = 0,
                     std::vector<double> normV = {}, const std::string& discr = "no_box_discr_kp",
                     int columns = -1, bool details = false) {
        const int n = h.extent(2);
        solve s;
        s.values.assign(static_cast<std::size_t>(values < 0 ? num_ev : values), -7.0);
        s.vectors.allocate({n, columns < 0 ? std::max(num_ev, 1) : columns}, cplx(9));
        if (normV.empty()) normV.assign(static_cast<std::size_t>(n), 1.0);
        if (i_max == 0) i_max = n;
        s.run = run_captured([&] {
            sg::geteigenvectorsstandard(n, num_ev, location, solver, discr, complexL, details, Emin, Emax,
                                        i_min, i_max, interval, h, normV, 1, s.found, s.values, s.vectors);
        });
        return s;
    }

    // All eigenvalues of a full matrix, ascending.
    static std::vector<double> all_values(const farray<cplx, 2>& h) {
        const auto s = run(h, h.extent(2), "bottom", "LAPACK-ZHEEV", true);
        EXPECT_FALSE(s.run.stopped()) << s.run.out;
        return s.values;
    }

    // The number that follows `caption` on its line of the output.
    static double listed(const std::string& out, const std::string& caption) {
        const auto at = out.find(caption);
        return at == std::string::npos ? std::nan("") : std::stod(out.substr(at + caption.size()));
    }

    // |<a_j|H|a_j> - E_j| small and |H a - E a| small for every column.
    static double residual(const farray<cplx, 2>& h, const farray<cplx, 2>& v, int j, double e) {
        const int n = h.extent(2);
        double r = 0;
        for (int i = 1; i <= n; ++i) {
            cplx y = -e * v(i, j);
            for (int k = 1; k <= n; ++k)
                y += h(i, k) * v(k, j);
            r = std::max(r, std::abs(y));
        }
        return r;
    }
};

TEST_F(Eigensolve, TopOfTheSpectrumByEveryDriver) {
    // "default" with "top", N = 10, num_ev = 3: IL = 8, IU = 10.
    const struct {
        std::string solver;
        bool complexL;
    } cases[] = {{"LAPACK-ZHEEVX", true}, {"LAPACK-DSYEVX", false}, {"lapack", true},
                 {"lapack", false},       {"LAPACK-ZHEEV", true},   {"LAPACK-DSYEV", false}};
    for (const auto& c : cases) {
        const auto h = hermitian(10, !c.complexL);
        const auto exact = all_values(h);
        const auto s = run(h, 3, "top", c.solver, c.complexL);
        ASSERT_FALSE(s.run.stopped()) << c.solver << s.run.out;
        const bool x_driver = c.solver.back() == 'X';
        EXPECT_EQ(s.found, x_driver ? 3 : 10) << c.solver;
        for (int j = 1; j <= 3; ++j) {
            EXPECT_NEAR(s.values[static_cast<std::size_t>(j - 1)], exact[static_cast<std::size_t>(6 + j)],
                        1e-12)
                << c.solver << j;
            EXPECT_LT(residual(h, s.vectors, j, s.values[static_cast<std::size_t>(j - 1)]), 1e-12)
                << c.solver;
        }
        EXPECT_TRUE(has_line(
            s.run.out, sq3::out::sformat("(A,EN22.12,A)", {" maximum eigenvalue = ", s.values[2], " [eV]"})))
            << s.run.out;
        EXPECT_TRUE(has_line(
            s.run.out, sq3::out::sformat("(A,EN22.12,A)", {" minimum eigenvalue = ", s.values[0], " [eV]"})));
    }
}

TEST_F(Eigensolve, FullSpectrumDriversReturnAllOrTheWindowFromIL) {
    const auto h = hermitian(6, true);
    const auto exact = all_values(h);
    // An array of N values takes the whole spectrum, whatever IL is.
    auto s = run(h, 2, "top", "LAPACK-ZHEEV", true, "default", 6);
    ASSERT_FALSE(s.run.stopped()) << s.run.out;
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(s.values[i], exact[i], 1e-12);
    // A smaller one the window that starts at IL ("number": 3 .. 4).
    s = run(h, 2, "bottom", "LAPACK-DSYEV", false, "number", 2, 0, 0, 3, 4);
    ASSERT_FALSE(s.run.stopped()) << s.run.out;
    EXPECT_NEAR(s.values[0], exact[2], 1e-12);
    EXPECT_NEAR(s.values[1], exact[3], 1e-12);
    EXPECT_LT(residual(h, s.vectors, 2, s.values[1]), 1e-12);
    // An index window wider than num_ev: the expert drivers write all its
    // pairs, the caller receives the first num_ev.
    for (const auto& [solver, complexL] :
         {std::pair{"LAPACK-DSYEVX", false}, std::pair{"LAPACK-ZHEEVX", true}}) {
        s = run(h, 2, "bottom", solver, complexL, "number", 2, 0, 0, 2, 6);
        ASSERT_FALSE(s.run.stopped()) << solver << s.run.out;
        EXPECT_EQ(s.found, 5) << solver;
        EXPECT_NEAR(s.values[0], exact[1], 1e-12) << solver;
        EXPECT_NEAR(s.values[1], exact[2], 1e-12) << solver;
        EXPECT_LT(residual(h, s.vectors, 2, s.values[1]), 1e-12) << solver;
    }
    // num_ev above N delivers N pairs and goes on.
    s = run(h, 9, "bottom", "LAPACK-ZHEEVX", true, "default", 9, 0, 0, 1, 0, {}, "no_box_discr_kp", 9);
    ASSERT_FALSE(s.run.stopped()) << s.run.out;
    EXPECT_EQ(s.found, 6);
    EXPECT_NEAR(s.values[5], exact[5], 1e-12);
}

TEST_F(Eigensolve, BandedGeneralisedProblemMatchesTheScaledDenseOne) {
    // H x = E B x in band storage (KD = 2) against D H D with D = B^(-1/2).
    const int n = 8, kd = 2;
    const auto h = hermitian(n, false, kd);
    std::vector<double> b(n);
    for (int i = 1; i <= n; ++i)
        b[static_cast<std::size_t>(i - 1)] = 0.5 + 0.25 * i;
    farray<cplx, 2> band({kd + 1, n});
    farray<cplx, 2> scaled({n, n});
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) {
            scaled(i, j) =
                h(i, j) / std::sqrt(b[static_cast<std::size_t>(i - 1)] * b[static_cast<std::size_t>(j - 1)]);
            if (i <= j && j - i <= kd) band(kd + 1 + i - j, j) = h(i, j);
        }
    const auto exact = all_values(scaled);
    for (const std::string solver : {"laband", "LAPACK-ZHBGVX"}) {
        const auto s = run(band, 3, "top", solver, true, "default", 3, 0, 0, 1, 0, b);
        ASSERT_FALSE(s.run.stopped()) << solver << s.run.out;
        for (std::size_t j = 0; j < 3; ++j)
            EXPECT_NEAR(s.values[j], exact[n - 3 + j], 1e-11) << solver;
        // The vectors solve the generalised problem.
        for (int j = 1; j <= 3; ++j)
            for (int i = 1; i <= n; ++i) {
                cplx y = -s.values[static_cast<std::size_t>(j - 1)] * b[static_cast<std::size_t>(i - 1)] *
                         s.vectors(i, j);
                for (int k = 1; k <= n; ++k)
                    y += h(i, k) * s.vectors(k, j);
                EXPECT_LT(std::abs(y), 1e-11) << solver;
            }
    }
    // In energy mode the banded X driver may find more pairs than the caller holds.
    const auto window = run(band, 2, "bottom", "LAPACK-ZHBGVX", true, "energy", 2, -100, 100, 1, 0, b);
    ASSERT_FALSE(window.run.stopped()) << window.run.out;
    EXPECT_EQ(window.found, n);
    EXPECT_NEAR(window.values[0], exact[0], 1e-11);
    EXPECT_NEAR(window.values[1], exact[1], 1e-11);
    // "laband" of a real problem has no driver.
    const auto r = run(band, 3, "top", "laband", false);
    EXPECT_EQ(r.run.status, 1);
    EXPECT_TRUE(has_line(
        r.run.out,
        " Error GetEigenvectorsStandard: Real, banded LAPACK solver not implemented yet but possible."));
}

// The whole-spectrum drivers asked for a window give the same eigenvalues
// and the same states as their whole solve, the banded ones normalised
// with B.
TEST_F(Eigensolve, WindowOfAWholeSpectrumDriverIsTheWholeSolvesStates) {
    const int n = 40;
    const struct {
        const char* solver;
        bool real;
        int kd; // 0: full matrix
    } cases[] = {{"LAPACK-ZHEEV", false, 0},
                 {"LAPACK-ZHEEV", true, 0},
                 {"laband", false, 3},
                 {"laband", true, 3},
                 {"laband", false, 1}};
    std::vector<double> b(n);
    for (int i = 1; i <= n; ++i)
        b[static_cast<std::size_t>(i - 1)] = 0.5 + 0.05 * i;
    for (const auto& c : cases) {
        const auto h = hermitian(n, c.real, c.kd == 0 ? 1000 : c.kd);
        farray<cplx, 2> m = h;
        std::vector<double> weights(static_cast<std::size_t>(n), 1.0);
        if (c.kd > 0) {
            m.allocate({c.kd + 1, n}, cplx(0));
            for (int j = 1; j <= n; ++j)
                for (int i = std::max(1, j - c.kd); i <= j; ++i)
                    m(c.kd + 1 + i - j, j) = h(i, j);
            weights = b;
        }
        const auto whole =
            run(m, n, "bottom", c.solver, true, "default", n, 0, 0, 1, 0, weights, "no_box", n);
        ASSERT_FALSE(whole.run.stopped()) << c.solver << whole.run.out;
        for (const auto& [location, first] : {std::pair{"bottom", 1}, std::pair{"top", n - 3}}) {
            const auto s = run(m, 4, location, c.solver, true, "default", 4, 0, 0, 1, 0, weights);
            ASSERT_FALSE(s.run.stopped()) << c.solver << s.run.out;
            EXPECT_EQ(s.found, n);
            for (int j = 1; j <= 4; ++j) {
                const int k = first + j - 1;
                EXPECT_NEAR(s.values[static_cast<std::size_t>(j - 1)],
                            whole.values[static_cast<std::size_t>(k - 1)], 1e-11)
                    << c.solver << " kd " << c.kd << " " << location << j;
                // |<x_whole|B|x>| = 1: the same state, normalised alike.
                cplx overlap = 0;
                for (int i = 1; i <= n; ++i)
                    overlap += std::conj(whole.vectors(i, k)) * weights[static_cast<std::size_t>(i - 1)] *
                               s.vectors(i, j);
                EXPECT_NEAR(std::abs(overlap), 1.0, 1e-10)
                    << c.solver << " kd " << c.kd << " " << location << j;
            }
        }
    }
}

// The quantities a run writes per level, from the states of each level:
// levels are the runs of values closer than 1e-9; per level, the density
// of every row summed over the level's copies, the share of the odd rows
// (the spin-up rows of an interleaved k.p state) and, for every pair of
// levels, the sum of |<x_j| O |x_k>|^2 over their copies for the operator
// O = diag(i) (a dipole along the rows). All of them are the same for any
// orthonormal basis of each level's space.
struct level_sums {
    std::vector<std::vector<int>> levels; // the columns (0-based) of each level
    std::vector<std::vector<double>> density;
    std::vector<double> up_share;
    std::vector<std::vector<double>> elements;
};

// `column(j)` gives the N rows of state j (0-based) of the m states whose
// values are `w`.
template <class Column> level_sums sums_of(int N, const std::vector<double>& w, int m, const Column& column) {
    level_sums s;
    for (int j = 0; j < m; ++j) {
        if (j == 0 || std::abs(w[static_cast<std::size_t>(j)] - w[static_cast<std::size_t>(j - 1)]) > 1e-9)
            s.levels.emplace_back();
        s.levels.back().push_back(j);
    }
    for (const auto& level : s.levels) {
        std::vector<double> d(static_cast<std::size_t>(N), 0.0);
        double up = 0;
        for (const int j : level)
            for (int i = 1; i <= N; ++i) {
                const double a = std::norm(column(j, i));
                d[static_cast<std::size_t>(i - 1)] += a;
                if (i % 2 == 1) up += a;
            }
        s.density.push_back(d);
        s.up_share.push_back(up);
    }
    for (const auto& a : s.levels) {
        s.elements.emplace_back();
        for (const auto& b : s.levels) {
            double sum = 0;
            for (const int j : a)
                for (const int k : b) {
                    cplx e = 0;
                    for (int i = 1; i <= N; ++i)
                        e += std::conj(column(j, i)) * static_cast<double>(i) * column(k, i);
                    sum += std::norm(e);
                }
            s.elements.back().push_back(sum);
        }
    }
    return s;
}

// Every driver gives the named LAPACK driver's levels and, for each level,
// its space: on a time-reversal doubled matrix (each level twofold, as a
// Kramers pair of the k.p models) the values and the per-level sums of
// the states kept equal those of the named driver on the whole problem,
// for a caller that keeps a few states and for one that keeps all, on the
// band (a narrow band), through the dense reduction (a wide one) and by the
// driver itself. Which vectors a level comes in is left to the solve, as
// it is to the driver under another BLAS kernel: no single copy is
// compared.
TEST_F(Eigensolve, DriversGiveTheNamedDriversLevelsAndTheSpaceOfEachLevel) {
    const int n = 30, N = 2 * n;
    // A complex Hermitian block coupling nodes up to `reach` apart and its
    // conjugate, either interleaved (two spin rows per node: half bandwidth
    // 2 reach) or stacked (a matrix that splits in two).
    const auto doubled = [&](bool interleaved, bool real, int reach) {
        farray<cplx, 2> h({N, N}, cplx(0));
        for (int i = 1; i <= n; ++i)
            for (int j = i; j <= std::min(i + reach, n); ++j) {
                const cplx a = i == j ? cplx(0.05 * i + 0.3 * std::sin(0.9 * i))
                                      : cplx(-0.4 - 0.01 * i, real ? 0.0 : 0.15 + 0.002 * i) / double(j - i);
                for (int s = 0; s < 2; ++s) {
                    const cplx v = s == 0 ? a : std::conj(a);
                    const int r = interleaved ? 2 * i - 1 + s : i + s * n,
                              c = interleaved ? 2 * j - 1 + s : j + s * n;
                    h(r, c) = v;
                    h(c, r) = std::conj(v);
                }
            }
        return h;
    };
    const auto band_of = [&](const farray<cplx, 2>& h, int kd) {
        farray<cplx, 2> b({kd + 1, N}, cplx(0));
        for (int j = 1; j <= N; ++j)
            for (int i = std::max(1, j - kd); i <= j; ++i)
                b(kd + 1 + i - j, j) = h(i, j);
        return b;
    };
    // The weights of B belong to the nodes, alike for both rows of a node.
    const auto weights_of = [&](bool interleaved) {
        std::vector<double> w(static_cast<std::size_t>(N));
        for (int i = 1; i <= N; ++i)
            w[static_cast<std::size_t>(i - 1)] = 0.8 + 0.01 * (interleaved ? (i + 1) / 2 : (i - 1) % n + 1);
        return w;
    };
    const double abstol = 2 * LAPACKE_dlamch('S');
    const struct {
        std::string solver;
        bool interleaved, real;
        int reach;            // of the couplings, in nodes
        int kd;               // band storage of the banded driver, 0: full matrix
        std::string location; // of the num_ev = 6 states kept, or "number"
    } cases[] = {
        {"lapack", true, false, 1, 0, "bottom"},
        {"lapack", true, false, 1, 0, "top"},
        {"lapack", true, true, 1, 0, "bottom"},
        {"lapack", true, false, 12, 0, "bottom"},
        {"lapack", true, true, 12, 0, "top"},
        {"lapack", false, false, 1, 0, "bottom"},
        {"LAPACK-ZHEEV", true, true, 1, 0, "bottom"},
        {"laband", true, false, 1, 2, "bottom"},
        {"laband", true, false, 1, 2, "top"},
        {"laband", false, false, 1, 1, "bottom"},
        {"laband", true, false, 12, 24, "bottom"},
        {"laband", true, true, 1, 2, "top"},
        {"LAPACK-ZHEEVX", true, false, 1, 0, "bottom"},
        {"LAPACK-ZHEEVX", true, false, 1, 0, "top"},
        {"LAPACK-ZHEEVX", false, false, 1, 0, "bottom"},
        {"LAPACK-ZHEEVX", true, false, 1, 0, "number"},
        {"LAPACK-ZHEEVX", true, false, 12, 0, "number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.solver + " interleaved " + std::to_string(c.interleaved) + " real " +
                     std::to_string(c.real) + " reach " + std::to_string(c.reach) + " " + c.location);
        const farray<cplx, 2> h = doubled(c.interleaved, c.real, c.reach);
        const bool banded = c.kd > 0, x_driver = c.solver == "LAPACK-ZHEEVX";
        const farray<cplx, 2> m = banded ? band_of(h, c.kd) : h;
        const std::vector<double> b =
            banded ? weights_of(c.interleaved) : std::vector<double>(static_cast<std::size_t>(N), 1.0);
        // "number": states 21 .. 26 in the middle of the spectrum.
        const int il = c.location == "bottom" ? 1 : c.location == "top" ? N - 5 : 21, iu = il + 5;
        // The named driver on the whole problem, called here directly.
        std::vector<double> w(static_cast<std::size_t>(N));
        std::vector<cplx> z(static_cast<std::size_t>(N * N));
        lapack_int info = 0, found = 0;
        if (x_driver) {
            std::vector<cplx> a(h.flat().begin(), h.flat().end());
            std::vector<lapack_int> ifail(static_cast<std::size_t>(N));
            info = LAPACKE_zheevx(LAPACK_COL_MAJOR, 'V', 'I', 'U', N, a.data(), N, 0, 0, il, iu, abstol,
                                  &found, w.data(), z.data(), N, ifail.data());
        } else if (banded) {
            std::vector<cplx> ab(m.flat().begin(), m.flat().end()), bb(b.begin(), b.end());
            info = LAPACKE_zhbgv(LAPACK_COL_MAJOR, 'V', 'U', N, c.kd, 0, ab.data(), c.kd + 1, bb.data(), 1,
                                 w.data(), z.data(), N);
        } else if (c.real && c.solver == "lapack") {
            std::vector<double> a;
            for (const cplx& v : h.flat())
                a.push_back(v.real());
            info = LAPACKE_dsyev(LAPACK_COL_MAJOR, 'V', 'U', N, a.data(), N, w.data());
            std::copy(a.begin(), a.end(), z.begin());
        } else {
            z.assign(h.flat().begin(), h.flat().end());
            info = LAPACKE_zheev(LAPACK_COL_MAJOR, 'V', 'U', N, z.data(), N, w.data());
        }
        ASSERT_EQ(info, 0);
        // The complex drivers take a real matrix too; "lapack" names the real one there.
        const bool complexL = !c.real || c.solver != "lapack";
        // The first column of the driver's block that the caller's column 1 is.
        const int first = x_driver ? 1 : il;
        const std::vector<double> wanted(w.begin() + (first - 1), w.begin() + (first + 5));
        // Levels twofold: the pairs lie far closer than their spacing.
        for (int j = 0; j < 6; j += 2) {
            EXPECT_LT(std::abs(wanted[static_cast<std::size_t>(j + 1)] - wanted[static_cast<std::size_t>(j)]),
                      1e-12);
            if (j > 0) {
                EXPECT_GT(wanted[static_cast<std::size_t>(j)] - wanted[static_cast<std::size_t>(j - 1)],
                          1e-4);
            }
        }
        const level_sums named = sums_of(N, wanted, 6, [&](int j, int i) {
            return z[static_cast<std::size_t>((i - 1) + N * (first - 1 + j))];
        });
        ASSERT_EQ(named.levels.size(), 3u);
        for (const int kept : {6, N}) {
            if (x_driver && kept == N) continue;
            const std::string interval = c.location == "number" ? "number" : "default";
            const auto s =
                run(m, kept == N ? N : 6, c.location, c.solver, complexL, interval, kept, 0, 0, il, iu, b);
            ASSERT_FALSE(s.run.stopped()) << s.run.out;
            // The pairs found: the index window of the X driver, else the whole spectrum's count.
            EXPECT_EQ(s.found, x_driver ? 6 : N) << "kept " << kept;
            // The caller's column of the driver's column `first`.
            const int offset = kept == N ? il - 1 : 0;
            std::vector<double> values;
            for (int j = 1; j <= 6; ++j)
                values.push_back(s.values[static_cast<std::size_t>(offset + j - 1)]);
            for (int j = 0; j < 6; ++j)
                EXPECT_NEAR(values[static_cast<std::size_t>(j)], wanted[static_cast<std::size_t>(j)], 1e-12)
                    << "kept " << kept << " state " << j + 1;
            // Each state an eigenvector of the matrix (of the pencil with B for the
            // banded driver) to rounding: the level sums alone do not tell a
            // state of H from one of its conjugate.
            for (int j = 1; j <= 6; ++j) {
                double worst = 0;
                for (int i = 1; i <= N; ++i) {
                    cplx y = -values[static_cast<std::size_t>(j - 1)] * b[static_cast<std::size_t>(i - 1)] *
                             s.vectors(i, offset + j);
                    for (int k = 1; k <= N; ++k)
                        y += h(i, k) * s.vectors(k, offset + j);
                    worst = std::max(worst, std::abs(y));
                }
                EXPECT_LT(worst, 1e-10) << "kept " << kept << " state " << j << ": residual";
            }
            const level_sums got =
                sums_of(N, values, 6, [&](int j, int i) { return s.vectors(i, offset + j + 1); });
            ASSERT_EQ(got.levels, named.levels) << "kept " << kept;
            for (std::size_t l = 0; l < named.levels.size(); ++l) {
                double worst = 0;
                for (int i = 0; i < N; ++i)
                    worst = std::max(worst, std::abs(got.density[l][static_cast<std::size_t>(i)] -
                                                     named.density[l][static_cast<std::size_t>(i)]));
                EXPECT_LT(worst, 1e-10) << "kept " << kept << " level " << l + 1 << ": density";
                EXPECT_NEAR(got.up_share[l], named.up_share[l], 1e-10)
                    << "kept " << kept << " level " << l + 1;
                for (std::size_t k = 0; k < named.levels.size(); ++k)
                    EXPECT_NEAR(got.elements[l][k], named.elements[l][k], 1e-8 * (1 + named.elements[l][k]))
                        << "kept " << kept << " levels " << l + 1 << ", " << k + 1;
            }
        }
    }
}

// With `beside` the whole-spectrum drivers return the states on one side of
// an energy and the next one at each end, as a window from 1, the energy
// taken in the units of the returned eigenvalues (after the box-integration
// shift); the listing names the ends of the whole spectrum.
TEST_F(Eigensolve, StatesBesideAnEnergyAreTheWholeSolvesNeighbours) {
    const int n = 30;
    const auto h = hermitian(n, false);
    const int kd = 4;
    const auto hb = hermitian(n, false, kd);
    farray<cplx, 2> band({kd + 1, n}, cplx(0));
    for (int j = 1; j <= n; ++j)
        for (int i = std::max(1, j - kd); i <= j; ++i)
            band(kd + 1 + i - j, j) = hb(i, j);
    const struct {
        const char* solver;
        bool above;
        int count;
        double shift;
        int first, last; // the expected window, eigenvalue numbers
    } cases[] = {
        {"lapack", true, 4, 0.0, 10, 15},  {"lapack", false, 4, 0.0, 6, 11},
        {"laband", true, 4, 0.0, 10, 15},  {"laband", false, 4, 0.0, 6, 11},
        {"lapack", true, 4, 0.25, 10, 15}, {"lapack", true, 30, 0.0, 10, 30},
        {"lapack", false, 30, 0.0, 1, 11},
    };
    for (const auto& c : cases) {
        const bool banded = std::string(c.solver) == "laband";
        const auto& m = banded ? band : h;
        const auto whole = all_values(banded ? hb : h);
        sq3::discretize_kp_box::e_pot_shift = c.shift;
        const std::string discr = c.shift != 0 ? "box-integration" : "no_box_discr_kp";
        // Midway between eigenvalues 10 and 11.
        const double energy = 0.5 * (whole[9] + whole[10]);
        sg::states_beside beside{energy - c.shift, c.above, c.count};
        solve s;
        s.values.assign(static_cast<std::size_t>(n), -7.0);
        s.vectors.allocate({n, c.count + 2}, cplx(9));
        const std::vector<double> ones(static_cast<std::size_t>(n), 1.0);
        s.run = run_captured([&] {
            sg::geteigenvectorsstandard(n, c.count, "bottom", c.solver, discr, true, false, 0, 0, 1, n,
                                        "number", m, ones, 1, s.found, s.values, s.vectors, &beside);
        });
        sq3::discretize_kp_box::e_pot_shift = 0;
        ASSERT_FALSE(s.run.stopped()) << c.solver << s.run.out;
        ASSERT_EQ(s.found, c.last - c.first + 1) << c.solver << c.above << c.count;
        for (int j = 1; j <= s.found; ++j) {
            const double e = whole[static_cast<std::size_t>(c.first + j - 2)] - c.shift;
            EXPECT_NEAR(s.values[static_cast<std::size_t>(j - 1)], e, 1e-11) << c.solver << j;
            EXPECT_LT(residual(banded ? hb : h, s.vectors, j, e + c.shift), 1e-10) << c.solver << j;
        }
        EXPECT_NEAR(listed(s.run.out, " maximum eigenvalue = "), whole.back() - c.shift, 1e-10) << s.run.out;
        EXPECT_NEAR(listed(s.run.out, " minimum eigenvalue = "), whole.front() - c.shift, 1e-10) << s.run.out;
    }
}

TEST_F(Eigensolve, TridiagonalDriverSolvesTridiagonalMatricesOnly) {
    const auto tri = hermitian(7, true, 1);
    const auto exact = all_values(tri);
    const auto s = run(tri, 2, "top", "LAPACK-DSTEVD", false, "default", 2);
    ASSERT_FALSE(s.run.stopped()) << s.run.out;
    EXPECT_EQ(s.found, 7);
    EXPECT_NEAR(s.values[0], exact[5], 1e-12);
    EXPECT_NEAR(s.values[1], exact[6], 1e-12);
    EXPECT_LT(residual(tri, s.vectors, 2, s.values[1]), 1e-12);
    // Never the diagonal as eigenvalues: a full matrix stops naming the solver.
    const auto full = run(hermitian(7, true, 2), 2, "top", "LAPACK-DSTEVD", false);
    EXPECT_EQ(full.run.status, 1);
    EXPECT_TRUE(
        has_line(full.run.out, " Error GetEigenvectorsStandard: HamiltonianMatrixM is not tridiagonal."));
    EXPECT_TRUE(has_line(full.run.out, " SchroedingerEvSolvC = LAPACK-DSTEVD needs a tridiagonal matrix."));
}

TEST_F(Eigensolve, EnergyModeCopiesOnlyWhatFits) {
    // The window holds all ten eigenvalues; the caller has room for three.
    const auto h = hermitian(10, false);
    const auto exact = all_values(h);
    for (const std::string solver : {"LAPACK-ZHEEVX", "LAPACK-DSYEVX"}) {
        const bool complexL = solver == "LAPACK-ZHEEVX";
        const auto hh = hermitian(10, !complexL);
        const auto ex = complexL ? exact : all_values(hh);
        const auto s = run(hh, 3, "bottom", solver, complexL, "energy", 3, -100, 100);
        ASSERT_FALSE(s.run.stopped()) << solver << s.run.out;
        EXPECT_EQ(s.found, 10);
        for (std::size_t j = 0; j < 3; ++j)
            EXPECT_NEAR(s.values[j], ex[j], 1e-12);
        EXPECT_LT(residual(hh, s.vectors, 3, s.values[2]), 1e-12);
        // The listed range is what the caller holds.
        EXPECT_TRUE(has_line(
            s.run.out, sq3::out::sformat("(A,EN22.12,A)", {" maximum eigenvalue = ", s.values[2], " [eV]"})));
    }
    // Too few eigenvalues outside energy mode stop with the count block.
    const auto few = run(h, 4, "bottom", "LAPACK-ZHEEVX", true, "number", 4, 0, 0, 1, 2);
    EXPECT_EQ(few.run.status, 1);
    EXPECT_TRUE(has_line(few.run.out, " Error GetEigenvectorsStandard: Too many eigenvalues requested!"));
    EXPECT_TRUE(
        has_line(few.run.out, "  no. of eigenvalues requested >  no. of eigenvalues found:     4 >     2"));
}

TEST_F(Eigensolve, InputFaultsStopWithTheirMessages) {
    auto h = hermitian(4, true);
    h(1, 2) = cplx(h(1, 2).real(), 1e-300);
    const struct {
        std::string solver, interval;
        bool complexL;
        std::vector<std::string> lines;
    } cases[] = {
        {"lapack",
         "default",
         false,
         {" Error GetEigenvectorsStandard: HamiltonianMatrixM contains imaginary entries.",
          " A real eigenvalue solver is not possible."}},
        {"LAPACK-ZHEEV",
         "window",
         true,
         {" Error GetEigenvectorsStandard: IntervalC ill-defined.",
          "                                IntervalC = window"}},
        {"LAPACK-ZHEEVR", "default", true, {"  SchroedingerEvSolvC = LAPACK-ZHEEVR not implemented yet."}},
        {"lapack-zheev", "default", true, {"  SchroedingerEvSolvC = lapack-zheev not implemented yet."}},
        {"LAPACK-DSYEV",
         "default",
         true,
         {" Error GetEigenvectorsStandard: A real eigenvalue solver needs a real problem."}},
        // FEASTd with the empty window [0, 0].
        {"FEASTd",
         "default",
         true,
         {"  FEAST OUTPUT: info =          200", " Error: Problem with Emin, Emax (Emin >= Emax)."}},
    };
    for (const auto& c : cases) {
        const auto s = run(h, 2, "bottom", c.solver, c.complexL, c.interval);
        EXPECT_EQ(s.run.status, 1) << c.solver;
        for (const auto& l : c.lines)
            EXPECT_TRUE(has_line(s.run.out, l)) << c.solver << "\n" << s.run.out;
    }
}

TEST_F(Eigensolve, FeastGivesTheStatesOfItsWindow) {
    // N = 10, num_ev = 4: M0 = 5 (3 x 4 > 10 gives N / 2). A window around
    // the eigenvalues 3 to 6 of the LAPACK spectrum gives those four with
    // their vectors, real and complex; a window with only three of them
    // stops, as the request of four is not met.
    for (bool complexL : {true, false}) {
        const auto h = hermitian(10, !complexL);
        const auto exact = all_values(h);
        const double Emin = (exact[1] + exact[2]) / 2, Emax = (exact[5] + exact[6]) / 2;
        const auto s = run(h, 4, "bottom", "FEASTd", complexL, "default", 4, Emin, Emax);
        ASSERT_FALSE(s.run.stopped()) << s.run.out;
        EXPECT_EQ(s.found, 4);
        EXPECT_TRUE(has_line(s.run.out, " # eigenvalues found / subspace dimension:        4 /        5"))
            << s.run.out;
        for (int j = 1; j <= 4; ++j) {
            EXPECT_NEAR(s.values[static_cast<std::size_t>(j - 1)], exact[static_cast<std::size_t>(j + 1)],
                        1e-11)
                << complexL << j;
            EXPECT_LT(residual(h, s.vectors, j, s.values[static_cast<std::size_t>(j - 1)]), 1e-9) << complexL;
        }
        const auto few =
            run(h, 4, "bottom", "FEASTd", complexL, "default", 4, Emin, (exact[4] + exact[5]) / 2);
        EXPECT_EQ(few.run.status, 1);
        EXPECT_TRUE(has_line(few.run.out, " Error GetEigenvectorsStandard: Too many eigenvalues requested!"))
            << few.run.out;
    }
}

// Every return code other than 0 stops the run after its lines and one more
// that names the input controls the caller gave for the window and the
// solver: a window that holds more states than the subspace of three times
// those asked for (12 of 200 for 2 asked, M0 = 6: no larger subspace is
// tried), one that holds as many (6: the solver's own count, at most M0,
// is 6 for both, so the states of the window are counted apart), a window
// between two states, a window of no width and a matrix of
// order 1 (M0 = 1 / 2 = 0). The added line is the last of the run.
TEST_F(Eigensolve, FeastStopsNameTheControlsOfTheWindowAndTheSolver) {
    const std::string cutoffs = "'schroedinger-chearn-el-cutoff' (electrons) / "
                                "'schroedinger-chearn-hl-cutoff' (holes)";
    for (bool complexL : {true, false}) {
        const auto h = hermitian(200, !complexL);
        const auto exact = all_values(h);
        const auto between = [&](int k) {
            return (exact[static_cast<std::size_t>(k - 1)] + exact[static_cast<std::size_t>(k)]) / 2;
        };
        const struct {
            const char* what;
            int n, num_ev;
            double Emin, Emax;
            sg::feast_controls controls;
            std::vector<std::string> lines;
            std::string added;
        } cases[] = {
            {"window of 12 states",
             200,
             2,
             between(5),
             between(17),
             sg::kp_controls,
             {"  FEAST OUTPUT: info =            3", " Warning: Size of subspace M0 is too small (M0 < M).",
              "          M0 =            6"},
             " FEASTd: the window [Emin,Emax] holds more states than the subspace M0; narrow it with " +
                 cutoffs + ", or choose another eigensolver with 'schroedinger-kp-ev-solv'."},
            {"window of 6 states",
             200,
             2,
             between(5),
             between(11),
             sg::kp_controls,
             {"  FEAST OUTPUT: info =            3", " Warning: Size of subspace M0 is too small (M0 < M).",
              "          M0 =            6"},
             " FEASTd: the window [Emin,Emax] holds as many states as the subspace M0; narrow it with " +
                 cutoffs + ", or choose another eigensolver with 'schroedinger-kp-ev-solv'."},
            {"window between two states",
             200,
             2,
             exact[7] + 0.3 * (exact[8] - exact[7]),
             exact[7] + 0.6 * (exact[8] - exact[7]),
             sg::single_band_controls,
             {"  FEAST OUTPUT: info =            1", " Warning: No eigenvalue found in the search interval."},
             " FEASTd: no state lies in the window [Emin,Emax]; widen it with " + cutoffs +
                 ", or choose another eigensolver with 'schroedinger-1band-ev-solv'."},
            {"window of no width",
             200,
             2,
             exact[3],
             exact[3],
             {"'E-min' / 'E-max'", "'solver'"},
             {"  FEAST OUTPUT: info =          200", " Error: Problem with Emin, Emax (Emin >= Emax)."},
             " FEASTd: the window [Emin,Emax] is empty; give it a positive width with 'E-min' / 'E-max', or "
             "choose another eigensolver with 'solver'."},
            {"order 1",
             1,
             1,
             0.5,
             1.5,
             sg::kp_controls,
             {"  FEAST OUTPUT: info =          201", "          M0 =            0"},
             " FEASTd: choose another eigensolver with 'schroedinger-kp-ev-solv', or change the window "
             "with " +
                 cutoffs + "."},
        };
        for (const auto& c : cases) {
            const std::string what = std::string(c.what) + (complexL ? ", complex" : ", real");
            farray<cplx, 2> m({c.n, c.n});
            for (int j = 1; j <= c.n; ++j)
                for (int i = 1; i <= c.n; ++i)
                    m(i, j) = h(i, j);
            std::vector<double> values(static_cast<std::size_t>(c.num_ev)),
                normV(static_cast<std::size_t>(c.n), 1.0);
            farray<cplx, 2> vectors({c.n, c.num_ev});
            int found = 0;
            const auto r = run_captured([&] {
                sg::geteigenvectorsstandard(c.n, c.num_ev, "bottom", "FEASTd", "no_box_discr_kp", complexL,
                                            false, c.Emin, c.Emax, 1, c.n, "default", m, normV, 1, found,
                                            values, vectors, nullptr, c.controls);
            });
            EXPECT_EQ(r.status, 1) << what << "\n" << r.out;
            for (const auto& l : c.lines)
                EXPECT_TRUE(has_line(r.out, l)) << what << ": " << l << "\n" << r.out;
            const auto last = r.out.rfind('\n', r.out.size() - 2);
            EXPECT_EQ(r.out.substr(last + 1), c.added + "\n") << what << "\n" << r.out;
            EXPECT_EQ(r.out.find("subspace dimension"), std::string::npos) << what << "\n" << r.out;
        }
    }
}

TEST_F(Eigensolve, BoxIntegrationRemovesThePotentialShift) {
    const auto h = hermitian(5, false);
    const auto exact = all_values(h);
    sq3::discretize_kp_box::e_pot_shift = 0.25;
    const auto s =
        run(h, 2, "bottom", "LAPACK-ZHEEVX", true, "default", 2, 0, 0, 1, 0, {}, "box-integration");
    ASSERT_FALSE(s.run.stopped()) << s.run.out;
    EXPECT_NEAR(s.values[0], exact[0] - 0.25, 1e-12);
    const auto other =
        run(h, 2, "bottom", "LAPACK-ZHEEVX", true, "default", 2, 0, 0, 1, 0, {}, "no_box_discr_kp");
    EXPECT_NEAR(other.values[0], exact[0], 1e-12);
}

// The box-integration matrix carries e_pot_shift on its diagonal: an
// energy window, given in the states' energies, is searched where the
// matrix has it, by the contour solver and by the energy mode of the X
// drivers, and the contour solver reports the window as given. A window
// around the eigenvalues 3 to 6 less the shift gives those four, less the
// shift. Before, the window went to the solver unshifted and held the
// eigenvalues 2 to 5 instead (4x4 k.p holes by FEASTd in a well: "no state
// lies in the window"; 6x6: states 1.26 eV below it at exit 0). The
// contour solver's detailed listing gives every value found less the
// shift, the last as the others, and their trace.
TEST_F(Eigensolve, EnergyWindowOfBoxIntegrationIsShiftedAsItsMatrix) {
    const double shift = 0.25;
    for (const std::string solver : {"FEASTd", "LAPACK-ZHEEVX", "LAPACK-DSYEVX"}) {
        const bool complexL = solver != "LAPACK-DSYEVX";
        const auto h = hermitian(10, !complexL);
        const auto exact = all_values(h);
        const double Emin = (exact[1] + exact[2]) / 2 - shift, Emax = (exact[5] + exact[6]) / 2 - shift;
        sq3::discretize_kp_box::e_pot_shift = shift;
        const auto s = run(h, 4, "bottom", solver, complexL, solver == "FEASTd" ? "default" : "energy", 4,
                           Emin, Emax, 1, 0, {}, "box-integration");
        sq3::discretize_kp_box::e_pot_shift = 0;
        ASSERT_FALSE(s.run.stopped()) << solver << "\n" << s.run.out;
        EXPECT_EQ(s.found, 4) << solver;
        for (std::size_t j = 0; j < 4; ++j)
            EXPECT_NEAR(s.values[j], exact[j + 2] - shift, 1e-11) << solver << ", state " << j + 1;
        if (solver == "FEASTd") {
            EXPECT_TRUE(has_line(s.run.out, sq3::out::sformat("(A,F16.6,A,F16.6,A)",
                                                              {" # Search interval [Emin,Emax]:  ", Emin,
                                                               " < ", Emax, " [eV]"})))
                << s.run.out;
            sq3::discretize_kp_box::e_pot_shift = shift;
            const auto d = run(h, 4, "bottom", solver, complexL, "default", 4, Emin, Emax, 1, 0, {},
                               "box-integration", -1, true);
            sq3::discretize_kp_box::e_pot_shift = 0;
            ASSERT_FALSE(d.run.stopped()) << d.run.out;
            const auto lines = test_support::lines_of(d.run.out);
            const auto head = std::find(lines.begin(), lines.end(), " Eigenvalues/Residuals:");
            ASSERT_LT(head + 4, lines.end()) << d.run.out;
            double trace = 0;
            for (int j = 1; j <= 4; ++j) {
                // "index value residual", free format.
                std::istringstream row(*(head + j));
                int index = 0;
                double value = 0, residual = 0;
                row >> index >> value >> residual;
                EXPECT_EQ(index, j) << *(head + j);
                EXPECT_NEAR(value, exact[static_cast<std::size_t>(j + 1)] - shift, 1e-11)
                    << "listed value " << j;
                trace += exact[static_cast<std::size_t>(j + 1)] - shift;
            }
            EXPECT_NEAR(listed(d.run.out, " TRACE = "), trace, 1e-8 * std::max(1.0, std::abs(trace)))
                << d.run.out;
        }
    }
}

TEST_F(Eigensolve, OrderCheckNamesTheDecreasingPair) {
    const std::vector<double> equal{1.0, 1.0, 2.0};
    EXPECT_FALSE(run_captured([&] { sg::checkeigenvalueorder(equal, 3); }).stopped());
    const std::vector<double> wrong{1.0, 3.0, 2.0, 0.0};
    // Only the first n entries count.
    EXPECT_FALSE(run_captured([&] { sg::checkeigenvalueorder(wrong, 2); }).stopped());
    const auto r = run_captured([&] { sg::checkeigenvalueorder(wrong, 4); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has_line(r.out, " Eigenvalues in wrong order: ev(i) < ev(i-1)"));
    EXPECT_TRUE(has_line(r.out, sq3::fortran_format::free_format({"ev(", 3, "): ", 2.0, " [eV]"}))) << r.out;
    EXPECT_TRUE(has_line(r.out, sq3::fortran_format::free_format({"ev(", 2, "): ", 3.0, " [eV]"})));
}

TEST_F(Eigensolve, EnergyWindowIsAnchoredAtTheBandEdge) {
    sq3::control_numeric::schroedingerchearnelcutoff = 0.5;
    sq3::control_numeric::schroedingerchearnhlcutoff = 0.4;
    const struct {
        std::string charge;
        double edge, Emin, Emax;
        std::string first;
    } cases[] = {{"el", -0.2, -0.2, 0.3, " Emax =        Emin + 'schroedinger-chearn-el-cutoff' ="},
                 {"hl", -1.1, -1.5, -1.1, " Emin =        Emax - 'schroedinger-chearn-hl-cutoff' ="},
                 {"xx", -1.1, 7.0, 8.0, ""}};
    for (const auto& c : cases) {
        double Emin = 7.0, Emax = 8.0;
        const auto r = run_captured([&] { sg::geteminemaxforevspectrum(c.charge, c.edge, Emin, Emax); });
        EXPECT_NEAR(Emin, c.Emin, 1e-15) << c.charge;
        EXPECT_NEAR(Emax, c.Emax, 1e-15) << c.charge;
        if (!c.first.empty()) {
            EXPECT_TRUE(has_line(r.out, c.first)) << r.out;
        }
        EXPECT_TRUE(has_line(r.out, sq3::out::sformat("(A,EN16.6,A,EN16.6,A)",
                                                      {" Calculating eigenvalues in energy interval [",
                                                       c.Emin, ",", c.Emax, "] [eV]."})))
            << r.out;
    }
    double Emin = 0, Emax = 0;
    const auto r = run_captured([&] { sg::geteminemaxforevspectrum("el", -0.2, Emin, Emax); });
    EXPECT_TRUE(has_line(r.out, "      =   -0.200000 +    0.500000                     =    0.300000 [eV]"))
        << r.out;
}

} // namespace
