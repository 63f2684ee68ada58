// Incomplete factorizations and their solves, Gershgorin bounds, the tridiagonal LAPACK routines, the real
// Krylov solvers and SparseMatrix::solveLinear against dense solutions.
#include <gtest/gtest.h>
#include <lapacke.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <random>

#include "numerics/krylov_real.hpp"
#include "numerics/sparse_factor.hpp"
#include "numerics/sparse_library.hpp"
#include "numerics/sparse_matrix.hpp"
#include "numerics/vector_ops.hpp"
#include "sparse_fixture.hpp"
#include "stop_capture.hpp"

using namespace semquill;
using namespace sparse_test;

namespace {

// tridiag(-1, 2, -1) of order n, in symmetric or full storage.
void tridiag(SparseMatrix<double>& m, int n, bool hermitian, double diagonal = 2) {
    // The offset table counts from 0 and the first band's distance goes to index 1; here that is
    // 1, the neighbouring diagonal. setup reads the table, so it is undefined only afterwards.
    Array<int> ioff(0, 2);
    ioff(1) = 1;
    m.setup(n, 1, ioff, hermitian);
    ioff.undefine();
    m.activate();
    // Assigning a scalar puts it on the diagonal, and the band is then written element by element.
    // Each coupling is set from both of its rows, so one loop serves both storages. In symmetric
    // storage the second call names the same coupling again; it sets and does not add, so the
    // value stays -1.
    m = diagonal;
    for (int r = 1; r < n; ++r) {
        m.setCurrentRow(r);
        m.setColVal(r + 1, -1.0);
        m.setCurrentRow(r + 1);
        m.setColVal(r, -1.0);
    }
}

// The solves take their index tables as void*, the same shape in which the Krylov solvers hand
// them on to their callbacks. The cast only removes const so that the matrix's own tables fit that
// signature.
void* vp(const int* p) {
    return const_cast<int*>(p);
}

} // namespace

// With a single band pair the plain factorization is exact: the LDL solve returns A^-1 b.
TEST(SparseFactor, SingleBandFactorizationIsExact) {
    // One offset k splits the rows into separate chains, each tridiagonal in itself, so
    // elimination creates no entry outside the band. For k = 2 the nine rows form the chains 1, 3,
    // 5, 7, 9 and 2, 4, 6, 8. For k = 5 row 5 is coupled to nothing.
    for (int offset : {1, 2, 5}) {
        {
            SparseMatrix<double> m;
            DenseTwin<double> d = fill(m, band(9, {offset}), true, 5 + offset);
            std::vector<double> F(m.s1());
            // The core routine writes to a separate array of the symmetric storage size s1 and
            // leaves the matrix values alone. The solve then needs the factor together with the
            // same offset and pointer tables.
            sprs_factudu_core(9, 1, m.values().data(), F.data(), m.ioffTable().data(), m.ptrSym().data(), 0,
                              0.0, 0.0);
            const auto b = randomVector<double>(9, 3);
            std::vector<double> x(9);
            spr_ldl(F.data(), vp(m.ioffTable().data()), vp(m.ptrSym().data()), 9, b.data(), x.data());
            // The check multiplies x back with the dense twin and compares with b, so it needs no
            // reference solution and does not rely on the sparse product.
            EXPECT_LT(relDiff(d.apply(x, false, false), b), 1e-12) << offset;
            m.release();
        }
        {
            SparseMatrix<complex8> m;
            DenseTwin<complex8> d = fill(m, band(9, {offset}), true, 7 + offset);
            std::vector<complex8> F(m.s1());
            spch_factudu_core(9, 1, m.values().data(), F.data(), m.ioffTable().data(), m.ptrSym().data(), 0,
                              0.0, 0.0);
            const auto b = randomVector<complex8>(9, 4);
            std::vector<complex8> x(9);
            spc_ldl(F.data(), vp(m.ioffTable().data()), vp(m.ptrSym().data()), 9, b.data(), x.data());
            EXPECT_LT(relDiff(d.apply(x, false, false), b), 1e-12) << offset;
            m.release();
        }
    }
}

