// Sparse matrix structure (stencil offsets, band and block tables, the set-up checks) and every product of
// the band and block-band library against the dense product of the same matrix.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "numerics/sparse_library.hpp"
#include "numerics/sparse_matrix.hpp"
#include "sparse_fixture.hpp"
#include "stop_capture.hpp"

using namespace semquill;
using namespace sparse_test;

namespace {

// The table is indexed -1..1 in each direction, so (0, 0, 0) is the point itself and the six
// entries set to 1 are its face neighbours. The caller has two things to give back: the heap
// object, which the test hands to a unique_ptr, and the array's storage, which it frees with
// undefine().
Array<int>* sevenPoint() {
    auto* s = new Array<int>(-1, 1, -1, 1, -1, 1);
    // Operator [] counts through the storage from 0, while operator () takes the declared bounds.
    // This loop clears the 27 entries first, so the edge and corner neighbours stay 0 and bring in
    // no offsets of their own.
    for (int k = 0; k < s->size(); ++k)
        (*s)[k] = 0;
    (*s)(0, 0, 0) = 1;
    (*s)(1, 0, 0) = (*s)(-1, 0, 0) = (*s)(0, 1, 0) = (*s)(0, -1, 0) = (*s)(0, 0, 1) = (*s)(0, 0, -1) = 1;
    return s;
}

} // namespace

// Checks how a stencil on an nx x ny x nz grid turns into band offsets, then which grid shapes
// setDimensions() accepts. An empty text from stopText() stands for a call that ran through
// without a stop.
TEST(SparseStructure, StencilOffsetsAndGridChecks) {
    std::unique_ptr<Array<int>> stencil(sevenPoint());
    // On the 5 x 4 x 6 grid a step in x moves the matrix index by 1, in y by 5 and in z by 5 * 4 =
    // 20. Periodic x also couples x = 1 with x = 5, a distance of 4, so offset 4 joins the list in
    // its sorted place.
    const struct {
        bool periodicX;
        std::vector<int> offsets;
    } cases[] = {{false, {1, 5, 20}}, {true, {1, 4, 5, 20}}};
    for (const auto& c : cases) {
        SparseMatrix<double> m;
        m.setDimensions(5, 4, 6);
        m.setPeriodic(c.periodicX, false, false);
        Array<int> offsets(0, 50);
        // Starting from -1 makes a call that leaves nb untouched fail the count check below.
        int nb = -1;
        m.getDiagonals(*stencil, nb, offsets);
        // This has to be an ASSERT: the loop below runs to nb and would read past the end of
        // c.offsets if the counts differed.
        ASSERT_EQ(nb, int(c.offsets.size()));
        for (int k = 1; k <= nb; ++k)
            EXPECT_EQ(offsets(k), c.offsets[k - 1]) << k;
        offsets.undefine();
    }
    // A table with room for two offsets only: a stop, not a write past its end.
    const std::string tooSmall = stopText([&] {
        SparseMatrix<double> m;
        m.setDimensions(5, 4, 6);
        // Indices 1 and 2 are the room for offsets, while this grid needs at least three: 1, 5 and
        // 20.
        Array<int> offsets(0, 2);
        int nb = 0;
        m.getDiagonals(*stencil, nb, offsets);
    });
    EXPECT_TRUE(contains(tooSmall, "SpMatrix::getDiagonals(): Offset table too small.")) << tooSmall;
    // The lambda above uses the stencil by reference, so its storage can only go after that call.
    stencil->undefine();

    // An extent of 1 means the direction is absent. That is why (4, 1, 1) passes as an x-only
    // grid, (4, 1, 5) stops because z is present without y, and a y extent of 3 stops as a present
    // direction with fewer than 4 lines.
    const struct {
        int nx, ny, nz;
        const char* message;
    } stops[] = {
        {5, 3, 1, "SpMatrix::setDimensions(): Need at least 4 lines for a valid dimension!"},
        {4, 1, 5, "SpMatrix::setDimensions(): Only x, x-y, x-y-z allowed!"},
        {0, 4, 4, "SpMatrix::setDimensions(): Nonpositive input dimension."},
        {1, 4, 4, "SpMatrix::setDimensions(): The x-direction must always be defined!"},
        {4, 1, 1, ""},
    };
    for (const auto& s : stops) {
        const std::string text = stopText([&] {
            SparseMatrix<double> m;
            m.setDimensions(s.nx, s.ny, s.nz);
        });
        if (*s.message) {
            EXPECT_TRUE(contains(text, s.message)) << text;
        } else {
            EXPECT_EQ(text, "");
        }
    }
}

