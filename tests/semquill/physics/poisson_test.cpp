// The box discretization: construction checks, stencils and neighbour lists, Dirichlet records and
// right-hand sides, and the Poisson operator against closed-form solutions.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "../numerics/stop_capture.hpp"
#include "physics/poisson.hpp"

using namespace semquill;

namespace {

// Calls undefine() on the arrays in the order given. They are taken by reference, so the caller's
// own arrays are released and not copies of them.
template <class... A> void release(A&... arrays) {
    (arrays.undefine(), ...);
}

// Coordinate table [0..n+1] x [1..dim] whose direction d holds the given coordinates.
void fillGrid(Array<double>& sim, const std::vector<std::vector<double>>& lines) {
    // The table is as long as the longest direction, because all directions share its first index.
    // For lines of 6 and 5 points it runs over 0..7, and the entry (6, 2) past the end of the
    // shorter line stays 0, like rows 0 and 7.
    std::size_t maxSize = 0;
    for (const auto& l : lines)
        maxSize = std::max(maxSize, l.size());
    sim.allocate(0, int(maxSize) + 1, 1, int(lines.size()));
    std::fill(sim.data(), sim.data() + sim.size(), 0.0);
    for (std::size_t d = 0; d < lines.size(); ++d)
        for (std::size_t i = 0; i < lines[d].size(); ++i)
            sim(int(i) + 1, int(d) + 1) = lines[d][i];
}

// n evenly spaced points with both ends included, so uniform(5, 0, 4) gives 0, 1, 2, 3, 4. n must
// be at least 2, since the spacing divides by n - 1.
std::vector<double> uniform(int n, double a, double b) {
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = a + (b - a) * i / (n - 1);
    return x;
}

// A Poisson operator with eps given per inner cell by a function of the cell indices.
struct Device {
    // Points per direction. Directions beyond the dimension hold 1, whatever the caller passes in
    // its lines.
    int n[3];
    int bc[3];
    Array<double> sim, mat, values;
    Array<int> dirichlet;
    std::unique_ptr<Poisson> poisson;
    // The operator was built on these arrays, so it is destroyed before they are released.
    // noexcept(false) lets an exception from either step reach the test; a destructor is noexcept
    // by default, and the exception would end the whole test program.
    ~Device() noexcept(false) {
        poisson.reset();
        release(sim, mat, values, dirichlet);
    }