TEST(SparseFactor, PivotsOfKnownMatrices) {
    SparseMatrix<double> t;
    tridiag(t, 5, true);
    t.factLDL(0, 0.0, 0.0);
    // The factor stores inverse pivots. The pivots are d1 = 2 and d(i+1) = 2 - 1/d(i), which gives
    // 2, 3/2, 4/3, 5/4, 6/5 and so the inverses listed here. Behind the five of them follow the
    // off-diagonal values scaled by the inverse pivot of their row: element 6 is -1 * 0.5 = -0.5.
    const double pivots[] = {0.5, 2.0 / 3, 0.75, 0.8, 5.0 / 6};
    for (int i = 1; i <= 5; ++i)
        EXPECT_NEAR(t.factor()(i), pivots[i - 1], 1e-15) << i;
    EXPECT_NEAR(t.factor()(6), -0.5, 1e-15);
    EXPECT_EQ(t.factor().size(), t.s1());
    t.factDiag(0.0); // shrinks the factor back to one value per row
    EXPECT_EQ(t.factor().size(), 5);
    EXPECT_EQ(t.factor()(1), 0.5);
    t.release();

    // 4 on the diagonal and 1 everywhere else (n = 3): the modified variant keeps the row sums.
    const struct {
        // Eliminating row 1 would change the coupling (2, 3) by -1/4. The plain variant drops
        // that: d2 = 4 - 1/4 = 3.75 and d3 = 4 - 1/4 - 1/3.75 = 3.4833. The modified one moves the
        // dropped -1/4 to the diagonals of rows 2 and 3: d2 = 3.5 and d3 = 4 - 1/4 - 1/4 - 1/3.5 =
        // 3.2143. A complete factorization would give 3.6, so the expected numbers also show that
        // the coupling is not updated.
        int modified;
        double d3;
    } cases[] = {{0, 3.4833333333333333}, {1, 3.2142857142857144}};
    for (const auto& c : cases) {
        SparseMatrix<double> m;
        Array<int> ioff(0, 3);
        ioff(1) = 1;
        ioff(2) = 2;
        m.setup(3, 2, ioff, true);
        ioff.undefine();
        m.activate();
        m = 4.0;
        for (int r = 1; r <= 3; ++r)
            for (int col = r + 1; col <= 3; ++col) {
                m.setCurrentRow(r);
                m.setColVal(col, 1.0);
            }
        m.factLDL(c.modified, 0.0, 0.0);
        EXPECT_NEAR(1 / m.factor()(1), 4, 1e-14);
        EXPECT_NEAR(1 / m.factor()(2), c.modified ? 3.5 : 3.75, 1e-14);
        EXPECT_NEAR(1 / m.factor()(3), c.d3, 1e-13);
        m.release();
    }

    // A zero pivot with threshold 0 becomes 1/1e-150; a NaN diagonal stops.
    SparseMatrix<double> z;
    // The diagonal is already zero after this call; the loop below clears the couplings too, so
    // each pivot is exactly zero and no update from an earlier row can lift it.
    tridiag(z, 4, true, 0.0);
    for (int r = 1; r < 4; ++r) {
        z.setCurrentRow(r);
        z.setColVal(r + 1, 0.0);
    }
    z.factLDL(0, 0.0, 0.0);
    EXPECT_EQ(z.factor()(1), 1e150);
    // The first four values are the diagonal, so this puts the NaN on row 3, behind two rows that
    // factor normally.
    z.values()(3) = std::nan("");
    EXPECT_TRUE(
        contains(stopText([&] { z.factLDL(0, 0.0, 0.0); }), "sprs_factudu_core: Factorization failed."));
    z.release();

    // The complex rule takes the sign of the threshold; the real one the sign of the pivot.
    const int io[3] = {0, 1, 4};
    const int pt[3] = {4, 0, 4};
    // The first off-diagonal starts at position 4 + 2, so its last element is
    // the eighth of the arrays.
    const double A[8] = {-1e-200, 2, 2, 2, 0, 0, 0, 0};
    // With threshold 1e-10 the pivot -1e-200 is too small and is replaced by a number of size
    // 1e-10, whose inverse has size 1e10. The real routine keeps the minus of the pivot and gives
    // -1e10. The complex one gives +1e10 here and -1e10 only when the threshold itself is
    // negative.
    double F[8];
    sprs_factudu_core(4, 1, A, F, io, pt, 0, 0.0, 1e-10);
    EXPECT_EQ(F[0], -1e10);
    const complex8 Ac[8] = {-1e-200, 2, 2, 2, 0, 0, 0, 0};
    complex8 Fc[8];
    spch_factudu_core(4, 1, Ac, Fc, io, pt, 0, 0.0, 1e-10);
    EXPECT_EQ(Fc[0], complex8(1e10));
    spch_factudu_core(4, 1, Ac, Fc, io, pt, 0, 0.0, -1e-10);
    EXPECT_EQ(Fc[0], complex8(-1e10));
}

