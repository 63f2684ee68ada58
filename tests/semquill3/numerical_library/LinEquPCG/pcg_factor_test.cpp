// Fill pattern, numeric incomplete factorisation and its solves.
#include "numerical_library/LinEquPCG/amult.hpp"
#include "numerical_library/LinEquPCG/ilu.hpp"
#include "numerical_library/LinEquPCG/iluf.hpp"
#include "numerical_library/LinEquPCG/sweep_plan.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"

#include "pcg_test_matrices.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace {

using namespace sq3;
using namespace pcg_test;

// The arrow of order 5: row 1 holds columns 2..5, nothing else.
std::vector<int> arrow() {
    // The first n + 1 = 6 numbers are one-based row starts, the rest are columns. Row 1 owns
    // places 7 to 10; rows 2 to 5 start and end at 11 and are empty.
    return {7, 11, 11, 11, 11, 11, 2, 3, 4, 5};
}

TEST(IncompleteLuSetUp, ArrowFillByLimit) {
    struct row {
        int maxfil;
        std::vector<int> ju;
    };
    // Eliminating row 1 couples columns 2 to 5 with each other, so the complete factor adds 3, 4,
    // 5 to row 2, then 4, 5 to row 3 and 5 to row 4. Limit 1 admits only the additions to row 2,
    // limit 2 also those to row 3, and limit 3 is complete, so 50 adds nothing. Limits 0 and -2
    // keep the pattern of the matrix.
    for (const auto& c : std::vector<row>{
             {0, {7, 11, 11, 11, 11, 11, 2, 3, 4, 5}},
             {-2, {7, 11, 11, 11, 11, 11, 2, 3, 4, 5}},
             {1, {7, 11, 14, 14, 14, 14, 2, 3, 4, 5, 3, 4, 5}},
             {2, {7, 11, 14, 16, 16, 16, 2, 3, 4, 5, 3, 4, 5, 4, 5}},
             {3, {7, 11, 14, 16, 17, 17, 2, 3, 4, 5, 3, 4, 5, 4, 5, 5}},
             {50, {7, 11, 14, 16, 17, 17, 2, 3, 4, 5, 3, 4, 5, 4, 5, 5}},
         }) {
        // Fresh arrays for each case, because the set-up takes them by reference and can reorder
        // them in place.
        auto ja = arrow();
        std::vector<double> a{10, 10, 10, 10, 10, 0, -1, -1, -1, -1};
        // Path 10 does not compute an ordering, so the identity is supplied here.
        std::vector<int> ip{1, 2, 3, 4, 5}, ju;
        std::vector<double> u;
        int ierr = -1;
        out::capture cap;
        mod_ilu::ilu_real(10, c.maxfil, 5, ja, a, ip, ju, u, ierr);
        EXPECT_EQ(ierr, 0);
        EXPECT_EQ(ju, c.ju) << "maxfil " << c.maxfil;
        EXPECT_TRUE(u.empty()); // no numeric digit
        EXPECT_EQ(cap.str(),
                  fortran_format::free_format({"ILU_r preconditioner: path,maxfil ", 10, c.maxfil}) + "\n");
    }
}

TEST(IncompleteLuSetUp, PatternOnlyGrowsAndDebugLines) {
    auto ja = arrow();
    std::vector<double> a{10, 10, 10, 10, 10, 0, -1, -1, -1, -1};
    // Longer than needed and filled with -3, to show that an ample ju is not shortened; only its
    // first 13 places, six row starts and seven columns, carry the pattern.
    std::vector<int> ip{1, 2, 3, 4, 5}, ju(40, -3);
    std::vector<double> u;
    int ierr = 0;
    run_state::reset_all();
    // Raised after the reset, so that the reset cannot undo it.
    system_specific_module::debuglevel = 3;
    out::capture cap;
    mod_ilu::ilu_real(11, 1, 5, ja, a, ip, ju, u, ierr);
    system_specific_module::debuglevel = 0;
    EXPECT_EQ(ju.size(), 40u); // long enough already: kept
    EXPECT_EQ(std::vector<int>(ju.begin(), ju.begin() + 13),
              (std::vector<int>{7, 11, 14, 14, 14, 14, 2, 3, 4, 5, 3, 4, 5}));
    // The counts follow from the row starts: 11 - 7 = 4 entries in the matrix and 14 - 7 = 7 in
    // the factor, with total lengths 6 + 4 = 10 and 6 + 7 = 13.
    EXPECT_EQ(cap.str(), fortran_format::free_format({"ILU_r preconditioner: path,maxfil ", 11, 1}) + "\n" +
                             fortran_format::free_format({"ILU_r: nza,lenja ", 4, 10}) + "\n" +
                             fortran_format::free_format({"ILU_r: nzu,lenju ", 7, 13}) + "\n");
}