// Pins the storage layout for order 5 with offsets 1 and 3. The diagonal takes positions 1 to 5,
// the upper bands 6 to 9 and 10 to 11; full storage goes on with the lower bands at 12 to 15 and
// 16 to 17.
TEST(SparseStructure, BandTablesAndEntryPositions) {
    SparseMatrix<double> sym, full;
    Array<int> ioff(0, 3);
    ioff(1) = 1;
    ioff(2) = 3;
    sym.setup(5, 2, ioff, true);
    full.setup(5, 2, ioff, false);
    // The tables are indexed by signed band number, negative for lower bands. An entry sits at the
    // pointer of its band plus the larger of its row and column: (2, 5) is in band 2, so 6 + 5 =
    // 11, and (5, 2) in full storage is in band -2, so 12 + 5 = 17.
    const int ptrSym[] = {6, 4, 0, 4, 6}, ptrFull[] = {12, 10, 0, 4, 6};
    for (int k = -2; k <= 2; ++k) {
        EXPECT_EQ(sym.ptrSym()(k), ptrSym[k + 2]) << k;
        EXPECT_EQ(sym.ptrFull()(k), ptrFull[k + 2]) << k;
    }
    // Both sizes are read from the hermitian matrix: s1 counts the diagonal and the upper bands, 5
    // + 4 + 2 = 11, and s2 adds the lower ones, 11 + 6 = 17. The stored count is the one that
    // depends on the kind of storage.
    EXPECT_EQ(sym.s1(), 11);
    EXPECT_EQ(sym.s2(), 17);
    EXPECT_EQ(sym.storedCount(), 11);
    EXPECT_EQ(full.storedCount(), 17);
    // Entry (2, 5) at 11 in both, (5, 2) at 11 hermitian and 17 full: write a marker and find it.
    const struct {
        SparseMatrix<double>* m;
        int row, col, position;
    } entries[] = {
        {&sym, 2, 5, 11}, {&sym, 5, 2, 11}, {&full, 2, 5, 11}, {&full, 5, 2, 17}, {&full, 4, 1, 16}};
    for (const auto& e : entries) {
        // The cases switch between two matrices of the same entry type, of which one at a time is
        // active, so each case activates its own. Assigning 0.0 then wipes the marker left by an
        // earlier case.
        e.m->activate();
        *e.m = 0.0;
        // setColVal() takes only a column, so the row has to be chosen before it.
        e.m->setCurrentRow(e.row);
        e.m->setColVal(e.col, 7.0);
        EXPECT_EQ(e.m->values()(e.position), 7.0) << e.row << "," << e.col;
    }
    // Matrices are released by hand before they leave scope, because destroying one whose
    // structure is still defined is reported as a leak.
    sym.release();
    full.release();
    ioff.undefine();
}

// Covers the limits of the set-up: order 4 is accepted without any band while order 3 is not,
// offsets must grow strictly, so a repeated 1 stops, and an offset must stay below the order, so 5
// is refused for n = 5.
TEST(SparseStructure, SetupStops) {
    const struct {
        int n;
        std::vector<int> offsets;
        const char* message;
    } bandCases[] = {
        {3, {}, "sparse_setup(): Empty matrix !!"},
        {4, {}, ""},
        {5, {1, 1}, "sparse_setup(): ioff must increasing."},
        {5, {5}, "sparse_setup(): ioff must be positive and inside matrix."},
        {1, {}, "SparseMatrixBase::setupCore(): Input is too small for a matrix."},
    };
    for (const auto& c : bandCases) {
        const std::string text = stopText([&] {
            SparseMatrix<double> m;
            // The upper bound is one more than the number of offsets, which leaves a valid index
            // range 0..1 even for an empty list. Offsets start at index 1.
            Array<int> ioff(0, int(c.offsets.size()) + 1);
            for (std::size_t k = 0; k < c.offsets.size(); ++k)
                ioff(int(k) + 1) = c.offsets[k];
            m.setup(c.n, int(c.offsets.size()), ioff, true);
            ioff.undefine();
            // Needed for the accepted case: without it the destructor would report a leak and the
            // text would no longer be empty.
            m.release();
        });
        if (*c.message) {
            EXPECT_TRUE(contains(text, c.message)) << c.n << ": " << text;
        } else {
            EXPECT_EQ(text, "") << c.n;
        }
    }
    // Block structure: ndiag(1,2) = 1 with ndiag(2,1) = -1.
    const std::string text = stopText([] {
        SparseMatrix<double> m;
        Array<int> ndiag(1, 2, 1, 2);
        Array<int> ioff(0, 2, 1, 2, 1, 2);
        // Offset 1 is valid for blocks of order 5, which leaves the mismatch between blocks (1, 2)
        // and (2, 1) as the thing to be refused.
        for (int k = 0; k < ioff.size(); ++k)
            ioff[k] = 1;
        ndiag(1, 1) = ndiag(2, 2) = 1;
        ndiag(1, 2) = 1;
        // A count of -1 marks a block as absent, whereas 0 would mean a block that has only its
        // diagonal.
        ndiag(2, 1) = -1;
        m.blocksetup(5, 2, ndiag, ioff, true);
    });
    EXPECT_TRUE(contains(text, "blocksparse_setup(): Block structure must be symmetric.")) << text;
}