// Block factors without couplings solve each diagonal block exactly; with a single block the block
// factorization equals the band one.
TEST(SparseFactor, BlockFactorsAndSolves) {
    // Three blocks of seven rows each. Only the diagonal blocks are present, each with the single
    // offset 2, so that within a block the argument of the single-band test holds and the
    // incomplete factor is exact.
    Pattern p{7, 3, true, {}, {}};
    p.offsets.assign(3, std::vector<std::vector<int>>(3));
    p.present.assign(3, std::vector<bool>(3, false));
    for (int I = 0; I < 3; ++I) {
        p.offsets[I][I] = {2};
        p.present[I][I] = true;
    }
    {
        SparseMatrix<double> m;
        DenseTwin<double> d = fill(m, p, true, 11);
        m.factBlockLDL(0, 0.0);
        const auto b = randomVector<double>(21, 12);
        std::vector<double> x(21);
        spblockr_ldl(m.factor().data(), vp(m.ioffTable().data()), vp(m.ptrSym().data()), 21, b.data(),
                     x.data());
        EXPECT_LT(relDiff(d.apply(x, false, false), b), 1e-12);
        // The order 20 does not fit the factor of 21 rows. Both index tables are null in this
        // call, so the size check has to come before either table is read.
        EXPECT_TRUE(contains(
            stopText([&] { spblockr_ldl(m.factor().data(), nullptr, nullptr, 20, b.data(), x.data()); }),
            "spblockr_ldl: Wrong input size."));
        m.release();
    }
    {
        SparseMatrix<complex8> m;
        DenseTwin<complex8> d = fill(m, p, true, 13);
        // The complex block factor is made by the core routine directly, in an array of its own.
        // It takes the block size, the number of blocks and the table of diagonals per block
        // besides the tables that the band version needs.
        std::vector<complex8> F(m.s1());
        spblockch_factudu_core(7, 3, m.ndiagMax(), m.ndiagTable().data(), m.values().data(), F.data(),
                               m.ioffTable().data(), m.ptrSym().data(), 0, 0.0);
        const auto b = randomVector<complex8>(21, 14);
        std::vector<complex8> x(21);
        spblockc_ldl(F.data(), vp(m.ioffTable().data()), vp(m.ptrSym().data()), 21, b.data(), x.data());
        EXPECT_LT(relDiff(d.apply(x, false, false), b), 1e-12);
        m.release();
    }
    // Two coupled blocks: with the coupling terms in the pivots the block factor is the incomplete factor of
    // the same matrix held as one band matrix with offsets 1 and n (the block (1, 2) being diagonal), so both
    // solves give the same vector.
    Pattern q{7, 2, true, {}, {}};
    // All four blocks are present, but only the diagonal ones list an offset. The coupling blocks
    // therefore hold just their own diagonal, which in the whole matrix of 14 rows is the band at
    // distance 7.
    q.offsets.assign(2, std::vector<std::vector<int>>(2));
    q.present.assign(2, std::vector<bool>(2, true));
    q.offsets[0][0] = q.offsets[1][1] = {1};
    SparseMatrix<double> m;
    DenseTwin<double> d = fill(m, q, true, 15);
    // The 1 here brings the coupling terms into the pivots. The 0 given to factLDL for the twin is
    // another switch, the one for keeping row sums; the band factorization takes its offset 7 into
    // the pivots anyway.
    m.factBlockLDL(1, 0.0);
    const auto b = randomVector<double>(14, 16);
    std::vector<double> x(14), xb(14);
    spblockr_ldl(m.factor().data(), vp(m.ioffTable().data()), vp(m.ptrSym().data()), 14, b.data(), x.data());
    SparseMatrix<double> twin;
    Array<int> ioff(0, 3);
    ioff(1) = 1;
    ioff(2) = 7;
    twin.setup(14, 2, ioff, true);
    ioff.undefine();
    twin.activate();
    twin = 0.0;
    // Only the upper triangle is copied, since the twin is stored symmetrically. The places at
    // distance 1 include i = 6, j = 7, which crosses the block border; the dense value there is
    // zero, so the twin keeps the zero it was filled with.
    for (int i = 0; i < 14; ++i)
        for (int j = i; j < 14; ++j)
            if (d(i, j) != 0.0 && (j - i == 0 || j - i == 1 || j - i == 7)) {
                twin.setCurrentRow(i + 1);
                twin.setColVal(j + 1, d(i, j));
            }
    twin.factLDL(0, 0.0, 0.0);
    spr_ldl(twin.factor().data(), vp(twin.ioffTable().data()), vp(twin.ptrSym().data()), 14, b.data(),
            xb.data());
    EXPECT_LT(relDiff(x, xb), 1e-13);
    m.release();
    twin.release();
}