TEST(IncompleteLuSetUp, OrderingCutsTheCompleteFillOfAGrid) {
    const int nx = 10, ny = 10, n = nx * ny;
    const auto p = to_package(grid_matrix<double>(nx, ny, grid_kind::symmetric, 3), false);
    // Returns the number of entries above the diagonal in the factor. It works on copies, since
    // path 111 reorders ja and a, and the second measurement must start from the same matrix.
    const auto fill = [&](int path) {
        auto ja = p.ja;
        auto a = p.a;
        std::vector<int> ip(static_cast<std::size_t>(n)), ju;
        std::iota(ip.begin(), ip.end(), 1);
        std::vector<double> u;
        int ierr = 0;
        out::capture cap;
        // The limit n is as large as the matrix, so nothing is cut and only the ordering decides
        // the fill.
        mod_ilu::ilu_real(path, n, n, ja, a, ip, ju, u, ierr);
        return ju[static_cast<std::size_t>(n)] - ju[0];
    };
    // Natural order fills most of the band of width nx.
    EXPECT_GT(fill(11), (n - nx) * nx);
    // A completely filled band would hold 900 + 45 = 945 entries, and natural order must exceed
    // 900 of them; the ordering has to save at least a quarter.
    EXPECT_LT(fill(111), fill(11) * 3 / 4);
}