// The library keeps a current structure, and SparseMatrix keeps one active matrix per entry type.
// The test first feeds the spr_use family bad sizes, then shows that filling a second real matrix
// displaces the first but leaves the complex one active.
TEST(SparseStructure, ActivationStateAndGuards) {
    sparse_reset();
    const std::string small = stopText([] { spr_use(1, 0); });
    EXPECT_TRUE(contains(small, "spr_use: Input is too small for a matrix."));
    EXPECT_TRUE(contains(stopText([] { spr_use(2, -1); }), "spr_use: Not enough bands defined."));
    EXPECT_TRUE(contains(stopText([] {
                             const int nd[1] = {-1};
                             spblockr_use(0, 1, -1, nd);
                         }),
                         "spblockr_use: Input is too small for a matrix."));
    EXPECT_TRUE(contains(stopText([] {
                             // The four counts form a 2 x 2 block table. The last one is -1, so
                             // diagonal block (2, 2) is absent, which is not allowed even though
                             // off-diagonal blocks may be.
                             const int nd[4] = {0, -1, -1, -1};
                             spblockc_use(2, 4, 0, nd);
                         }),
                         "spblockc_use: Diagonal block is missing."));

    SparseMatrix<double> a, b;
    SparseMatrix<complex8> c;
    // fill() activates the matrix it fills, so the order of these three calls decides which real
    // matrix ends up active.
    fill(a, band(6, {1}), true, 1);
    fill(c, band(6, {2}), true, 2);
    fill(b, band(6, {1}), true, 3);
    // b is the active real matrix now; the complex one stays active.
    EXPECT_EQ(SparseMatrix<double>::active(), &b);
    EXPECT_EQ(SparseMatrix<complex8>::active(), &c);
    Array<double> d(1, 6);
    EXPECT_TRUE(contains(stopText([&] { a.getDiag(d); }), "SparseMatrix:getDiag(): Matrix is not active."));
    // Once a is active again the same getDiag() call goes through.
    a.activate();
    // Assigning a scalar gives that multiple of the identity, not a constant table: the diagonal
    // gets 2.5 and the bands get 0.
    a = 2.5;
    a.getDiag(d);
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(d(i), 2.5);
    // The diagonal fills positions 1 to 6, and the one hermitian band of offset 1 adds 5 values,
    // so this loop covers positions 7 to 11.
    for (int k = 7; k <= a.storedCount(); ++k)
        EXPECT_EQ(a.values()(k), 0.0);
    d.undefine();
    a.release();
    b.release();
    c.release();
    // A matrix destroyed while its structure is defined is reported.
    EXPECT_TRUE(contains(stopText([] {
                             auto* m = new SparseMatrix<double>();
                             Array<int> ioff(0, 2);
                             ioff(1) = 1;
                             m->setup(5, 1, ioff, true);
                             // The offset array may go as soon as setup() has returned; fill()
                             // does the same before it goes on to use the matrix.
                             ioff.undefine();
                             delete m;
                         }),
                         "SparseMatrix: Memory leak detected !!"));
}

namespace {

// The pattern is symmetric in its blocks, as blocksetup() demands for hermitian storage, and gives
// a matrix of order 18. It serves the block cases of several tests below.
Pattern blockPattern() {
    // Three blocks of order 6: diagonal blocks with offsets 1 and 4 (4 > 6/2), block (1,2)/(2,1) with offset
    // 2, block (2,3)/(3,2) with only its diagonal, block (1,3)/(3,1) absent.
    Pattern p{6, 3, true, {}, {}};
    p.offsets.assign(3, std::vector<std::vector<int>>(3));
    // Presence is kept apart from the offsets because an empty offset list is ambiguous: fill()
    // turns it into a count of 0 for a present block and -1 for an absent one.
    p.present.assign(3, std::vector<bool>(3, false));
    for (int I = 0; I < 3; ++I) {
        p.offsets[I][I] = {1, 4};
        p.present[I][I] = true;
    }
    p.offsets[0][1] = p.offsets[1][0] = {2};
    p.present[0][1] = p.present[1][0] = true;
    // No offsets are assigned here on purpose of the pattern: these two blocks are present with a
    // diagonal and nothing else.
    p.present[1][2] = p.present[2][1] = true;
    return p;
}

} // namespace