// The LU factor of a tridiagonal matrix is exact: spr_lu / spc_lu solve A x = b, spr_lutrans A^T x = b.
TEST(SparseFactor, LuIsExactOnTridiagonalMatrices) {
    {
        SparseMatrix<double> m;
        DenseTwin<double> d = fill(m, band(8, {1}), false, 21);
        // The LU routine works in place, so it gets a copy of all s2 values of the full storage.
        // Eliminating a tridiagonal matrix without row swaps fills no new place, which makes the
        // incomplete factor exact.
        std::vector<double> F(m.values().data(), m.values().data() + m.s2());
        spru_factlu_core(8, 1, F.data(), m.ioffTable().data(), m.ptrFull().data(), 0.0);
        const auto b = randomVector<double>(8, 22);
        std::vector<double> x(8);
        spr_lu(F.data(), vp(m.ioffTable().data()), vp(m.ptrFull().data()), 8, b.data(), x.data());
        EXPECT_LT(relDiff(d.apply(x, false, false), b), 1e-13);
        // The transposed solve uses the same factor as the plain one, so one factorization serves
        // both directions.
        spr_lutrans(F.data(), vp(m.ioffTable().data()), vp(m.ptrFull().data()), 8, b.data(), x.data());
        EXPECT_LT(relDiff(d.apply(x, true, false), b), 1e-13);
        m.release();
    }
    SparseMatrix<complex8> m;
    DenseTwin<complex8> d = fill(m, band(8, {1}), false, 23);
    std::vector<complex8> F(m.values().data(), m.values().data() + m.s2());
    spcu_factlu_core(8, 1, F.data(), m.ioffTable().data(), m.ptrFull().data(), 0.0);
    const auto b = randomVector<complex8>(8, 24);
    std::vector<complex8> x(8);
    spc_lu(F.data(), vp(m.ioffTable().data()), vp(m.ptrFull().data()), 8, b.data(), x.data());
    EXPECT_LT(relDiff(d.apply(x, false, false), b), 1e-13);
    spc_lutrans(F.data(), vp(m.ioffTable().data()), vp(m.ptrFull().data()), 8, b.data(), x.data());
    EXPECT_LT(relDiff(d.apply(x, true, false), b), 1e-13);
    m.release();
}

TEST(SparseTridiag, BoundsEigenpairsAndLinearSolve) {
    SparseMatrix<double> t;
    tridiag(t, 50, true);
    double lower = -1, upper = -1;
    t.getEigLimits(lower, upper);
    // An inner row has 2 on the diagonal and couplings of magnitude 1 + 1, so its Gershgorin
    // interval is [0, 4]; the two end rows give only [1, 3]. These are small whole numbers without
    // rounding, which is why exact equality is asked for.
    EXPECT_EQ(lower, 0.0);
    EXPECT_EQ(upper, 4.0);
    std::vector<double> values(50), vectors(2500);
    // The eigenvalues of this matrix are 2 - 2 cos(k pi / 51), ascending in k. The first call asks
    // for the three lowest.
    sprs_eigtridiag(t.values().data(), 50, 3, 0, values.data(), vectors.data(), 0);
    for (int k = 1; k <= 3; ++k)
        EXPECT_NEAR(values[k - 1], 2 - 2 * std::cos(k * std::numbers::pi / 51), 1e-12) << k;
    // Here the fourth argument is 1 and the lowest eigenvalue is passed over: of the 50, the
    // remaining 49 are requested and the first one returned belongs to k = 2.
    sprs_eigtridiag(t.values().data(), 50, 49, 1, values.data(), vectors.data(), 0);
    EXPECT_NEAR(values[0], 2 - 2 * std::cos(2 * std::numbers::pi / 51), 1e-12);
    t.release();

    SparseMatrix<double> f;
    tridiag(f, 6, false);
    Array<double> b(1, 6), x(1, 6);
    for (int i = 1; i <= 6; ++i)
        b(i) = i;
    f.solveTridiag(b, x);
    std::vector<double> ax(6);
    f.linmul(6, x.data(), ax.data(), false, false);
    for (int i = 1; i <= 6; ++i)
        EXPECT_NEAR(ax[i - 1], i, 1e-12);
    // A singular system: row 1 and its coupling are zero.
    f.values()(1) = 0;
    // In full storage of order 6 the values are the diagonal at 1 to 6, the upper band at 7 to 11
    // and the lower band at 12 to 16. Elements 7 and 12 are thus the couplings (1, 2) and (2, 1),
    // and row 1 and column 1 become entirely zero.
    f.values()(7) = 0;
    f.values()(12) = 0;
    const std::string text = stopText([&] { f.solveTridiag(b, x); });
    EXPECT_TRUE(contains(text, "spr_lintridiag: info = ")) << text;
    EXPECT_TRUE(contains(text, "spr_lintridiag: LAPACK solver failure.")) << text;
    b.undefine();
    x.undefine();
    f.release();
}