// Complete fill: M equals A up to rounding for every kind, so one solve with
// the factor solves the system.
template <class T> void complete_fill_solves(grid_kind kind, bool hermitian) {
    const int nx = 6, ny = 5, n = nx * ny;
    const auto m = grid_matrix<T>(nx, ny, kind, 11);
    const bool nonsym = kind == grid_kind::nonsymmetric;
    // Not const: the set-up orders these arrays in place, and the checks below read them in the
    // new numbering.
    auto p = to_package(m, nonsym);
    if (nonsym && !std::is_same_v<T, double>) FAIL();
    // ip needs no start values, because path 111 works out the ordering itself.
    std::vector<int> ip(static_cast<std::size_t>(n)), ju;
    std::vector<T> u;
    int ierr = 0;
    {
        out::capture cap;
        if constexpr (std::is_same_v<T, double>)
            mod_ilu::ilu_real(111, n, n, p.ja, p.a, ip, ju, u, ierr);
        else
            mod_ilu::ilu_complex(111, n, hermitian, n, p.ja, p.a, ip, ju, u, ierr);
    }
    ASSERT_EQ(ierr, 0);
    // The permuted matrix, dense, from the permuted package arrays.
    dense<T> b(n);
    // This is both the number of upper entries and the distance from an upper value to its lower
    // partner in a. Since the dense matrix is built from the ordered arrays, xs and x live in the
    // ordered numbering too and need no scattering.
    const int nza = p.ja[static_cast<std::size_t>(n)] - p.ja[0];
    for (int i = 1; i <= n; ++i) {
        b(i, i) = p.a[static_cast<std::size_t>(i - 1)];
        for (int k = p.ja[static_cast<std::size_t>(i - 1)]; k < p.ja[static_cast<std::size_t>(i)]; ++k) {
            const int j = p.ja[static_cast<std::size_t>(k - 1)];
            const T up = p.a[static_cast<std::size_t>(k - 1)];
            b(i, j) = up;
            // One stored entry gives two matrix places. The lower one is read from its own value,
            // or is the conjugate or a plain copy of the upper one, depending on the kind.
            b(j, i) = nonsym ? p.a[static_cast<std::size_t>(k - 1 + nza)] : hermitian ? conjugate(up) : up;
        }
    }
    for (int itrans : {0, 1}) {
        dense<T> op = b;
        // itrans 1 means the plain transpose, without conjugation, for the Hermitian kind as well.
        if (itrans != 0)
            for (int i = 1; i <= n; ++i)
                for (int j = 1; j <= n; ++j)
                    op(i, j) = b(j, i);
        std::vector<T> xs(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            xs[static_cast<std::size_t>(i)] = T(1.0 + 0.1 * i);
        // The right-hand side is made from a known xs, so one solve with the factor must return xs
        // up to rounding.
        const auto rhs = times(op, xs);
        std::vector<T> x(static_cast<std::size_t>(n));
        if constexpr (std::is_same_v<T, double>)
            mod_ilus::ilus_r(itrans, n, ju, u, x, rhs);
        else if (hermitian)
            mod_ilus::ilus_h(itrans, n, ju, u, x, rhs);
        else
            mod_ilus::ilus_c(itrans, n, ju, u, x, rhs);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(std::abs(x[static_cast<std::size_t>(i)] - xs[static_cast<std::size_t>(i)]), 0.0,
                        1e-10)
                << "itrans " << itrans << " i " << i;
    }
}

TEST(IncompleteLuFactor, CompleteFillReproducesTheMatrix) {
    complete_fill_solves<double>(grid_kind::symmetric, false);
    complete_fill_solves<double>(grid_kind::nonsymmetric, false);
    complete_fill_solves<cplx>(grid_kind::complex_symmetric, false);
    complete_fill_solves<cplx>(grid_kind::hermitian, true);
}

// The package form of a random grid matrix of one kind, ordered, with the
// incomplete factor of fill limit 1 (M differs from A).
template <class T> struct limited_factor {
    package<T> p;
    // Row i of the factor is old row given by the ordering in ip; p, ju and u all use the new
    // numbering, so they can be compared without translating.
    std::vector<int> ip, ju;
    std::vector<T> u;
    int ierr = 0;
};
// The matrix is converted first and then ordered and factored in place, so the returned p is the
// ordered matrix. ierr is handed on for the caller to assert before it reads u.
template <class T> limited_factor<T> factor_with_limit_one(int nx, int ny, grid_kind kind, bool hermitian) {
    const int n = nx * ny;
    limited_factor<T> f{to_package(grid_matrix<T>(nx, ny, kind, 5), kind == grid_kind::nonsymmetric),
                        std::vector<int>(static_cast<std::size_t>(n)),
                        {},
                        {},
                        0};
    // Only keeps the set-up line out of the test output.
    out::capture cap;
    if constexpr (std::is_same_v<T, double>)
        mod_ilu::ilu_real(111, 1, n, f.p.ja, f.p.a, f.ip, f.ju, f.u, f.ierr);
    else
        mod_ilu::ilu_complex(111, 1, hermitian, n, f.p.ja, f.p.a, f.ip, f.ju, f.u, f.ierr);
    return f;
}

// A cut fill (limit 1): earlier rows reach past the last column of the row
// they update, and most of their entries miss its pattern. The factor
// equals the same elimination done on dense arrays, restricted to the
// pattern, up to rounding.
template <class T> void cut_fill_matches_dense(grid_kind kind, bool hermitian) {
    const int nx = 9, ny = 8, n = nx * ny;
    const bool nonsym = kind == grid_kind::nonsymmetric;
    const auto f = factor_with_limit_one<T>(nx, ny, kind, hermitian);
    const auto& p = f.p;
    const auto& ju = f.ju;
    const auto& u = f.u;
    ASSERT_EQ(f.ierr, 0);
    // Reads by one-based position, as the row starts and columns in the arrays are one-based.
    const auto at = [](const auto& v, int k) { return v[static_cast<std::size_t>(k - 1)]; };
    // Distances from an upper to its lower value in a and in u. They differ as soon as the factor
    // has fill, so they must not be mixed up.
    const int nza = at(p.ja, n + 1) - at(p.ja, 1), nzu = at(ju, n + 1) - at(ju, 1);
    // up(i, c) = U(i, c), lo(i, c) = L(c, i) on the pattern, a's values first.
    dense<T> up(n), lo(n);
    // Marks the places of the factor's pattern; the elimination below writes nowhere else.
    dense<int> in(n);
    for (int i = 1; i <= n; ++i)
        for (int k = at(ju, i); k < at(ju, i + 1); ++k)
            in(i, at(ju, k)) = 1;
    for (int i = 1; i <= n; ++i)
        for (int k = at(p.ja, i); k < at(p.ja, i + 1); ++k) {
            const int c = at(p.ja, k);
            // Fill only adds places, so every entry of the matrix must have one in the factor.
            ASSERT_EQ(in(i, c), 1);
            up(i, c) = at(p.a, k);
            // Lower values share the pattern of the upper ones, hence the swapped meaning of the
            // indices. Fill places get no value here and start at zero.
            lo(i, c) = nonsym ? at(p.a, k + nza) : T{};
        }
    std::vector<T> d(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) {
        T di = at(p.a, i);
        for (int j = 1; j < i; ++j) {
            // Row j only acts on row i if it has an entry in column i.
            if (in(j, i) == 0) continue;
            const T dj = d[static_cast<std::size_t>(j - 1)];
            const T fu = up(j, i) / dj;
            // The multiplier for row i is L(i, j) divided by the pivot of j. For the symmetric
            // kinds it comes from the upper entry, conjugated for the Hermitian one.
            const T fl = nonsym ? lo(j, i) / dj : hermitian ? conjugate(up(j, i)) / dj : fu;
            di -= up(j, i) * fl;
            // Updates a place only if both rows own column c. A product that falls outside row i's
            // pattern is dropped, which is what makes the factor incomplete.
            for (int c = i + 1; c <= n; ++c)
                if (in(j, c) == 1 && in(i, c) == 1) {
                    up(i, c) -= up(j, c) * fl;
                    if (nonsym) lo(i, c) -= lo(j, c) * fu;
                }
        }
        // A Hermitian pivot is real in exact arithmetic, so any imaginary part is dropped before
        // later rows divide by it.
        d[static_cast<std::size_t>(i - 1)] = hermitian ? T(std::real(di)) : di;
    }
    // The last stored column of a row, or the row's own number if it is empty; this needs the
    // columns in ascending order.
    const auto last = [&](int i) { return at(ju, i + 1) > at(ju, i) ? at(ju, at(ju, i + 1) - 1) : i; };
    int reaching = 0; // pairs (j, i) where row j goes on past row i's last column
    for (int i = 1; i <= n; ++i) {
        EXPECT_NEAR(std::abs(at(u, i) - d[static_cast<std::size_t>(i - 1)]), 0.0, 1e-12) << "pivot " << i;
        for (int k = at(ju, i); k < at(ju, i + 1); ++k) {
            const int c = at(ju, k);
            // Entries are compared undivided: u stores the eliminated values themselves and the
            // pivots separately.
            EXPECT_NEAR(std::abs(at(u, k) - up(i, c)), 0.0, 1e-12) << "U " << i << ", " << c;
            if (nonsym) {
                EXPECT_NEAR(std::abs(at(u, k + nzu) - lo(i, c)), 0.0, 1e-12) << "L " << c << ", " << i;
            }
            reaching += last(i) > last(c) ? 1 : 0;
        }
    }
    // Guards the test itself: with no such pair, the grid would not exercise the case this check
    // is for.
    EXPECT_GT(reaching, 0);
}

TEST(IncompleteLuFactor, CutFillMatchesTheDenseElimination) {
    cut_fill_matches_dense<double>(grid_kind::symmetric, false);
    cut_fill_matches_dense<double>(grid_kind::nonsymmetric, false);
    cut_fill_matches_dense<cplx>(grid_kind::complex_symmetric, false);
    cut_fill_matches_dense<cplx>(grid_kind::hermitian, true);
}

TEST(IncompleteLuSolve, SmallFactors) {
    // One upper entry, at (1, 2). With pivots 2 and 3 and the entry 1, M = (D + L) D^-1 (D + U) is
    // [[2, 1], [1, 3.5]], so the right-hand side (2, 1) gives (1, 0) in both directions.
    const std::vector<int> ju{4, 5, 5, 2};
    for (int itrans : {0, 1}) {
        std::vector<double> x(2);
        mod_ilus::ilus_r(itrans, 2, ju, std::vector<double>{2, 3, 0, 1}, x, std::vector<double>{2, 1});
        EXPECT_EQ(x, (std::vector<double>{1, 0})) << itrans;
    }
    // M = [[1, 1], [4, 5]] and its transpose.
    const std::vector<double> nonsym{1, 1, 1.0, 1, 4};
    std::vector<double> x(2);
    mod_ilus::ilus_r(0, 2, ju, nonsym, x, std::vector<double>{1, 4});
    EXPECT_EQ(x, (std::vector<double>{1, 0}));
    mod_ilus::ilus_r(1, 2, ju, nonsym, x, std::vector<double>{1, 1});
    EXPECT_EQ(x, (std::vector<double>{1, 0}));
    mod_ilus::ilus_r(0, 2, ju, nonsym, x, std::vector<double>{2, 9}); // M (1, 1)
    EXPECT_EQ(x, (std::vector<double>{1, 1}));
    // Hermitian M = [[1, i], [-i, 2]]; (1, 1) gives M x = (1 + i, 2 - i).
    const cplx i1{0, 1};
    // The second pivot is 1, and M(2, 2) = 1 + (-i)(i) / 1 = 2.
    const std::vector<cplx> h{1.0, 1.0, 0.0, i1};
    std::vector<cplx> xc(2);
    mod_ilus::ilus_h(0, 2, ju, h, xc, std::vector<cplx>{1.0 + i1, 2.0 - i1});
    EXPECT_NEAR(std::abs(xc[0] - 1.0) + std::abs(xc[1] - 1.0), 0.0, 1e-15);
    // The transpose without conjugation is [[1, -i], [i, 2]], which maps (1, 1) to (1 - i, 2 + i).
    // A conjugate transpose would be M itself and would need the earlier right-hand side.
    mod_ilus::ilus_h(1, 2, ju, h, xc, std::vector<cplx>{1.0 - i1, 2.0 + i1});
    EXPECT_NEAR(std::abs(xc[0] - 1.0) + std::abs(xc[1] - 1.0), 0.0, 1e-15);
    // Diagonal kind with a pattern, and an empty pattern.
    mod_ilus::ilus_r(0, 2, ju, std::vector<double>{2, 2, -1.0}, x, std::vector<double>{1, 1});
    // The flag -1 must win over the pattern: ju lists an entry at place 4, but this factor has
    // only three values.
    EXPECT_EQ(x, (std::vector<double>{0.5, 0.5}));
    mod_ilus::ilus_c(1, 2, ju, std::vector<cplx>{2, 2, -1.0}, xc, std::vector<cplx>{1, 1});
    EXPECT_EQ(xc, (std::vector<cplx>{0.5, 0.5}));
    // The opposite case: a symmetric flag with row starts that leave every row empty, so only the
    // pivots divide.
    mod_ilus::ilus_r(0, 2, std::vector<int>{4, 4, 4}, std::vector<double>{2, 4, 0.0}, x,
                     std::vector<double>{1, 1});
    EXPECT_EQ(x, (std::vector<double>{0.5, 0.25}));
}

// The solve the iterations use (backward rows stored again, reciprocal
// pivots, scaling and inner product folded in) against the plain solve, on
// incomplete factors of every kind, both directions, and diagonal factors.
template <class T, lin_equ_pcg::family F> void plan_matches_plain_solve(grid_kind kind) {
    const int nx = 7, ny = 6, n = nx * ny;
    const auto f = factor_with_limit_one<T>(nx, ny, kind, F == lin_equ_pcg::family::h);
    const auto& ju = f.ju;
    const auto& u = f.u;
    ASSERT_EQ(f.ierr, 0);
    // A diagonal factor made from the same pivots and the flag -1, used with the unchanged ju,
    // whose entries must then be ignored.
    std::vector<T> diagonal(u.begin(), u.begin() + n);
    diagonal.push_back(T(-1.0));
    std::vector<T> b(static_cast<std::size_t>(n)), w(b.size());
    for (int i = 0; i < n; ++i) {
        b[static_cast<std::size_t>(i)] = T(std::cos(0.4 * i));
        w[static_cast<std::size_t>(i)] = T(1.0 + 0.01 * i);
        // An imaginary part in the weights makes the conjugated and the plain inner product
        // differ, so using the wrong one cannot pass.
        if constexpr (!std::is_same_v<T, double>) w[static_cast<std::size_t>(i)] += T(0.0, 0.3);
    }
    const std::vector<T>* factors[] = {&u, &diagonal};
    for (const auto* factor : factors)
        for (int itrans : {0, 1}) {
            std::vector<T> plain(b.size()), x(b.size());
            if constexpr (F == lin_equ_pcg::family::r)
                mod_ilus::ilus_r(itrans, n, ju, *factor, plain, b);
            else if constexpr (F == lin_equ_pcg::family::h)
                mod_ilus::ilus_h(itrans, n, ju, *factor, plain, b);
            else
                mod_ilus::ilus_c(itrans, n, ju, *factor, plain, b);
            const mod_ilus::sweep_plan<T, F> plan(itrans, n, ju, *factor, "no memory");
            const double scale = 4.0;
            // One pass solves, divides x by scale and returns the inner product of the scaled x
            // with w.
            const T dot = plan.apply(x, b, scale, w);
            T expected{};
            // Sums the sizes of the terms. The tolerance is tied to this sum and not to the inner
            // product, whose terms may cancel.
            double size = 0.0;
            for (int i = 0; i < n; ++i) {
                const auto k = static_cast<std::size_t>(i);
                EXPECT_NEAR(std::abs(x[k] - plain[k] / scale), 0.0, 1e-14 * (1.0 + std::abs(plain[k])))
                    << "itrans " << itrans << " i " << i;
                const T xi = plain[k] / scale;
                // The Hermitian family conjugates the left factor; the real and complex symmetric
                // ones do not.
                expected += (F == lin_equ_pcg::family::h ? conjugate(xi) : xi) * w[k];
                size += std::abs(xi * w[k]);
            }
            EXPECT_NEAR(std::abs(dot - expected), 0.0, 1e-13 * size) << "itrans " << itrans;
            // Unscaled, without an inner product.
            EXPECT_EQ(plan.apply(x, b, 1.0, {}), T{});
            for (int i = 0; i < n; ++i) {
                const auto k = static_cast<std::size_t>(i);
                EXPECT_NEAR(std::abs(x[k] - plain[k]), 0.0, 1e-14 * (1.0 + std::abs(plain[k])));
            }
        }
}

TEST(IncompleteLuSolve, IterationSolveMatchesThePlainSolve) {
    plan_matches_plain_solve<double, lin_equ_pcg::family::r>(grid_kind::symmetric);
    plan_matches_plain_solve<double, lin_equ_pcg::family::r>(grid_kind::nonsymmetric);
    plan_matches_plain_solve<cplx, lin_equ_pcg::family::c>(grid_kind::complex_symmetric);
    plan_matches_plain_solve<cplx, lin_equ_pcg::family::h>(grid_kind::hermitian);
}

// Tridiagonal 5 x 5 with unit couplings; the diagonal (1, 2, 1, 5, 5) makes
// the pivot of row 3 exactly zero.
TEST(IncompleteLuFactor, ZeroPivots) {
    const std::vector<int> path5{7, 8, 9, 10, 11, 11, 2, 3, 4, 5};
    {
        // The pivots run 1, then 2 - 1 / 1 = 1, then 1 - 1 / 1 = 0. Row 4 would have to divide by
        // the last one, so the work ends there.
        const std::vector<double> a{1, 2, 1, 5, 5, 0, 1, 1, 1, 1};
        std::vector<double> u;
        int ierr = 0;
        mod_iluf::iluf_r(5, path5, a, path5, u, ierr);
        // ierr is the one-based number of the row with the zero pivot.
        EXPECT_EQ(ierr, 3);
        EXPECT_EQ(u[4], 0.0); // row 5 not computed
    }
    {
        // Nonsymmetric, pivot of row 2 zero and row 2 isolated: every row is
        // computed and the last zero pivot is reported.
        const std::vector<int> ja{5, 6, 6, 6, 3};
        // The only coupling is between rows 1 and 3, with 1 above and 1 below the diagonal, so the
        // third pivot is 4 - 1 * 1 / 2 = 3.5.
        const std::vector<double> a{2, 0, 4, 1.0, 1, 1};
        std::vector<double> u;
        int ierr = 0;
        mod_iluf::iluf_r(3, ja, a, ja, u, ierr);
        EXPECT_EQ(ierr, 2);
        EXPECT_EQ(u, (std::vector<double>{2, 0, 3.5, 1.0, 1, 1}));
    }
    {
        // Nonsymmetric, zero pivot in row 2 that has an entry: the
        // factorisation ends there, no value divided by zero.
        const std::vector<int> ja{5, 6, 7, 7, 2, 3};
        // The second pivot is 1 - 1 * 1 / 1 = 0, and row 2 couples to row 3. The flag 2.0 counts
        // as nonsymmetric, so places 5 and 6 are the upper values and 7 and 8 the lower ones.
        const std::vector<double> a{1, 1, 3, 2.0, 1, 1, 1, 1};
        std::vector<double> u;
        int ierr = 0;
        mod_iluf::iluf_r(3, ja, a, ja, u, ierr);
        EXPECT_EQ(ierr, 2);
        for (double v : u)
            EXPECT_TRUE(std::isfinite(v));
        std::vector<cplx> uc;
        // The same numbers as complex values; the range constructor converts each double.
        mod_iluf::iluf_c(3, ja, std::vector<cplx>(a.begin(), a.end()), ja, uc, ierr);
        EXPECT_EQ(ierr, 2);
        for (cplx v : uc)
            EXPECT_TRUE(std::isfinite(v.real()) && std::isfinite(v.imag()));
    }
}

TEST(IncompleteLuFactor, KindsAndEdges) {
    // n = 0.
    std::vector<double> u;
    int ierr = 5;
    // An empty matrix still has one row start, n + 2 = 2, and the flag. The factor is then the
    // flag alone, and ierr goes from 5 to 0.
    mod_iluf::iluf_r(0, std::vector<int>{2}, std::vector<double>{0.0}, std::vector<int>{2}, u, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(u, (std::vector<double>{0.0}));
    // Diagonal: a copy, ierr untouched.
    const std::vector<int> ja{5, 6, 7, 7, 2, 3};
    ierr = 7;
    // The pattern lists two couplings but a holds only the diagonal and the flag, so the flag must
    // be tested before any coupling is read.
    mod_iluf::iluf_r(3, ja, std::vector<double>{2, 3, 4, -1.0}, ja, u, ierr);
    EXPECT_EQ(ierr, 7);
    EXPECT_EQ(u, (std::vector<double>{2, 3, 4, -1.0}));
    // 0.7 and -0.5 count as symmetric.
    for (double flag : {0.7, -0.5}) {
        mod_iluf::iluf_r(3, ja, std::vector<double>{2, 3, 4, flag, 1, 1}, ja, u, ierr);
        EXPECT_EQ(ierr, 0);
        // The pivots are 2, 3 - 1 / 2 = 2.5 and 4 - 1 / 2.5 = 3.6, and the flag is stored as a
        // plain 0.0 whatever fraction came in.
        EXPECT_EQ(u, (std::vector<double>{2, 2.5, 3.6, 0.0, 1, 1}));
    }
    // Hermitian: imaginary parts of the diagonal do not count.
    std::vector<cplx> uh;
    const cplx i1{0, 1};
    // Only 2 and 3 of the diagonal count, so the second pivot is 3 - |i|^2 / 2 = 2.5.
    mod_iluf::iluf_h(2, std::vector<int>{4, 5, 5, 2}, std::vector<cplx>{2.0 + 5.0 * i1, 3.0 - i1, 0.0, i1},
                     std::vector<int>{4, 5, 5, 2}, uh, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(uh[0], cplx(2.0));
    EXPECT_EQ(uh[1], cplx(2.5));
}

TEST(IncompleteLuFactor, RefusalsStopTheRun) {
    std::vector<cplx> u;
    int ierr = 0;
    {
        out::capture cap;
        // The third value is the flag 1.0, nonsymmetric, which contradicts a Hermitian
        // factorisation; the message repeats it as 1.
        EXPECT_THROW(mod_iluf::iluf_h(2, std::vector<int>{4, 5, 5, 2},
                                      std::vector<cplx>{2.0, 3.0, 1.0, 1.0, 1.0},
                                      std::vector<int>{4, 5, 5, 2}, u, ierr),
                     stop_exception);
        EXPECT_EQ(cap.str(),
                  fortran_format::free_format({"iluf_H: matrix must be Hermitian, but mtx is", 1}) + "\n");
    }
    {
        // The set-up stops on a zero pivot.
        std::vector<int> ja{7, 8, 9, 10, 11, 11, 2, 3, 4, 5}, ip{1, 2, 3, 4, 5}, ju;
        std::vector<double> a{1, 2, 1, 5, 5, 0, 1, 1, 1, 1}, ur;
        out::capture cap;
        // This is the chain from the zero pivot test, whose third pivot vanishes. iluf_r alone
        // only returns the row in ierr, whereas the set-up around it prints the error and stops
        // the run.
        EXPECT_THROW(mod_ilu::ilu_real(11, 0, 5, ja, a, ip, ju, ur, ierr), stop_exception);
        EXPECT_NE(cap.str().find(fortran_format::free_format({"iluf_R:error ", 3})), std::string::npos);
    }
}

} // namespace