// Every product equals the dense product: real and complex, hermitian and full storage, all four operations,
// band (nb = 0, an offset above n/2) and block (absent blocks, a diagonal-only block).
TEST(SparseProducts, EqualDenseProducts) {
    const Pattern patterns[] = {band(7, {1, 3}), band(5, {4}), band(5, {}),   band(9, {1, 3, 6}),
                                band(8, {1}),    band(7, {2}), blockPattern()};
    // Each pair is {transpose, conjugate}, in the order in which linmul() and DenseTwin::apply()
    // take them.
    const bool ops[4][2] = {{false, false}, {true, false}, {false, true}, {true, true}};
    // Raising the seed before each use gives every matrix and vector its own numbers, yet a run
    // repeats exactly, so a failing case can be reproduced.
    unsigned seed = 10;
    for (const auto& p : patterns) {
        for (bool herm : {true, false}) {
            {
                SparseMatrix<double> m;
                DenseTwin<double> d = fill(m, p, herm, ++seed);
                const auto x = randomVector<double>(d.N, ++seed);
                for (const auto& op : ops) {
                    std::vector<double> y(d.N);
                    m.linmul(d.N, x.data(), y.data(), op[0], op[1]);
                    // Conjugation does not change a real matrix, so the reference ignores op[1]
                    // here, and the two conjugated operations must give the same results as the
                    // plain ones.
                    EXPECT_LT(relDiff(y, d.apply(x, op[0], false)), 1e-14)
                        << "real n=" << p.n << " blk=" << p.nblk << " herm=" << herm << " T=" << op[0];
                }
                m.release();
            }
            {
                SparseMatrix<complex8> m;
                DenseTwin<complex8> d = fill(m, p, herm, ++seed);
                const auto x = randomVector<complex8>(d.N, ++seed);
                for (const auto& op : ops) {
                    std::vector<complex8> y(d.N);
                    m.linmul(d.N, x.data(), y.data(), op[0], op[1]);
                    EXPECT_LT(relDiff(y, d.apply(x, op[0], op[1])), 1e-14)
                        << "complex n=" << p.n << " blk=" << p.nblk << " herm=" << herm << " T=" << op[0]
                        << " C=" << op[1];
                }
                m.release();
            }
        }
    }
}

// The accumulating and subtracting kernels add or subtract the whole product to the incoming vector.
TEST(SparseProducts, AccumulatingAndSubtractingKernels) {
    using CoreC =
        void (*)(const int&, const int&, const complex8*, const int*, const int*, const complex8*, complex8*);
    using CoreR =
        void (*)(const int&, const int&, const double*, const int*, const int*, const double*, double*);
    // With n = 8, offset 5 lies above n / 2, so rows 4 to 5 have neither a lower nor an upper
    // entry in that band, while the other rows have exactly one.
    const Pattern p = band(8, {1, 5});
    SparseMatrix<complex8> full, herm;
    DenseTwin<complex8> df = fill(full, p, false, 41);
    DenseTwin<complex8> dh = fill(herm, p, true, 42);
    const auto x = randomVector<complex8>(8, 43);
    const auto y0 = randomVector<complex8>(8, 44);
    // The hermitian kernels have no transposed variants in this table because none are needed: for
    // a hermitian A the transpose equals the conjugate, and the conjugate transpose is A itself.
    const struct {
        const char* name;
        CoreC core;
        bool hermitian, transpose, conjugate;
        double sign;
    } cases[] = {
        {"spc_matmul_add_core", spc_matmul_add_core, false, false, false, 1},
        {"spc_tmatmul_add_core", spc_tmatmul_add_core, false, true, false, 1},
        {"spc_cmatmul_add_core", spc_cmatmul_add_core, false, false, true, 1},
        {"spc_hmatmul_add_core", spc_hmatmul_add_core, false, true, true, 1},
        {"spblockc_submul_core", spblockc_submul_core, false, false, false, -1},
        {"spblockc_tsubmul_core", spblockc_tsubmul_core, false, true, false, -1},
        {"spblockc_csubmul_core", spblockc_csubmul_core, false, false, true, -1},
        {"spblockc_hsubmul_core", spblockc_hsubmul_core, false, true, true, -1},
        {"spch_addmul_core", spch_addmul_core, true, false, false, 1},
        {"spch_caddmul_core", spch_caddmul_core, true, false, true, 1},
        {"spch_submul_core", spch_submul_core, true, false, false, -1},
        {"spch_csubmul_core", spch_csubmul_core, true, false, true, -1},
    };
    for (const auto& c : cases) {
        SparseMatrix<complex8>& m = c.hermitian ? herm : full;
        const DenseTwin<complex8>& d = c.hermitian ? dh : df;
        // Each kernel changes y in place, so it must start from a fresh copy of y0.
        std::vector<complex8> y = y0;
        // The cores receive the order, the band count and the tables as arguments. That lets the
        // loop alternate between full and herm, although only herm, filled last, is the active
        // complex matrix.
        c.core(8, 2, m.values().data(), m.ioffTable().data(), m.ptrInUse().data(), x.data(), y.data());
        std::vector<complex8> expect = d.apply(x, c.transpose, c.conjugate);
        for (int i = 0; i < 8; ++i)
            expect[i] = y0[i] + c.sign * expect[i];
        EXPECT_LT(relDiff(y, expect), 1e-14) << c.name;
    }
    full.release();
    herm.release();

    // The same check for real entries, where conjugated variants would add nothing.
    SparseMatrix<double> r;
    DenseTwin<double> dr = fill(r, p, false, 45);
    const auto xr = randomVector<double>(8, 46);
    const auto yr0 = randomVector<double>(8, 47);
    const struct {
        const char* name;
        CoreR core;
        bool transpose;
        double sign;
    } real[] = {
        {"spr_matmul_add_core", spr_matmul_add_core, false, 1},
        {"spr_tmatmul_add_core", spr_tmatmul_add_core, true, 1},
        {"spr_matmul_sub_core", spr_matmul_sub_core, false, -1},
        {"spblockr_tsubmul_core", spblockr_tsubmul_core, true, -1},
    };
    for (const auto& c : real) {
        std::vector<double> y = yr0;
        c.core(8, 2, r.values().data(), r.ioffTable().data(), r.ptrInUse().data(), xr.data(), y.data());
        std::vector<double> expect = dr.apply(xr, c.transpose, false);
        for (int i = 0; i < 8; ++i)
            expect[i] = yr0[i] + c.sign * expect[i];
        EXPECT_LT(relDiff(y, expect), 1e-14) << c.name;
    }
    r.release();
}