// A diagonal handed to the solve takes the place of the matrix's own: the result is that of the matrix with
// the diagonal set, bit for bit, and the matrix keeps its values.
TEST(SparseTridiag, GivenDiagonalStandsInForTheOwn) {
    for (const bool hermitian : {true, false}) {
        SparseMatrix<double> m;
        tridiag(m, 7, hermitian);
        // Only full storage has a lower band of its own: for order 7 it lies behind 7 diagonal and
        // 6 upper values, at 14 to 19. Making it unlike the upper band lets an exchange of the two
        // show up in the result.
        if (!hermitian)
            for (int k = 1; k <= 6; ++k)
                m.values()(7 + 6 + k) = -0.5 - 0.1 * k; // a lower diagonal unlike the upper one
        const std::vector<double> before(m.values().data(), m.values().data() + m.values().size());
        Array<double> b(1, 7), diagonal(1, 7), x(1, 7), expected(1, 7), own(1, 7);
        for (int i = 1; i <= 7; ++i) {
            b(i) = 1.0 / i;
            diagonal(i) = 3 + 0.25 * i;
        }
        // The solve with the matrix's own diagonal runs first and serves as the contrast for the
        // differs check at the end.
        ASSERT_EQ(m.solveTridiag(b, own), 0);
        ASSERT_EQ(m.solveTridiag(b, x, &diagonal), 0);
        // Comparing the bit patterns is stricter than comparing the doubles, for which 0.0 and
        // -0.0 are equal.
        for (std::size_t k = 0; k < before.size(); ++k)
            ASSERT_EQ(std::bit_cast<std::uint64_t>(m.values()[int(k)]),
                      std::bit_cast<std::uint64_t>(before[k]))
                << "hermitian " << hermitian << " value " << k;
        Array<double> saved(1, 7);
        m.getDiag(saved);
        m.setDiag(diagonal, false);
        ASSERT_EQ(m.solveTridiag(b, expected), 0);
        m.setDiag(saved, false);
        // If the diagonal argument and setDiag both had no effect, x and expected would still
        // agree. At least one row that differs from the solve with the own diagonal rules that
        // out.
        bool differs = false;
        for (int i = 1; i <= 7; ++i) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(x(i)), std::bit_cast<std::uint64_t>(expected(i)))
                << "hermitian " << hermitian << " row " << i;
            differs = differs || x(i) != own(i);
        }
        EXPECT_TRUE(differs) << "the solve with the matrix's own diagonal gave the same result";
        for (Array<double>* a : {&b, &diagonal, &x, &expected, &own, &saved})
            a->undefine();
        m.release();
    }
}