    // Runs the full setup: grid table, operator, material per cell, Dirichlet marks, boundary
    // values and finally initialize(). With initialize = false the last step is left to the
    // caller, who can first change mat, dirichlet or values and then call it with the same four
    // arrays.
    template <class Eps>
    Device(int dim, const std::vector<std::vector<double>>& lines, const int boundary[3], bool iso, Eps eps,
           bool initialize = true) {
        for (int d = 0; d < 3; ++d) {
            n[d] = d < dim ? int(lines[d].size()) : 1;
            bc[d] = boundary[d];
        }
        fillGrid(sim, lines);
        poisson = std::make_unique<Poisson>(dim, n, bc, iso);
        poisson->setCoefficients();
        poisson->allocMatGrid(mat);
        // n points enclose n - 1 cells, but a direction the device does not have holds one point
        // and still needs one pass. For 6 x 5 points in 2D the loops cover x = 1..5, y = 1..4 and
        // z = 1.
        for (int z = 1; z <= std::max(n[2] - 1, 1); ++z)
            for (int y = 1; y <= std::max(n[1] - 1, 1); ++y)
                for (int x = 1; x <= n[0] - 1; ++x) {
                    // Cleared for each cell, so an eps function need set just the entries it wants
                    // non-zero.
                    double e[3][3] = {};
                    eps(e, x, y, z);
                    poisson->setMaterialTensor(mat, e, x, y, z);
                }
        Poisson::setDirichletGrid(dirichlet, bc, n);
        values.allocate(1, n[0], 1, n[1], 1, n[2]);
        // Zero boundary values unless a test overwrites them before initialize().
        std::fill(values.data(), values.data() + values.size(), 0.0);
        if (initialize) poisson->initialize(sim, mat, dirichlet, values);
    }
    // Box volume of a point: the octants of its surrounding cells.
    double box(int x, int y, int z) const {
        // Each bit of m picks the lower or upper cell along one direction: in 2D, m = 1 adds cell
        // (x, y - 1) and m = 3 adds cell (x, y). A direction beyond dim has no bit, and its index
        // passes through unchanged.
        double v = 0;
        const int dim = poisson->nDim;
        for (int m = 0; m < (1 << dim); ++m) {
            const int c[3] = {x - ((m & 1) ? 0 : 1), dim >= 2 ? y - ((m & 2) ? 0 : 1) : y,
                              dim == 3 ? z - ((m & 4) ? 0 : 1) : z};
            v += poisson->gridVol(c[0], c[1], c[2]);
        }
        return v;
    }
};

// Sets just the diagonal and relies on the caller having cleared the other entries.
void unit(double e[3][3], int, int, int) {
    e[0][0] = e[1][1] = e[2][2] = 1;
}

// Boundary kind per direction: 2 leaves the end points as ordinary unknowns, 1 fixes their values,
// and 3, used further down, closes the direction to a ring.
const int NEUMANN[3] = {2, 2, 2};
const int DIRICHLET[3] = {1, 1, 1};

// A case may break more than one rule, and the expected message then fixes which check comes
// first: {5, 0, 1} in 1D violates both the minimum of one point and the rule of exactly one point
// in an unused direction, and the former has to be reported.
TEST(DiscretizationConstruction, SizeChecksInOrder) {
    struct Case {
        int dim, n[3], blocks;
        const char* message;
    };
    const Case cases[] = {
        {0, {5, 1, 1}, 1, "illegal device dimensionality nDim!"},
        {1, {5, 0, 1}, 1, "in each direction there must be at least one grid point!"},
        {1, {1, 1, 1}, 1, "number of grid points in discretized direction must be at least 2!"},
        {1, {5, 2, 1}, 1, "number of grid points in unstructured direction must be 1!"},
        {2, {5, 5, 3}, 1, "number of grid points in unstructured direction must be 1!"},
        {1, {5, 1, 1}, 0, "number of blocks nBlock must be positive!"},
    };
    for (const Case& c : cases) {
        const std::string text = stopText([&] { Discretization<double> d(c.dim, c.n, NEUMANN, c.blocks); });
        EXPECT_TRUE(contains(text, std::string("Discretization(): ") + c.message)) << c.message << text;
    }
    // Three different kinds in one device: kind 3 alone may set the periodic flag, so x gives 1
    // while y (kind 2) and z (kind 1) give 0.
    const int periodicX[3] = {3, 2, 1};
    const int n[3] = {5, 1, 1};
    Discretization<complex8> d(1, n, periodicX, 1);
    EXPECT_EQ(d.periodic[0], 1);
    EXPECT_EQ(d.periodic[1], 0);
    EXPECT_EQ(d.periodic[2], 0);
}

// Three points pass the constructor's minimum of 2, so the stop comes later, when the matrix is
// given its size and asks for 4 lines. This is why the other 1D devices in these tests have at
// least 5 points.
TEST(DiscretizationConstruction, ThreePointGridBuildsButHasNoMatrix) {
    const std::string text = stopText([] { Device dev(1, {{0, 1, 2}}, NEUMANN, true, unit); });
    EXPECT_TRUE(contains(text, "SpMatrix::setDimensions(): Need at least 4 lines for a valid dimension!"))
        << text;
}

// The term lists of the isotropic 2D Poisson stencil: only the second-order terms d/dx eps d/dx (2) and
// d/dy eps d/dy (5) are present, each with the one parameter eps; the centre takes both, a neighbour along x
// or y only the term of its direction.
TEST(DiscretizationLists, TermsOfTheIsotropicStencil) {
    Device iso(2, {uniform(6, 0, 1), uniform(5, 0, 1)}, NEUMANN, true, unit);
    iso.poisson->calcLists(1, 1);
    // The centre is not counted: 4 neighbours mean five stencil points, numbered -2 to 2 with the
    // centre at 0.
    ASSERT_EQ(iso.poisson->nNeighbours, 4);
    for (int t = 1; t <= 9; ++t)
        EXPECT_EQ(iso.poisson->termParamCount(t), t == 2 || t == 5 ? 1 : 0) << t;
    // Neighbours j = -2..2: (0, -1), (-1, 0), centre, (1, 0), (0, 1).
    const int terms[5] = {1, 1, 2, 1, 1};
    for (int j = -2; j <= 2; ++j)
        EXPECT_EQ(iso.poisson->neighbourTermCount(j), terms[j + 2]) << j;
}

TEST(DiscretizationLists, TwoDimensionalStencils) {
    // Isotropic: 5 points numbered z, y, x with x fastest.
    Device iso(2, {uniform(6, 0, 1), uniform(5, 0, 1)}, NEUMANN, true, unit);
    iso.poisson->calcLists(1, 1);
    ASSERT_EQ(iso.poisson->nNeighbours, 4);
    // Opposite neighbours sit at opposite numbers: j = 1 is (1, 0) and j = -1 is (-1, 0).
    const int expected[5][2] = {{0, -1}, {-1, 0}, {0, 0}, {1, 0}, {0, 1}};
    for (int j = -2; j <= 2; ++j) {
        EXPECT_EQ(iso.poisson->neighbourOffset(1, j), expected[j + 2][0]) << j;
        EXPECT_EQ(iso.poisson->neighbourOffset(2, j), expected[j + 2][1]) << j;
    }
    // In 2D the centre gathers contributions from the four cells around it, while a neighbour
    // along x shares with it just the two cells on either side of their connecting edge.
    EXPECT_EQ(iso.poisson->neighbourOctantCount(0), 4);
    EXPECT_EQ(iso.poisson->neighbourOctantCount(1), 2);
    // Four neighbours but two stored diagonals: a neighbour and its mirror image share one offset.
    EXPECT_EQ(iso.poisson->matrix.ndiagTable()(1, 1), 2);

    // Tensor with eps_xy zero in every inner cell (non-zero only in a border cell): still 5 points.
    const int n[3] = {6, 5, 1};
    // The inner lambda captures xy by value because it outlives the call that creates it.
    auto tensor = [](double xy) {
        return [xy](double e[3][3], int, int, int) {
            e[0][0] = 2;
            e[1][1] = 3;
            e[0][1] = xy;
        };
    };
    // Built without initialize(), so that the entry in border cell x = 0 is in place before the
    // stencil is chosen. The constructor fills cells x = 1..5, so this value must not bring in the
    // diagonal neighbours.
    Device zeroXY(2, {uniform(6, 0, 1), uniform(5, 0, 1)}, NEUMANN, false, tensor(0.0), false);
    zeroXY.mat(3, 0, 2, 1) = 1;
    zeroXY.poisson->initialize(zeroXY.sim, zeroXY.mat, zeroXY.dirichlet, zeroXY.values);
    zeroXY.poisson->calcLists(1, 1);
    EXPECT_EQ(zeroXY.poisson->nNeighbours, 4);
    // The same tensor with a non-zero eps_xy in the inner cells couples the diagonal neighbours
    // too, which raises the count from 4 to 8.
    Device mixed(2, {uniform(6, 0, 1), uniform(5, 0, 1)}, NEUMANN, false, tensor(0.5));
    mixed.poisson->calcLists(1, 1);
    EXPECT_EQ(mixed.poisson->nNeighbours, 8);
    // Offsets {1, nx-1, nx, nx+1} of the nine-point band.
    std::vector<int> offsets;
    for (int k = 1; k <= mixed.poisson->matrix.ndiagTable()(1, 1); ++k)
        offsets.push_back(mixed.poisson->matrix.ioffTable()(k));
    // Sorted because the storage order of the diagonals is not what is tested. With 6 points along
    // x the offsets are 1, 5, 6 and 7.
    std::sort(offsets.begin(), offsets.end());
    EXPECT_EQ(offsets, (std::vector<int>{1, n[0] - 1, n[0], n[0] + 1}));
}

TEST(DiscretizationLists, OneDimensionalWorkedCase) {
    // Non-uniform spacings and eps per cell: centre eps(x-1)/h(x-1) + eps(x)/h(x), neighbour -eps(x)/h(x).
    const std::vector<double> x = {0, 0.5, 1.5, 1.75, 3, 3.5};
    // Cell c has eps = 1 + c, so the five cells hold 2 to 6. At point 2, with spacings 0.5 and 1,
    // the centre is 2 / 0.5 + 3 / 1 = 7 and the right neighbour is -3.
    auto eps = [](double e[3][3], int c, int, int) { e[0][0] = 1.0 + c; };
    Device dev(1, {x}, NEUMANN, false, eps);
    Poisson& p = *dev.poisson;
    // One parameter although the device is declared anisotropic, since a 1D operator uses no
    // tensor entry but the first.
    EXPECT_EQ(p.nMatParam, 1);
    p.calcLists(1, 1);
    Array<double> centre(1, 6, 1, 1, 1, 1), right(1, 6, 1, 1, 1, 1);
    p.applyOperatorTerm(centre, 0, 1, 1);
    p.applyOperatorTerm(right, 1, 1, 1);
    for (int i = 1; i <= 6; ++i) {
        // Cell i - 1 lies left of point i and cell i right of it. The end points lack one of the
        // two, so the missing side adds 0: point 1 has the centre 2 / 0.5 = 4, and point 6 has 6 /
        // 0.5 = 12 and no right neighbour.
        const double left = i > 1 ? (1.0 + (i - 1)) / (x[i - 1] - x[i - 2]) : 0;
        const double up = i < 6 ? (1.0 + i) / (x[i] - x[i - 1]) : 0;
        EXPECT_NEAR(centre(i, 1, 1), left + up, 1e-12) << i;
        EXPECT_NEAR(right(i, 1, 1), -up, 1e-12) << i;
    }
    release(centre, right);
}

TEST(DiscretizationMatrix, PeriodicOffsetsAndDirichletRows) {
    const int periodicX[3] = {3, 2, 2};
    Device ring(1, {uniform(5, 0, 4)}, periodicX, true, unit);
    const auto& m = ring.poisson->matrix;
    std::vector<int> offsets;
    for (int k = 1; k <= m.ndiagTable()(1, 1); ++k)
        offsets.push_back(m.ioffTable()(k));
    std::sort(offsets.begin(), offsets.end());
    // Offset 1 joins adjacent points, and offset 4 = n - 1 is the coupling that closes the ring
    // between the first and the last point.
    EXPECT_EQ(offsets, (std::vector<int>{1, 4}));
    // A ring of five unit cells: every row is (-1, 2, -1), so the row sums vanish.
    Array<double> ones(0, 4), y(0, 4);
    std::fill(ones.data(), ones.data() + 5, 1.0);
    ring.poisson->matrix.activate();
    ring.poisson->matrix.matmul(ones, y, false, false);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(y[i], 0, 1e-14) << i;
    release(ones, y);

    // Dirichlet ends: identity rows and columns there.
    Device fixed(1, {uniform(5, 0, 4)}, DIRICHLET, true, unit);
    Array<double> e(0, 4), col(0, 4);
    fixed.poisson->matrix.activate();
    // Multiplying by the k-th unit vector reads out column k. Columns 0 and 4 must be unit
    // columns, and the inner columns must have nothing in rows 0 and 4, so the fixed points are
    // decoupled in both directions.
    for (int k = 0; k < 5; ++k) {
        std::fill(e.data(), e.data() + 5, 0.0);
        e[k] = 1;
        fixed.poisson->matrix.matmul(e, col, false, false);
        if (k == 0 || k == 4) {
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(col[i], i == k ? 1.0 : 0.0) << k << " " << i;
        } else {
            EXPECT_EQ(col[0], 0.0);
            EXPECT_EQ(col[4], 0.0);
        }
    }
    release(e, col);
}

TEST(DiscretizationDirichlet, RecordsAndRightHandSide) {
    // initialize() is postponed because it turns the boundary values into the right-hand side, so
    // they have to be set first.
    Device dev(1, {uniform(5, 0, 4)}, DIRICHLET, true, unit, false);
    dev.values(1, 1, 1) = 2;
    dev.values(2, 1, 1) = 7; // values at ordinary points do not matter
    dev.values(5, 1, 1) = 3;
    dev.poisson->initialize(dev.sim, dev.mat, dev.dirichlet, dev.values);
    const Poisson& p = *dev.poisson;
    // 0 marks a Dirichlet point and 1 an ordinary one.
    const int grid[5] = {0, 1, 1, 1, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(p.dirichletGrid[i], grid[i]);
    ASSERT_EQ(p.dirichletCount(), 2);
    // Each record is one coupling cut from the matrix: the ordinary point's row, the Dirichlet
    // point's column and the coefficient, with indices from 0. Here points 1 and 3 lose their
    // neighbours 0 and 4, with -eps / h = -1.
    EXPECT_EQ(p.dirichletRows, (std::vector<int>{1, 3}));
    EXPECT_EQ(p.dirichletCols, (std::vector<int>{0, 4}));
    EXPECT_EQ(p.dirichletCoefs, (std::vector<double>{-1, -1}));
    // A cut coupling moves to the right-hand side with its sign reversed: row 1 gets -(-1) * 2 = 2
    // and row 3 gets -(-1) * 3 = 3. The Dirichlet rows themselves stay 0.
    const double rhs[5] = {0, 2, 0, 3, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(p.dirichletRhs[i], rhs[i]) << i;

    // Four entries for a device of five points.
    Array<double> small(1, 4, 1, 1, 1, 1);
    EXPECT_TRUE(contains(stopText([&] { dev.poisson->setDirichletRhs(small, dev.values); }),
                         "Discretization<TYPE>::setDirichletRhs(): Illegal size of input array"));
    release(small);
}

// An operator without derivatives couples no point to another: a device with Dirichlet and ordinary points
// has no records and a zero Dirichlet right-hand side once the couplings were looked for, and stops only
// when they were never looked for.
TEST(DiscretizationDirichlet, NoCouplingIsNotAnError) {
    const int n[3] = {5, 1, 1};
    Array<double> sim, mat, values(1, 5, 1, 1, 1, 1), rhs(1, 5, 1, 1, 1, 1);
    fillGrid(sim, {uniform(5, 0, 4)});
    // Held by pointer so that the operator can be destroyed before the arrays it was given are
    // released at the end of the test.
    auto owned = std::make_unique<Discretization<double>>(1, n, DIRICHLET, 1);
    Discretization<double>& d = *owned;
    d.nMatParam = 1;
    d.operators_.allocate(1, 1, 1, 16);
    std::fill(d.operators_.data(), d.operators_.data() + 16, 0.0);
    // Entry (1, 1) is the single non-zero one, which makes this the operator without derivatives.
    d.operators_(1, 1) = 1;
    d.allocMatGrid(mat);
    for (int c = 1; c <= 4; ++c)
        mat(1, c, 1, 1) = 1;
    std::fill(values.data(), values.data() + 5, 4.0);
    // The setup steps are called one by one in order to pause before setDirichletRhsArrays(), the
    // step that looks for the couplings. Until it has run, a request for the right-hand side must
    // stop.
    d.setGrids(sim, mat);
    d.setupSparse();
    d.discretize();
    EXPECT_TRUE(contains(stopText([&] { d.setDirichletRhs(rhs, values); }),
                         "Dirichlet neighbor point matrix elements are not set"));
    d.setDirichletRhsArrays();
    EXPECT_EQ(d.dirichletCount(), 0);
    // Filled with 9 so that the zeros checked below prove that the call writes the array even when
    // there are no records.
    std::fill(rhs.data(), rhs.data() + 5, 9.0);
    EXPECT_EQ(stopText([&] { d.setDirichletRhs(rhs, values); }), "");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(rhs[i], 0.0);
    owned.reset();
    release(sim, mat, values, rhs);
}

// An operator refilled in place must equal one built afresh from the same material and Dirichlet points,
// bit for bit: the matrix values, the Dirichlet records and the Dirichlet right-hand side. Each case first
// refills with another material, then with one more Dirichlet point, then with a material that leaves a
// parameter unused (a smaller structure where the tensor is anisotropic).
TEST(DiscretizationReuse, RefilledOperatorEqualsAFreshOne) {
    using Eps = std::function<void(double[3][3], int, int, int)>;
    // This function and the next give non-zero off-diagonal entries in every cell, so in the
    // anisotropic cases the mixed terms are present before the last stage takes them away.
    const Eps first = [](double e[3][3], int x, int y, int z) {
        e[0][0] = 1 + 0.3 * x + 0.01 * y;
        e[1][1] = 2 - 0.1 * y + 0.02 * z;
        e[2][2] = 1.5 + 0.05 * x * z;
        e[0][1] = 0.2 + 0.01 * x;
        e[0][2] = 0.1;
        e[1][2] = -0.05 * y;
    };
    const Eps second = [](double e[3][3], int x, int y, int z) {
        e[0][0] = 3 - 0.2 * x;
        e[1][1] = 0.7 + 0.1 * x * y;
        e[2][2] = 2 + 0.01 * z;
        e[0][1] = -0.1 * y;
        e[0][2] = 0.03 * x;
        e[1][2] = 0.02;
    };
    const Eps diagonal = [](double e[3][3], int x, int, int) { e[0][0] = e[1][1] = e[2][2] = 1 + 0.25 * x; };
    struct Case {
        const char* name;
        int dim;
        int bc[3];
        bool isotropic;
    };
    const Case cases[] = {
        {"1D Dirichlet ends", 1, {1, 2, 2}, true},
        {"1D free ends", 1, {2, 2, 2}, true},
        {"1D kind 4 ends", 1, {4, 2, 2}, true},
        {"2D anisotropic, Dirichlet in x, periodic in y", 2, {1, 3, 2}, false},
        {"2D anisotropic, kind 4 in x, Dirichlet in y", 2, {4, 1, 2}, false},
        {"3D isotropic, Dirichlet everywhere", 3, {1, 1, 1}, true},
        {"3D anisotropic, Dirichlet in z", 3, {2, 2, 1}, false},
    };
    // Point counts and spacings differ between directions, so mixing up two of them would change
    // the operator. The shortest line still has 4 points.
    const std::vector<std::vector<double>> lines = {
        {0, 0.5, 1.5, 2, 3.5}, {0, 1, 1.7, 2.5, 3}, {0, 0.4, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::vector<double>> used(lines.begin(), lines.begin() + c.dim);
        // Clears the whole table, border cells included, and then refills the inner cells as the
        // constructor does. The array is reused, and nothing of the previous material can remain
        // in it.
        auto fill = [&](Device& d, const Eps& eps) {
            std::fill(d.mat.data(), d.mat.data() + d.mat.size(), 0.0);
            for (int z = 1; z <= std::max(d.n[2] - 1, 1); ++z)
                for (int y = 1; y <= std::max(d.n[1] - 1, 1); ++y)
                    for (int x = 1; x <= d.n[0] - 1; ++x) {
                        double e[3][3] = {};
                        eps(e, x, y, z);
                        d.poisson->setMaterialTensor(d.mat, e, x, y, z);
                    }
        };
        // The values run through 1 to 7 times the scale, so neighbouring points differ and a
        // record that reads the wrong point shows up in the right-hand side.
        auto setValues = [](Device& d, double scale) {
            for (int k = 0; k < d.values.size(); ++k)
                d.values[k] = scale * (1 + k % 7);
        };
        // Compares bit patterns, because == would accept 0.0 for -0.0. A failed ASSERT leaves just
        // this lambda: it guards the loops that index both arrays with one size, and the stages
        // that follow still run.
        auto same = [](const Device& a, const Device& b, const char* stage) {
            SCOPED_TRACE(stage);
            Poisson& p = *a.poisson;
            Poisson& q = *b.poisson;
            EXPECT_EQ(p.matrix.ndiagTable()(1, 1), q.matrix.ndiagTable()(1, 1));
            const Array<double>& v = p.matrix.values();
            const Array<double>& w = q.matrix.values();
            ASSERT_EQ(v.size(), w.size());
            for (int k = 0; k < v.size(); ++k)
                EXPECT_EQ(std::bit_cast<std::uint64_t>(v[k]), std::bit_cast<std::uint64_t>(w[k])) << k;
            EXPECT_EQ(p.dirichletRows, q.dirichletRows);
            EXPECT_EQ(p.dirichletCols, q.dirichletCols);
            ASSERT_EQ(p.dirichletCoefs.size(), q.dirichletCoefs.size());
            for (std::size_t k = 0; k < p.dirichletCoefs.size(); ++k)
                EXPECT_EQ(std::bit_cast<std::uint64_t>(p.dirichletCoefs[k]),
                          std::bit_cast<std::uint64_t>(q.dirichletCoefs[k]))
                    << k;
            for (int k = 0; k < p.dirichletRhs.size(); ++k)
                EXPECT_EQ(std::bit_cast<std::uint64_t>(p.dirichletRhs[k]),
                          std::bit_cast<std::uint64_t>(q.dirichletRhs[k]))
                    << k;
        };
        // The reference operator. The device is built uninitialized, then given its final
        // material, marks and values, so its single initialize() sees no earlier state.
        auto fresh = [&](const Eps& eps, bool extraPoint, double scale) {
            auto d = std::make_unique<Device>(c.dim, used, c.bc, c.isotropic, unit, false);
            fill(*d, eps);
            // A zero turns an inner point into a Dirichlet point: (3, 1, 1) in 1D, (3, 2, 1) in 2D
            // and (3, 2, 2) in 3D.
            if (extraPoint) d->dirichlet(3, c.dim >= 2 ? 2 : 1, c.dim == 3 ? 2 : 1) = 0;
            setValues(*d, scale);
            d->poisson->initialize(d->sim, d->mat, d->dirichlet, d->values);
            return d;
        };
        // One device lives through all stages and is initialized four times in total, and after
        // each refill it is compared with a fresh one.
        auto kept = fresh(first, false, 1);
        fill(*kept, second);
        setValues(*kept, 2);
        kept->poisson->initialize(kept->sim, kept->mat, kept->dirichlet, kept->values);
        same(*kept, *fresh(second, false, 2), "other material");
        kept->dirichlet(3, c.dim >= 2 ? 2 : 1, c.dim == 3 ? 2 : 1) = 0;
        setValues(*kept, 3);
        kept->poisson->initialize(kept->sim, kept->mat, kept->dirichlet, kept->values);
        same(*kept, *fresh(second, true, 3), "one more Dirichlet point");
        // The extra Dirichlet point and the values of scale 3 carry over from the stage before, so
        // the fresh operator is built with both.
        fill(*kept, diagonal);
        kept->poisson->initialize(kept->sim, kept->mat, kept->dirichlet, kept->values);
        same(*kept, *fresh(diagonal, true, 3), "parameters left unused");
    }
}

// The scheme is exact here because the difference quotient of a quadratic equals its derivative at
// the cell's midpoint, and the box of a point reaches from midpoint to midpoint.
TEST(PoissonSolve, QuadraticIsExactOnNonUniformGrid) {
    // -u'' = 1, u(0) = u(1) = 0: u = x (1 - x) / 2, reproduced exactly by the three-point box scheme.
    std::vector<double> x(101);
    for (int i = 0; i < 101; ++i) {
        const double s = double(i) / 100;
        // Maps 0 to 0 and 1 to 1 and rises in between. The spacing grows from about 0.0003 at the
        // ends to about 0.015 in the middle.
        x[i] = s * s * (3 - 2 * s); // clustered at both ends
    }
    Device dev(1, {x}, DIRICHLET, true, unit);
    Array<double> rhs(1, 101, 1, 1, 1, 1), u(1, 101, 1, 1, 1, 1);
    // The source 1 is integrated over the box. Dirichlet points have identity rows, so their
    // right-hand side is the solution itself, here 0.
    for (int i = 1; i <= 101; ++i)
        rhs(i, 1, 1) =
            dev.poisson->dirichletGrid(i, 1, 1) ? dev.box(i, 1, 1) + dev.poisson->dirichletRhs(i, 1, 1) : 0.0;
    std::fill(u.data(), u.data() + u.size(), 0.0);
    EXPECT_EQ(dev.poisson->solveOperator(u, rhs, 0, 1e-14, 1e-30, 500, 0, false, false, 0), 0);
    double worst = 0;
    for (int i = 1; i <= 101; ++i)
        worst = std::max(worst, std::abs(u(i, 1, 1) - x[i - 1] * (1 - x[i - 1]) / 2));
    EXPECT_LT(worst, 1e-12);
    // The iterative path gives the same solution.
    Array<double> v(1, 101, 1, 1, 1, 1);
    // Starts from zero again and not from u, so the iteration has to find the solution by itself.
    std::fill(v.data(), v.data() + v.size(), 0.0);
    // The ninth argument is the switch between the two paths. The comparison below is looser than
    // the one above, as it also carries the iteration's remaining error.
    EXPECT_EQ(dev.poisson->solveOperator(v, rhs, 0, 1e-13, 1e-30, 500, 0, false, true, 0), 0);
    for (int i = 1; i <= 101; ++i)
        EXPECT_NEAR(v(i, 1, 1), u(i, 1, 1), 1e-10);
    release(rhs, u, v);
}

// Solves -div grad u = f on the unit square for the known solution sin(pi x) sin(pi y) and returns
// the largest error at a grid point. The solver's status goes out through the pointer, so a caller
// can tell an unconverged result.
double sineError(int n, int maxIter, int* status) {
    const double pi = std::numbers::pi;
    Device dev(2, {uniform(n, 0, 1), uniform(n, 0, 1)}, DIRICHLET, true, unit);
    Array<double> rhs(1, n, 1, n, 1, 1), u(1, n, 1, n, 1, 1);
    const double h = 1.0 / (n - 1);
    for (int y = 1; y <= n; ++y)
        for (int x = 1; x <= n; ++x) {
            // Applying the operator to the sine product multiplies it by 2 pi^2. At the centre of
            // a 33 x 33 grid f is about 19.74 and the box is 1/1024, which gives a right-hand side
            // of about 0.0193.
            const double f = 2 * pi * pi * std::sin(pi * (x - 1) * h) * std::sin(pi * (y - 1) * h);
            rhs(x, y, 1) = dev.poisson->dirichletGrid(x, y, 1) ? f * dev.box(x, y, 1) : 0.0;
        }
    std::fill(u.data(), u.data() + u.size(), 0.0);
    *status = dev.poisson->solveOperator(u, rhs, 0, 1e-12, 1e-30, maxIter, 0, false, false, 0);
    double worst = 0;
    for (int y = 1; y <= n; ++y)
        for (int x = 1; x <= n; ++x)
            worst = std::max(worst,
                             std::abs(u(x, y, 1) - std::sin(pi * (x - 1) * h) * std::sin(pi * (y - 1) * h)));
    release(rhs, u);
    return worst;
}

// Going from 33 to 65 points halves the spacing from 1/32 to 1/64, so a second-order error must
// shrink by about 4. Both statuses are checked, since an unfinished iteration would distort the
// ratio.
TEST(PoissonSolve, SecondOrderConvergenceIn2D) {
    int status = -1;
    const double coarse = sineError(33, 1000, &status);
    EXPECT_EQ(status, 0);
    const double fine = sineError(65, 1000, &status);
    EXPECT_EQ(status, 0);
    EXPECT_GT(coarse / fine, 3.8);
    EXPECT_LT(coarse / fine, 4.2);
}

// Two iterations are too few for this grid. The solver must come back without stopping the program
// and report 5; the initial -1 makes a status that was not written fail the test.
TEST(PoissonSolve, IterationLimitIsReturnedNotDropped) {
    int status = -1;
    EXPECT_EQ(stopText([&] { sineError(33, 2, &status); }), "");
    EXPECT_EQ(status, 5);
}

TEST(PoissonSolve, RightHandSideShapeIsChecked) {
    Device dev(1, {uniform(6, 0, 1)}, DIRICHLET, true, unit);
    // shifted has the right number of entries but its indices start at 0, so a check of the size
    // alone would let it through. wrongSize is one entry short. Each call below pairs one bad
    // array with a good one, so the message can be traced to it.
    Array<double> shifted(0, 5, 0, 0, 0, 0), u(1, 6, 1, 1, 1, 1), wrongSize(1, 5, 1, 1, 1, 1),
        rhs(1, 6, 1, 1, 1, 1);
    EXPECT_TRUE(contains(
        stopText([&] { dev.poisson->solveOperator(u, shifted, 0, 1e-10, 0, 10, 0, false, false, 0); }),
        "Poisson::solveOperator(): rhs array has incorrect dimensions"));
    EXPECT_TRUE(contains(
        stopText([&] { dev.poisson->solveOperator(wrongSize, rhs, 0, 1e-10, 0, 10, 0, false, false, 0); }),
        "Poisson::solveOperator(): result array has incorrect size"));
    release(shifted, u, wrongSize, rhs);
}

} // namespace