// A matrix of one band takes, row by row, the diagonal term first, then the lower and then the upper one,
// as the products of several bands do: the sums are those of that order bit for bit, for every row of the
// band's edges too (offset 1 of a tridiagonal matrix, offset 2, and an offset above n / 2).
TEST(SparseProducts, OneBandProductsSumInRowOrder) {
    using CoreR =
        void (*)(const int&, const int&, const double*, const int*, const int*, const double*, double*);
    const struct {
        const char* name;
        CoreR core;
        bool transpose;
        int update; // 0 overwrite, 1 add, -1 subtract
    } kernels[] = {
        {"spr_matmul_core", spr_matmul_core, false, 0},
        {"spr_tmatmul_core", spr_tmatmul_core, true, 0},
        {"spr_matmul_add_core", spr_matmul_add_core, false, 1},
        {"spr_tmatmul_add_core", spr_tmatmul_add_core, true, 1},
        {"spr_matmul_sub_core", spr_matmul_sub_core, false, -1},
    };
    unsigned seed = 70;
    // The three patterns give different edges. For n = 6 and offset 4, zero-based rows 0 and 1
    // have only an upper term, rows 4 and 5 only a lower one, and rows 2 and 3 just the diagonal.
    for (const Pattern& p : {band(9, {1}), band(8, {2}), band(6, {4})}) {
        for (bool herm : {true, false}) {
            SparseMatrix<double> m;
            DenseTwin<double> d = fill(m, p, herm, ++seed);
            const int n = d.N, o = p.offsets[0][0][0];
            const auto x = randomVector<double>(n, ++seed);
            const auto y0 = randomVector<double>(n, ++seed);
            for (const auto& k : kernels) {
                // Swapping the indices here lets one reference loop serve both directions: for a
                // transposed kernel the lower term of row i is A(i - o, i), taken from the upper
                // band.
                const auto at = [&](int i, int j) { return k.transpose ? d(j, i) : d(i, j); };
                // The overwriting kernels start from y0 too, so a kernel that added to y instead
                // would be noticed.
                std::vector<double> y = y0;
                k.core(n, 1, m.values().data(), m.ioffTable().data(), m.ptrInUse().data(), x.data(),
                       y.data());
                for (int i = 0; i < n; ++i) {
                    // The range tests keep the indices inside the matrix and the vector. A term
                    // outside the band is set to 0 and is then skipped below, not added.
                    const double terms[3] = {at(i, i) * x[i], i >= o ? at(i, i - o) * x[i - o] : 0,
                                             i + o < n ? at(i, i + o) * x[i + o] : 0};
                    // Floating-point sums depend on their order: (1e16 - 1e16) + 1 is 1, but 1e16
                    // + (-1e16 + 1) is 0. The reference therefore adds one term at a time,
                    // starting from the incoming value when there is one.
                    double want = k.update == 0 ? terms[0] : y0[i] + k.update * terms[0];
                    if (i >= o) want = k.update < 0 ? want - terms[1] : want + terms[1];
                    if (i + o < n) want = k.update < 0 ? want - terms[2] : want + terms[2];
                    // Exact equality is intended; a tolerance would hide a changed order of
                    // summation.
                    EXPECT_EQ(y[i], want)
                        << k.name << " n=" << n << " o=" << o << " herm=" << herm << " row " << i;
                }
            }
            m.release();
        }
    }
}