// The own elimination of the tridiagonal solve gives LAPACK's dgtsv result to 1e-10 of its largest entry:
// diagonally dominant systems (no interchange, the own path) with entries over many decades, as the Poisson
// Jacobian has them, and systems that need interchanges (handed to dgtsv after the own path began).
TEST(SparseTridiag, SolveMatchesLapack) {
    const struct {
        int n;
        bool hermitian;
        double dominance; // diagonal = dominance * (|lower| + |upper|) times a random factor in [1, 2)
        unsigned seed;
    } cases[] = {{2, true, 2, 1},    {2, false, 2, 2},    {3, true, 1.01, 3},  {400, true, 1.5, 4},
                 {400, false, 3, 5}, {400, true, 0.1, 6}, {401, false, 0.3, 7}};
    for (const auto& c : cases) {
        std::mt19937 g(c.seed);
        std::uniform_real_distribution<double> unit(0, 1);
        // Entries are negative with magnitudes from 1e-4 up to 2e4, about eight decades.
        const auto entry = [&] { return -std::pow(10.0, 8 * unit(g) - 4) * (1 + unit(g)); };
        const int n = c.n;
        std::vector<double> du(std::size_t(std::max(n - 1, 0))), dl(du.size()),
            d(static_cast<std::size_t>(n));
        for (double& v : du)
            v = entry();
        // In a symmetric system the entry below a pivot equals the one to its right, which off
        // already counts. With a dominance above 1 each pivot therefore stays larger than the
        // entry below it and no rows are swapped; factors such as 0.1 take that guarantee away.
        for (std::size_t i = 0; i < dl.size(); ++i)
            dl[i] = c.hermitian ? du[i] : entry();
        for (int i = 0; i < n; ++i) {
            const double off = (i > 0 ? std::abs(dl[std::size_t(i - 1)]) : 0) +
                               (i + 1 < n ? std::abs(du[std::size_t(i)]) : 0);
            d[std::size_t(i)] = c.dominance * (1 + unit(g)) * (off > 0 ? off : 1);
        }
        SparseMatrix<double> m;
        Array<int> ioff(0, 2);
        ioff(1) = 1;
        m.setup(n, 1, ioff, c.hermitian);
        ioff.undefine();
        m.activate();
        Array<double>& values = m.values();
        // The values are written straight into storage in its order: diagonal, upper band and, in
        // full storage only, the lower band.
        int k = 0;
        for (double v : d)
            values[k++] = v;
        for (double v : du)
            values[k++] = v;
        if (!c.hermitian)
            for (double v : dl)
                values[k++] = v;
        Array<double> b(1, n), x(1, n);
        std::vector<double> expected(static_cast<std::size_t>(n));
        // The right-hand side goes to both arrays, because dgtsv replaces it with the solution:
        // expected starts as b and ends as the reference. The three diagonals are overwritten as
        // well and so are passed as copies.
        for (int i = 1; i <= n; ++i)
            expected[std::size_t(i - 1)] = b(i) = std::pow(10.0, 6 * unit(g) - 3) * (unit(g) - 0.5);
        ASSERT_EQ(m.solveTridiag(b, x), 0);
        std::vector<double> l = dl, dd = d, u = du;
        ASSERT_EQ(LAPACKE_dgtsv(LAPACK_COL_MAJOR, n, 1, l.data(), dd.data(), u.data(), expected.data(), n),
                  0);
        // The error is measured against the largest entry of the solution, since small entries
        // next to large ones can carry a much larger relative error of their own.
        double largest = 0;
        for (const double v : expected)
            largest = std::max(largest, std::abs(v));
        for (int i = 1; i <= n; ++i)
            ASSERT_NEAR(x(i), expected[std::size_t(i - 1)], 1e-10 * largest)
                << "n = " << n << " seed " << c.seed << " row " << i;
        b.undefine();
        x.undefine();
        m.release();
    }
}

namespace {

// The 5-point Laplacian of nx x ny points with Dirichlet borders, and its dense twin.
DenseTwin<double> laplacian(SparseMatrix<double>& m, int nx, int ny, bool hermitian) {
    const int n = nx * ny;
    Array<int> ioff(0, 3);
    ioff(1) = 1;
    ioff(2) = nx;
    m.setup(n, 2, ioff, hermitian);
    ioff.undefine();
    m.activate();
    m = 4.0;
    DenseTwin<double> d;
    d.N = n;
    d.a.assign(std::size_t(n) * n, 0.0);
    for (int i = 0; i < n; ++i)
        d(i, i) = 4;
    for (int y = 0; y < ny; ++y)
        for (int x = 0; x < nx; ++x) {
            const int r = x + y * nx;
            // Called from both ends of each coupling, this fills the dense twin on both sides of
            // the diagonal, while the sparse matrix takes the value in either storage.
            auto couple = [&](int c) {
                d(r, c) = -1;
                m.setCurrentRow(r + 1);
                m.setColVal(c + 1, -1.0);
            };
            // The border tests keep rows of the grid apart. With nx = 30, point 29 ends the first
            // grid row and point 30 begins the second; they are neighbours in numbering and have a
            // place in the band at distance 1, but that place must stay zero.
            if (x > 0) couple(r - 1);
            if (x < nx - 1) couple(r + 1);
            if (y > 0) couple(r - nx);
            if (y < ny - 1) couple(r + nx);
        }
    return d;
}

// The matrix is taken by value because dgesv overwrites it with its LU factor. The status is
// checked with EXPECT, as ASSERT cannot be used in a function that returns a value.
std::vector<double> denseSolve(DenseTwin<double> d, const std::vector<double>& b) {
    std::vector<double> x = b;
    std::vector<lapack_int> ipiv(d.N);
    EXPECT_EQ(LAPACKE_dgesv(LAPACK_ROW_MAJOR, d.N, 1, d.a.data(), d.N, ipiv.data(), x.data(), 1), 0);
    return x;
}

} // namespace

TEST(SparseSolveLinear, EveryMethodAndPreconditionerMatchesTheDenseSolution) {
    SparseMatrix<double> m;
    DenseTwin<double> d = laplacian(m, 30, 30, true);
    const auto bv = randomVector<double>(900, 31);
    const std::vector<double> exact = denseSolve(d, bv);
    Array<double> b(1, 900), x(1, 900);
    std::copy(bv.begin(), bv.end(), b.data());
    enum Pre { None, Diag, Ldl };
    for (int method : {0, 1, 2}) {
        // Each factorization replaces the factor kept in the matrix, and the flag given to
        // solveLinear decides whether it is used. From the second method on, the None case
        // therefore runs with an old factor still present.
        for (Pre pre : {None, Diag, Ldl}) {
            if (pre == Diag) m.factDiag(0.0);
            if (pre == Ldl) m.factLDL(0, 0.0, 0.0);
            // x is also the start vector. Without this reset each later combination would begin at
            // the solution found before it and prove nothing.
            for (int k = 0; k < 900; ++k)
                x[k] = 0;
            testing::internal::CaptureStdout();
            const int status = m.solveLinear(b, x, method, pre != None, 1e-12, 0.0, 2000, 0, false);
            const std::string printed = testing::internal::GetCapturedStdout();
            EXPECT_EQ(status, 0) << method << " " << pre << printed;
            std::vector<double> xs(x.data(), x.data() + 900);
            // The eigenvalues of this Laplacian run from about 0.02 to 7.98, a condition number
            // near 390, so the error of x can be that much larger than the relative residual. The
            // bound 1e-8 leaves room for it.
            EXPECT_LT(relDiff(xs, exact), 1e-8) << method << " " << pre;
        }
    }
    // A solve stopped by its limit says so, and solveLinear passes the status on.
    for (int method : {1, 2}) {
        for (int k = 0; k < 900; ++k)
            x[k] = 0;
        testing::internal::CaptureStdout();
        // Three iterations are far too few for 900 unknowns at this accuracy, so the limit is what
        // ends the solve.
        const int status = m.solveLinear(b, x, method, false, 1e-12, 0.0, 3, 0, false);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, 5) << method;
        EXPECT_TRUE(contains(printed, "WARNING: Maximum number of iterations exceeded in")) << printed;
    }
    // The work array grew to 12 columns once and stays.
    EXPECT_EQ(m.work().upper(2), 12);
    m.release();

    SparseMatrix<double> full;
    laplacian(full, 30, 30, false);
    // The values are as symmetric as before; what method 1 rejects is the full storage. Method 2
    // accepts it and must reach the same dense solution.
    EXPECT_TRUE(contains(stopText([&] { full.solveLinear(b, x, 1, false, 1e-10, 0.0, 100, 0, false); }),
                         "SparseMatrix:solveLinear(): Symmetric (hermitian) matrix required."));
    for (int k = 0; k < 900; ++k)
        x[k] = 0;
    EXPECT_EQ(full.solveLinear(b, x, 2, false, 1e-12, 0.0, 4000, 0, false), 0);
    std::vector<double> xs(x.data(), x.data() + 900);
    EXPECT_LT(relDiff(xs, exact), 1e-8);
    full.release();
    b.undefine();
    x.undefine();
}