// Each call passes a length that differs from the order of the matrix, 7 or 5 against 6 and 19
// against 18. The null tables also require the length to be checked before any table is read.
TEST(SparseProducts, WrongLengthStopsWithRoutineName) {
    SparseMatrix<double> band6, blk;
    SparseMatrix<complex8> cband;
    fill(band6, band(6, {1}), false, 1);
    fill(blk, blockPattern(), true, 2);
    fill(cband, band(6, {1}), true, 3);
    // The vectors are as long as the largest length passed for their type.
    std::vector<double> x(19), y(19);
    std::vector<complex8> cx(7), cy(7);
    const struct {
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {[&] { spr_matmul(band6.values().data(), nullptr, nullptr, 7, x.data(), y.data()); },
         "spr_matmul: Wrong input size."},
        {[&] { spr_tmatmul(band6.values().data(), nullptr, nullptr, 5, x.data(), y.data()); },
         "spr_tmatmul: Wrong input size."},
        {[&] { spblockr_matmul(blk.values().data(), nullptr, nullptr, 19, x.data(), y.data()); },
         "spblockr_matmul: Wrong input size."},
        {[&] { spch_matmul(cband.values().data(), nullptr, nullptr, 7, cx.data(), cy.data()); },
         "spch_matmul: Wrong input size."},
        {[&] { spblockc_cmatmul(nullptr, nullptr, nullptr, 7, cx.data(), cy.data()); },
         "spblockc_cmatmul: Wrong input size."},
        {[&] { spr_2diagmul(nullptr, nullptr, nullptr, 5, x.data(), x.data(), 0); },
         "spr_2diagmul: Wrong input size."},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(contains(stopText(c.call), c.message)) << c.message;
    band6.release();
    blk.release();
    cband.release();
}

// Scaling with dl = dr = d is diag(d) A diag(d) for both storages, band and block, real and complex.
TEST(SparseProducts, TwoSidedScalingIsDADForBothStorages) {
    for (const Pattern& p : {band(7, {1, 3}), blockPattern()}) {
        for (bool herm : {true, false}) {
            SparseMatrix<complex8> m;
            DenseTwin<complex8> d = fill(m, p, herm, 77);
            const int N = d.N;
            Array<double> s(1, N);
            // The factors 0.5, 1.5, 2.5 and so on are distinct and nonzero, so a factor taken from
            // the wrong row or column changes the result.
            for (int i = 0; i < N; ++i)
                s[i] = 0.5 + i;
            m.diagmul(s, false);
            // Entry (1, 2), counted from zero, is scaled by 1.5 * 2.5 = 3.75. The factors are real
            // and symmetric in i and j, so a hermitian matrix stays hermitian and can keep its
            // half storage.
            for (int i = 0; i < N; ++i)
                for (int j = 0; j < N; ++j)
                    d(i, j) *= s[i] * s[j];
            const auto x = randomVector<complex8>(N, 78);
            std::vector<complex8> y(N);
            m.linmul(N, x.data(), y.data(), false, false);
            EXPECT_LT(relDiff(y, d.apply(x, false, false)), 1e-14) << p.nblk << herm;
            s.undefine();
            m.release();
        }
    }
}

namespace {

// A 5 x 4 grid (z absent) with periodic x, neighbours +x and +y, coefficient 10 x + y at each point, and the
// point (3, 2) flagged out.
class SmallGrid : public DiscretizationInterface<double> {
  public:
    // The product is 0 as soon as either end of the coupling is flagged out, so the flag works in
    // both directions.
    double couplingWeight(int x, int y, int, int xq, int yq, int, int, int) override {
        return flag(x, y) * flag(xq, yq);
    }
    // The absent z direction still has the one index 1. The coefficient depends on the point only,
    // so both neighbour sweeps use the same value.
    void applyOperatorTerm(Array<double>& out, int, int, int) override {
        for (int y = 1; y <= 4; ++y)
            for (int x = 1; x <= 5; ++x)
                out(x, y, 1) = 10 * x + y;
    }
    int gridCount(int d) const override { return d == 1 ? 5 : d == 2 ? 4 : 1; }
    bool periodic(int d) const override { return d == 1; }
    // The shift is not wrapped here; it is the plain step, and periodic() tells separately that x
    // closes on itself.
    void neighbourShift(int neighbour, int& sx, int& sy, int& sz) const override {
        sx = neighbour == 1 ? 1 : 0;
        sy = neighbour == 2 ? 1 : 0;
        sz = 0;
    }

  private:
    static double flag(int x, int y) { return x == 3 && y == 2 ? 0 : 1; }
};

} // namespace

// Fills a matrix from a grid description, one sweep per neighbour, and reads entries back through
// products. Each expected value is the coefficient at the starting point times the coupling weight
// of the two points.
TEST(SparseStructure, NeighbourSweepWritesWeightedCoefficients) {
    SmallGrid grid;
    SparseMatrix<double> m;
    Array<int> ioff(0, 4);
    // On a grid with 5 points per line, +x is offset 1 and +y is offset 5. Offset 4 is for the
    // periodic step from x = 5 to x = 1, which lands below the diagonal.
    ioff(1) = 1;
    ioff(2) = 4;
    ioff(3) = 5;
    // Full storage is required: only the +x and +y couplings are written, so an entry such as (1,
    // 2) = 11 has no mirrored partner.
    m.setup(20, 3, ioff, false);
    ioff.undefine();
    m.activate();
    m = 0.0;
    m.setColVal(grid, 1, 1, 1);
    m.setColVal(grid, 2, 1, 1);
    // The dense matrix from products with unit vectors.
    auto entry = [&](int r, int c) {
        std::vector<double> x(20, 0.0), y(20);
        x[c - 1] = 1;
        m.linmul(20, x.data(), y.data(), false, false);
        return y[r - 1];
    };
    // Points are numbered from 1 with x running fastest: (5, 1) is 5, (1, 2) is 6 and (2, 4) is
    // 17. A +y step from 17 would need column 22, beyond the order of 20.
    auto row = [](int x, int y) { return x + (y - 1) * 5; };
    const struct {
        int px, py, qx, qy;
        double value;
    } cases[] = {
        {1, 1, 2, 1, 11}, // +x
        {5, 1, 1, 1, 51}, // +x wraps in the periodic direction
        {2, 2, 3, 2, 0},  // coupling to the flagged-out point
        {3, 2, 3, 3, 0},  // from the flagged-out point
        {4, 3, 4, 4, 43}, // +y
    };
    for (const auto& c : cases)
        EXPECT_EQ(entry(row(c.px, c.py), row(c.qx, c.qy)), c.value) << c.px << "," << c.py;
    // +y from the last row leaves the grid: nothing written there.
    EXPECT_EQ(entry(row(2, 4), row(2, 1)), 0.0);
    m.release();
}

// In-place transposes: a full-storage matrix transposed by the library gives the transposed product, and
// transposing twice restores the values (band and block, real and complex).
TEST(SparseProducts, InPlaceTransposes) {
    for (const Pattern& p : {band(7, {1, 4}), blockPattern()}) {
        SparseMatrix<complex8> m;
        DenseTwin<complex8> d = fill(m, p, false, 91);
        // Copied before the first transpose, since v points into the matrix's own storage and is
        // overwritten.
        const std::vector<complex8> before(m.values().data(), m.values().data() + m.storedCount());
        complex8* v = m.values().data();
        if (p.blocked) {
            spblockc_transpose(v, m.ioffTable().data(), m.ptrInUse().data());
        } else {
            // The band core gets the order and the band count passed in, unlike the block form
            // above. The pattern is symmetric, so the transposed values fit the same offset and
            // pointer tables.
            spc_transpose_core(p.n, int(p.offsets[0][0].size()), v, m.ioffTable().data(),
                               m.ptrInUse().data());
        }
        const auto x = randomVector<complex8>(d.N, 92);
        std::vector<complex8> y(d.N);
        m.linmul(d.N, x.data(), y.data(), false, false);
        // linmul() runs without transposing, so the transposition asked of the dense twin has to
        // come from the changed storage.
        EXPECT_LT(relDiff(y, d.apply(x, true, false)), 1e-14) << p.nblk;
        if (p.blocked) {
            spblockc_transpose(v, m.ioffTable().data(), m.ptrInUse().data());
        } else {
            spc_transpose_core(p.n, int(p.offsets[0][0].size()), v, m.ioffTable().data(),
                               m.ptrInUse().data());
        }
        // Transposing moves values without arithmetic, so the restored ones are compared exactly.
        for (std::size_t k = 0; k < before.size(); ++k)
            EXPECT_EQ(v[k], before[k]);
        m.release();
    }
}

// Gershgorin bounds of hermitian band and block matrices equal the bounds of the dense twin.
TEST(SparseProducts, GershgorinBoundsMatchDenseRows) {
    for (const Pattern& p : {band(7, {1, 4}), blockPattern()}) {
        SparseMatrix<complex8> c;
        DenseTwin<complex8> dc = fill(c, p, true, 93);
        SparseMatrix<double> r;
        DenseTwin<double> dr = fill(r, p, true, 94);
        // Every eigenvalue lies in a disc around some diagonal entry whose radius is the sum of
        // the moduli of the other entries in that row. Rows with centre 4, radius 1.5 and centre
        // 5, radius 3 give [2.5, 5.5] and [2, 8], hence the bounds 2 and 8.
        auto bounds = [](auto& d, double& lo, double& hi) {
            for (int i = 0; i < d.N; ++i) {
                double radius = 0;
                for (int j = 0; j < d.N; ++j)
                    if (j != i) radius += std::abs(d(i, j));
                const double centre = std::real(d(i, i));
                // Row 0 sets the bounds instead of comparing with them, because the caller passes
                // variables that are uninitialised the first time and hold the complex matrix's
                // bounds the second time.
                lo = i == 0 ? centre - radius : std::min(lo, centre - radius);
                hi = i == 0 ? centre + radius : std::max(hi, centre + radius);
            }
        };
        double lo, hi, elo, ehi;
        c.getEigLimits(lo, hi);
        bounds(dc, elo, ehi);
        EXPECT_NEAR(lo, elo, 1e-13);
        EXPECT_NEAR(hi, ehi, 1e-13);
        // Both matrices were filled before either was queried; this works because the active
        // matrix is kept separately for real and complex entries.
        r.getEigLimits(lo, hi);
        bounds(dr, elo, ehi);
        EXPECT_NEAR(lo, elo, 1e-13);
        EXPECT_NEAR(hi, ehi, 1e-13);
        c.release();
        r.release();
    }
}

// setDiag with the switch writes one block vector into every diagonal block; without it the vector covers
// the whole matrix; a wrong length stops.
TEST(SparseStructure, SetDiagOfBlockMatrices) {
    // Three blocks of order 4 with only the diagonal blocks present make a matrix of order 12.
    Pattern p{4, 3, true, {}, {}};
    p.offsets.assign(3, std::vector<std::vector<int>>(3));
    p.present.assign(3, std::vector<bool>(3, false));
    for (int I = 0; I < 3; ++I) {
        p.offsets[I][I] = {1};
        p.present[I][I] = true;
    }
    SparseMatrix<double> m;
    fill(m, p, true, 99);
    Array<double> four(1, 4), twelve(1, 12), out(1, 12);
    for (int i = 0; i < 4; ++i)
        four[i] = i + 1;
    for (int i = 0; i < 12; ++i)
        twelve[i] = 10 + i;
    // The values 1 to 4 repeat in each block, so zero-based index 5 must read 5 % 4 + 1 = 2.
    m.setDiag(four, true);
    m.getDiag(out);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(out[i], i % 4 + 1) << i;
    m.setDiag(twelve, false);
    m.getDiag(out);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(out[i], 10 + i) << i;
    EXPECT_TRUE(
        contains(stopText([&] { m.setDiag(four, false); }), "SparseMatrix:setDiag(): Wrong input size."));
    four.undefine();
    twelve.undefine();
    out.undefine();
    m.release();
}

// Row scalings and real transposes in place, checked by the product of the changed matrix against the dense
// twin: diag(d) A for the unchecked band cores and the checked band forms, A^T for real band and block
// storage.
TEST(SparseProducts, RowScalingsAndRealTransposes) {
    enum Op { Scale, ScaleChecked, Transpose };
    struct Case {
        const char* name;
        Op op;
        bool complex;
        bool blocked;
    };
    const Case cases[] = {
        {"spr_diaglmul_core", Scale, false, false},      {"spc_diaglmul_core", Scale, true, false},
        {"spr_diaglmul", ScaleChecked, false, false},    {"spc_diaglmul", ScaleChecked, true, false},
        {"spr_transpose_core", Transpose, false, false}, {"spblockr_transpose", Transpose, false, true},
    };
    // The second argument is used for its type alone: 0.0 selects the real routines and
    // complex8(0) the complex ones.
    auto run = [](const Case& c, auto zero) {
        using T = decltype(zero);
        const Pattern p = c.blocked ? blockPattern() : band(7, {1, 4});
        SparseMatrix<T> m;
        DenseTwin<T> d = fill(m, p, false, 95);
        T* v = m.values().data();
        const int* io = m.ioffTable().data();
        const int* pt = m.ptrInUse().data();
        // Taken from the first block, this count is passed only to the band cores.
        const int nb = int(p.offsets[0][0].size());
        std::vector<double> s(d.N);
        for (int i = 0; i < d.N; ++i)
            s[i] = 0.5 + 0.25 * i;
        // The choice must be made at compile time, since v is a double pointer in one
        // instantiation and a complex8 pointer in the other, and the discarded calls would not
        // compile.
        if constexpr (std::is_same_v<T, double>) {
            if (c.op == Transpose && c.blocked) spblockr_transpose(v, io, pt);
            if (c.op == Transpose && !c.blocked) spr_transpose_core(p.n, nb, v, io, pt);
            if (c.op == Scale) spr_diaglmul_core(p.n, nb, v, io, pt, s.data());
            // The checked form takes the vector length in place of the order and band count that
            // the core gets first.
            if (c.op == ScaleChecked) spr_diaglmul(v, io, pt, p.n, s.data());
        } else {
            if (c.op == Scale) spc_diaglmul_core(p.n, nb, v, io, pt, s.data());
            if (c.op == ScaleChecked) spc_diaglmul(v, io, pt, p.n, s.data());
        }
        const auto x = randomVector<T>(d.N, 96);
        std::vector<T> y(d.N);
        m.linmul(d.N, x.data(), y.data(), false, false);
        std::vector<T> expected = d.apply(x, c.op == Transpose, false);
        // Scaling rows can be applied after the product, because row i of diag(s) A times x is
        // s[i] times row i of A x.
        if (c.op != Transpose)
            for (int i = 0; i < d.N; ++i)
                expected[i] *= s[i];
        EXPECT_LT(relDiff(y, expected), 1e-14) << c.name;
        m.release();
    };
    for (const Case& c : cases) {
        if (c.complex) {
            run(c, complex8(0));
        } else {
            run(c, 0.0);
        }
    }
}