// Iteration limits, exact start vectors and undefined data of the three solvers.
TEST(SparseKrylov, LimitsExactStartsAndUndefinedData) {
    SparseMatrix<double> m;
    laplacian(m, 6, 6, true);
    const int n = 36;
    void* v = m.values().data();
    void* io = vp(m.ioffTable().data());
    void* pt = vp(m.ptrInUse().data());
    void* none = nullptr;
    // Room for twelve work vectors of length n, as many as csbicg_r takes; cg_rs uses four of them
    // and cscg_r six. col counts from 1.
    std::vector<double> w(12 * n);
    auto col = [&](int k) { return w.data() + (k - 1) * n; };
    const auto b = randomVector<double>(n, 51);

    // Limit 0: warning, status 5, x unchanged, count 1.
    std::vector<double> x(n, 0.25);
    // limit goes in as the largest number of iterations and comes back as the count, so it is set
    // anew before each call. A status of -1 shows up if a solver never writes it.
    int limit = 0, status = -1;
    testing::internal::CaptureStdout();
    cg_rs(n, b.data(), x.data(), 1e-10, 0.0, limit, 0, v, io, pt, none, none, none, precond_none_r8,
          spr_matmul, status, col(1), col(2), col(3), col(4));
    std::string text = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(contains(text, "WARNING: Maximum number of iterations exceeded in cg_rs...")) << text;
    EXPECT_EQ(status, 5);
    EXPECT_EQ(limit, 1);
    for (double e : x)
        EXPECT_EQ(e, 0.25);

    // b = A x: converged at once with count 1, also by the change criterion.
    std::vector<double> ax(n);
    // The right-hand side comes from the same product routine that the solver is given, so the
    // start vector solves the system without a rounding difference between two ways of
    // multiplying.
    spr_matmul(v, io, pt, n, x.data(), ax.data());
    for (double absAcc : {0.0, -1e-10}) {
        limit = 50;
        testing::internal::CaptureStdout();
        cg_rs(n, ax.data(), x.data(), 1e-10, absAcc, limit, 1, v, io, pt, none, none, none, precond_none_r8,
              spr_matmul, status, col(1), col(2), col(3), col(4));
        text = testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, 0) << text;
        EXPECT_EQ(limit, 1);
        EXPECT_TRUE(contains(text, "   cg residual (rel,abs) ")) << text;
    }

    // NaN in b stops.
    std::vector<double> bad = b;
    bad[3] = std::nan("");
    limit = 10;
    // stopText captures the output itself, and googletest allows only one capture of stdout at a
    // time, so this call is not wrapped in a capture of its own.
    EXPECT_TRUE(contains(stopText([&] {
                             cg_rs(n, bad.data(), x.data(), 1e-10, 0.0, limit, 0, v, io, pt, none, none, none,
                                   precond_none_r8, spr_matmul, status, col(1), col(2), col(3), col(4));
                         }),
                         "cg_rs: Failure 1 - Undefined Matrix !!"));

    // The composite-step solvers report a solve that reached its product limit, and a NaN residual, with the
    // warning and status 5; converged solves return 0.
    const struct {
        // A NaN in the right-hand side spreads through the scalar products, and comparisons such
        // as "smaller than the tolerance" are false for it. These cases expect status 5 even with
        // a generous limit.
        const char* name;
        int limit;
        bool nan;
        int status;
    } cases[] = {{"cscg_r", 4, false, 5},   {"cscg_r", 200, false, 0},   {"cscg_r", 200, true, 5},
                 {"csbicg_r", 6, false, 5}, {"csbicg_r", 400, false, 0}, {"csbicg_r", 400, true, 5}};
    for (const auto& c : cases) {
        std::vector<double> rhs = b;
        if (c.nan) rhs[5] = std::nan("");
        std::fill(x.begin(), x.end(), 0.0);
        limit = c.limit;
        status = -1;
        testing::internal::CaptureStdout();
        // The name is turned into a std::string so that the text is compared and not two pointers.
        if (std::string(c.name) == "cscg_r") {
            cscg_r(n, rhs.data(), x.data(), 1e-10, 0.0, limit, 0, v, io, pt, none, none, none,
                   precond_none_r8, spr_matmul, status, col(1), col(2), col(3), col(4), col(5), col(6));
        } else {
            // Besides the product and preconditioner this solver takes their transposed
            // counterparts. The symmetric matrix keeps spr_tmatmul on the same tables.
            csbicg_r(n, rhs.data(), x.data(), 1e-10, 0.0, limit, 0, v, io, pt, none, none, none,
                     precond_none_r8, spr_matmul, precond_none_r8, spr_tmatmul, status, col(1), col(2),
                     col(3), col(4), col(5), col(6), col(7), col(8), col(9), col(10), col(11), col(12));
        }
        text = testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, c.status) << c.name << " " << c.limit << " " << c.nan;
        // Comparing two truth values checks both directions: the warning must appear with status 5
        // and must be absent with status 0.
        EXPECT_EQ(contains(text, std::string("WARNING: Maximum number of iterations exceeded in ") + c.name),
                  c.status == 5)
            << text;
    }
    m.release();
}
