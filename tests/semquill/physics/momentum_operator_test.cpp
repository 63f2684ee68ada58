// The complex discretization: box factors, dropped coefficients, hermitian storage of complex terms, and
// the print helpers of operator terms. The momentum operators: their velocity tables against the numerical
// gradient of the k.p Hamiltonian, polarisation rules, switches, the assembled operator at a wave vector,
// rotation, material cells and the printers.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>

#include "driver/output.hpp"
#include "operator_fixture.hpp"
#include "physics/kp_tables.hpp"
#include "physics/momentum_operator.hpp"
#include "physics/multi_band_solver.hpp"
#include "semquill_stop.hpp"

using namespace semquill;

namespace {

// A one-parameter operator whose coefficients the test sets directly.
class TestOperator : public MomentumOperator {
  public:
    using MomentumOperator::MomentumOperator;
    // Empty bodies, enough to make the class concrete: the tests write operators_ and paramGrid
    // themselves.
    void setupBulk(const complex8[3], bool, bool, bool) override {}
    void rotateBulk(const double[3][3]) override {}
    void setMatGrid(double, double, const Matrix3&, const std::array<double, 14>&,
                    const std::array<double, 3>&, int, int, int) override {}
    void print() const override {}
};

std::unique_ptr<TestOperator> makeOperator(const int boundary[3], Array<double>& grid, int n) {
    grid.allocate(0, n + 1, 1, 1);
    // Points at 0, 0.5, 2, 4.5, 8 and so on, with spacings that grow by 1, so a box factor taken
    // from the wrong neighbour gives a wrong number.
    for (int i = 0; i <= n + 1; ++i)
        grid(i, 1) = 0.5 * i * i; // non-uniform
    const int size[3] = {n, 1, 1};
    auto op = std::make_unique<TestOperator>(1, size, boundary, 1, grid);
    // One parameter per cell, set before allocParamGrid and matched by the first extent of
    // operators_.
    op->nMatParam = 1;
    op->operators_.allocate(1, 1, 1, 16);
    // The tests set single terms; the other terms must be 0 or they would add to the matrix.
    std::fill(op->operators_.data(), op->operators_.data() + 16, complex8(0));
    op->allocParamGrid(op->paramGrid);
    // Cells lie between points, so n points have the inner cells 1 to n - 1.
    for (int c = 1; c < n; ++c)
        op->paramGrid(1, c, 1, 1) = 1;
    return op;
}

// Takes a plain function pointer, so a lambda passed here cannot capture. The flush has to come
// before the capture is read, or text still held by the output layer would be missing.
std::string printed(void (*body)()) {
    testing::internal::CaptureStdout();
    body();
    out::flush();
    return testing::internal::GetCapturedStdout();
}

TEST(ComplexDiscretization, BoxFactorsAtCbrPlanes) {
    const int cbr[3] = {4, 2, 2};
    Array<double> grid;
    auto op = makeOperator(cbr, grid, 6);
    op->operators_(1, 1) = 1;
    op->initialize(op->coordinates, op->paramGrid);
    for (int x = 1; x <= 6; ++x) {
        // A box reaches halfway to each neighbour and ends at the outer points. Point 1 has (2 -
        // 0.5) / 2 = 0.75 and point 3 has (8 - 2) / 2 = 3.
        const double box = (x > 1 ? (op->coordinates(x, 1) - op->coordinates(x - 1, 1)) / 2 : 0) +
                           (x < 6 ? (op->coordinates(x + 1, 1) - op->coordinates(x, 1)) / 2 : 0);
        // Boundary kind 4 doubles the box at both end points: point 1 gives sqrt(1 / 1.5), about
        // 0.816, point 3 sqrt(1 / 3), about 0.577.
        const double expected = std::sqrt(1 / ((x == 1 || x == 6 ? 2 : 1) * box));
        EXPECT_NEAR(op->invBoxVol(x, 1, 1), expected, 1e-14) << x;
    }
    // Without kind 4 and without the root: plain inverse box volumes.
    Array<double> plain;
    const int neumann[3] = {2, 2, 2}, size[3] = {6, 1, 1};
    // The same grid with kind 2 and the root switched off: 1 / 0.75 at point 1 and 1/3 at point 3.
    Discretization<complex8>::calcBoxFactors(plain, false, 1, size, neumann, op->gridVol);
    EXPECT_NEAR(plain(1, 1, 1), 1 / (0.5 * (op->coordinates(2, 1) - op->coordinates(1, 1))), 1e-14);
    EXPECT_NEAR(plain(3, 1, 1), 2 / (op->coordinates(4, 1) - op->coordinates(2, 1)), 1e-14);
    plain.undefine();
    op.reset();
    grid.undefine();
}

TEST(ComplexDiscretization, SmallCoefficientsDroppedAndDiagonalKeptReal) {
    const int neumann[3] = {2, 2, 2};
    Array<double> grid;
    auto op = makeOperator(neumann, grid, 6);
    // The cases bracket the limit: an imaginary part of 1e-10 is still dropped, 2e-10 is kept. The
    // value -3 shows that size counts and not sign.
    const struct {
        complex8 c;
        bool kept;
    } cases[] = {{{1e-11, 1e-11}, false}, {{0, 1e-10}, false}, {{0, 2e-10}, true}, {{-3, 0}, true}};
    op->setGrids(op->coordinates, op->paramGrid);
    for (const auto& c : cases) {
        // Term 2 is k1*C*k1, which couples a point to its two neighbours on a line, hence 2 when
        // it is kept. Each case overwrites the same term, so nothing is carried over.
        op->operators_(1, 2) = c.c;
        op->calcLists(1, 1);
        EXPECT_EQ(op->nNeighbours, c.kept ? 2 : 0) << c.c;
    }
    // A centre term with an imaginary part is stored with imaginary part 0 on the hermitian diagonal.
    op->operators_(1, 2) = 0;
    op->operators_(1, 1) = complex8(2, 0.5);
    // setupSparse lays out the matrix that discretize then fills, so the two keep this order.
    op->setupSparse();
    op->discretize();
    // Indices 0 to 5 for the six grid points.
    Array<complex8> d(0, 5);
    op->matrix.getDiag(d);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(d[i].imag(), 0.0);
        EXPECT_GT(d[i].real(), 0.0);
    }
    d.undefine();
    op.reset();
    grid.undefine();
}

// The compact form leaves out a magnitude of exactly 1 but keeps the sign, so 1 + i prints as two
// signs and an i. Zero has no such short form and prints as +0.000.
TEST(ComplexDiscretization, PrintHelpers) {
    const struct {
        complex8 z;
        bool compact;
        const char* text;
    } cases[] = {
        {{1, 0}, true, "+"},      {{1, 0}, false, "+1.000"},
        {{-1, 0}, true, "-"},     {{0, -1}, true, "-i"},
        {{0, 1}, true, "+i"},     {{0.5, -2}, false, "+0.500-2.000i"},
        {{0, 0}, true, "+0.000"}, {{-0.25, 0.75}, true, "-0.250+0.750i"},
        {{1, 1}, true, "++i"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        printComplexCoefficient(c.z, c.compact);
        out::flush();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.text) << c.z;
    }
    // The expected string fixes the numbering of the 16 terms that the table tests rely on: 1 is
    // the bare coefficient, 6 and 7 are the k1-k2 pair, 15 and 16 the one-sided k3 terms.
    EXPECT_EQ(printed([] {
                  for (int t = 1; t <= 16; ++t) {
                      printLeftK(t);
                      out::text("C");
                      printRightK(t);
                      out::text(" ");
                  }
              }),
              "C k1*C*k1 k1*C C*k1 k2*C*k2 k1*C*k2 k2*C*k1 k2*C C*k2 k3*C*k3 k1*C*k3 k3*C*k1 k2*C*k3 k3*C*k2 "
              "k3*C C*k3 ");
}

// ---- momentum operators ----

// A momentum operator of the given kind on a uniform grid (boundary kinds as the optics uses them, unless
// given), its table set up for polarisation e.
template <class Op> struct Momentum {
    Array<double> coords;
    std::unique_ptr<Op> op;
    // A null e leaves setupBulk to the test, which can then set switches or expect a refusal
    // first. A null bc selects kind 2 in the three directions.
    Momentum(int nDim, int nBand, const complex8 e[3], bool zincblende, bool symmetrize = false,
             const int* bc = nullptr) {
        static const int neumann[3] = {2, 2, 2};
        const int* kinds = bc ? bc : neumann;
        // Four points in each structured direction and one in the others.
        const int n[3] = {4, nDim > 1 ? 4 : 1, nDim > 2 ? 4 : 1};
        const double h[3] = {0.5, 0.5, 0.5};
        Array<double> grid;
        op_test::uniformGrid(grid, nDim, n, h, kinds);
        op = std::make_unique<Op>(nDim, n, kinds, nBand, grid);
        // The operator goes on being used after this, so it must not depend on this local array.
        grid.undefine();
        // The flag order is not that of MultiBandSolver::setupBulk: zincblende comes last here and
        // second there. Both calls compile with the flags exchanged.
        if (e) op->setupBulk(e, symmetrize, false, zincblende);
    }
};

const op_test::ZincblendeSet ZB{-0.11, op_test::hbar2m0, -0.75, -0.19, -0.42, -0.31, 0.341, 1.41, -0.11, 1.05,
                                0.07};
const op_test::WurtziteSet WZ{-0.2,   op_test::hbar2m0, -0.23, -0.31, -0.12, -0.05, 0.09, -0.35, -0.22, 0.019,
                              0.0047, 0.0051,           3.1,   0.031, 0.029, 0.74,  0.71, 0.02,  0.03,  0.04};

// H is at most quadratic in k, so a central difference has no truncation error and leaves only
// rounding, around 1e-12 for a step of 1e-4. That is why 1e-9 is a fair limit.
TEST(MomentumOperator, VelocityIsTheGradientOfTheKpHamiltonian) {
    const complex8 e[3] = {0.3, -0.5, 0.8};
    const double k[3] = {0.21, -0.13, 0.34};
    for (bool zincblende : {true, false})
        for (int nBand : {6, 8}) {
            Momentum<MultiBandMomentumOperator> m(3, nBand, e, zincblende);
            // The solver is used for its bulk table alone, so the smallest one-dimensional grid
            // does, although the momentum operator is three-dimensional.
            const int n[3] = {2, 1, 1}, bc[3] = {2, 2, 2};
            MultiBandSolver h(1, n, bc, nBand);
            h.setupBulk(false, zincblende, false);
            const auto params = zincblende ? ZB.params() : WZ.params();
            // The operator normalizes e, so the step must run along the unit vector too; the
            // length here is sqrt(0.98), about 0.99. Without it the gradient would be wrong by
            // that factor.
            const double norm = std::sqrt(0.09 + 0.25 + 0.64), step = 1e-4;
            double plus[3], minus[3];
            for (int d = 0; d < 3; ++d) {
                plus[d] = k[d] + step * e[d].real() / norm;
                minus[d] = k[d] - step * e[d].real() / norm;
            }
            const auto Hp = op_test::bulkMatrix(h.bulkHam_, params, plus),
                       Hm = op_test::bulkMatrix(h.bulkHam_, params, minus);
            op_test::Matrix gradient(Hp.size());
            for (std::size_t i = 0; i < Hp.size(); ++i)
                gradient[i] = (Hp[i] - Hm[i]) / (2 * step);
            EXPECT_LT(op_test::maxDifference(op_test::bulkMatrix(m.op->bulkP_, params, k), gradient), 1e-9)
                << zincblende << " " << nBand;
            // A real polarisation gives a hermitian operator; the circular one in the next test
            // does not.
            EXPECT_TRUE(m.op->symmetric);
        }
}

TEST(MomentumOperator, CircularPolarisationIsTheSumOfLinearOnes) {
    const complex8 x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, circular[3] = {1, {0, 1}, 0};
    auto check = [&](auto& a, auto& b, auto& c) {
        const Array<complex8>&A = a.op->bulkP_, &B = b.op->bulkP_, &C = c.op->bulkP_;
        ASSERT_EQ(A.size(), C.size());
        // The table is linear in the polarisation, and the vector (1, i, 0) has length sqrt(2),
        // which the operator divides out.
        for (int i = 0; i < A.size(); ++i)
            EXPECT_LT(std::abs(C[i] - (A[i] + complex8(0, 1) * B[i]) / std::sqrt(2.0)), 1e-15) << i;
        EXPECT_FALSE(c.op->symmetric);
    };
    Momentum<MultiBandMomentumOperator> a(2, 8, x, true), b(2, 8, y, true), c(2, 8, circular, true);
    check(a, b, c);
    Momentum<SingleBandMomentumOperator> s1(2, 1, x, true), s2(2, 1, y, true), s3(2, 1, circular, true);
    check(s1, s2, s3);
    // A zero vector has no direction and cannot be normalized, so setupBulk must stop instead of
    // dividing by 0. Each class names itself in the message.
    const complex8 none[3] = {0, 0, 0};
    EXPECT_EQ(
        test_support::run_stopping([&] { Momentum<SingleBandMomentumOperator>(1, 1, none, true); }).text,
        "\nSingleBandMomentumOperator::setupBulk(): polarization vector has zero length!\n");
    EXPECT_EQ(test_support::run_stopping([&] { Momentum<MultiBandMomentumOperator>(1, 6, none, true); }).text,
              "\nMultiBandMomentumOperator::setupBulk(): polarization vector has zero length!\n");
}

// Run 0 has both parts, run 1 the envelope part alone, run 2 the interband part alone.
TEST(MomentumOperator, InterbandAndEnvelopeSwitches) {
    const complex8 e[3] = {0.2, 0.7, -0.4};
    const double k[3] = {0.1, 0.2, -0.3};
    const auto params = ZB.params();
    op_test::Matrix parts[3];
    for (int which = 0; which < 3; ++which) {
        Momentum<MultiBandMomentumOperator> m(3, 8, nullptr, true);
        // The switches act while setupBulk fills the table, so they are set on an operator built
        // without a polarisation.
        m.op->useInterbandPart = which != 1;
        m.op->useEnvelopePart = which != 2;
        m.op->setupBulk(e, false, false, true);
        parts[which] = op_test::bulkMatrix(m.op->bulkP_, params, k);
    }
    // Both parts add up to the whole velocity; the interband part is the constant Kane coupling.
    for (std::size_t i = 0; i < parts[0].size(); ++i)
        EXPECT_LT(std::abs(parts[0][i] - parts[1][i] - parts[2][i]), 1e-14);
    // The element is P times the x component of the unit vector: 1.05 * 0.2 / 0.831, about 0.25.
    // The bound keeps the sum above from passing on an interband part that is empty.
    EXPECT_GT(std::abs(parts[2][2]), 0.1); // S up - X up: i P e_x at any k
    // Six bands hold no conduction band to couple to, so without the envelope part nothing is
    // left.
    Momentum<MultiBandMomentumOperator> six(3, 6, nullptr, true);
    six.op->useEnvelopePart = false;
    six.op->setupBulk(e, false, false, true);
    for (int i = 0; i < six.op->bulkP_.size(); ++i)
        EXPECT_EQ(six.op->bulkP_[i], 0.0);
    Momentum<SingleBandMomentumOperator> single(1, 1, nullptr, true);
    single.op->useEnvelopePart = false;
    single.op->setupBulk(e, false, false, true);
    for (int i = 0; i < single.op->bulkP_.size(); ++i)
        EXPECT_EQ(single.op->bulkP_[i], 0.0);
    // The parameter grid keeps its 7 parameters per cell even when the table is all zeros.
    EXPECT_EQ(single.op->paramGrid.extent(1), 7);
}

TEST(MomentumOperator, AssembledOperatorAtAWaveVector) {
    // Homogeneous periodic region: the unscaled matrix on constant envelopes is the box volume times the
    // velocity table at k (superlattice part K, k_parallel the rest).
    const complex8 e[3] = {0.6, -0.3, 0.5};
    // Kind 3 makes directions 1 and 2 periodic, so they may carry a superlattice vector. Direction
    // 3 has no grid, and its component of k goes into the operator terms.
    const int periodic[3] = {3, 3, 2};
    Momentum<MultiBandMomentumOperator> m(2, 8, e, true, false, periodic);
    // Slots are shared with wurtzite; the zeros stand in those that the zincblende table does not
    // read, and the spin-orbit splitting takes the middle slot of split.
    const std::array<double, 14> list{ZB.L, 0, ZB.M, 0, 0, ZB.NP, ZB.NM, ZB.S, 0, ZB.P, 0, ZB.B, 0, 0};
    const std::array<double, 3> split{0, ZB.Delta, 0};
    Matrix3 A{};
    A(0, 0) = op_test::hbar2m0;
    // Cells 0 and 4 are filled too, since in a periodic direction the coupling across the seam
    // needs coefficients.
    for (int y = 0; y <= 4; ++y)
        for (int x = 0; x <= 4; ++x)
            m.op->setMatGrid(ZB.Ev, ZB.Ec, A, list, split, x, y, 1);
    const double k[3] = {0.12, -0.07, 0.2};
    m.op->setWaveVector(k);
    op_test::Matrix block = op_test::assembledBlock(*m.op);
    // The box volume of the uniform grid is 0.5 * 0.5 = 0.25.
    for (auto& v : block)
        v /= 0.25;
    EXPECT_LT(op_test::maxDifference(block, op_test::bulkMatrix(m.op->bulkP_, ZB.params(), k)), 1e-12);
    // A wave vector along a bounded direction of the optics' grids is refused.
    Momentum<SingleBandMomentumOperator> s(1, 1, e, true);
    EXPECT_EQ(
        test_support::run_stopping([&] { s.op->setWaveVector(k); }).text,
        "\nSchroedinger<complex8>::setSuperlatVector(): nonzero superlattice kVector used in nonperiodic "
        "direction\n");
    EXPECT_EQ(test_support::run_stopping([&] { s.op->setOperators(s.op->bulkP_, k); }).text,
              "\nMomentumOperator::setOperators(): nonzero k_parallel value in structured direction\n");
    Array<complex8> empty;
    // Zero along the structured direction, so the call gets past the check on k_parallel and
    // reaches the one for the undefined table.
    const double free[3] = {0, 0.1, 0};
    EXPECT_EQ(
        test_support::run_stopping([&] { s.op->setOperators(empty, free); }).text,
        "\nMomentumOperator::setOperators(): bulkP_ is not defined, probably setupBulk() has to be called "
        "first!\n");
    s.op->operators_.undefine();
    // A zero vector passes the periodicity check, which leaves the missing operators_ as the
    // reason to stop.
    const double none[3] = {0, 0, 0};
    EXPECT_EQ(
        test_support::run_stopping([&] { s.op->setSuperlatVector(none); }).text,
        "\nMomentumOperator::setSuperlatVector(): operators_ is not defined, probably setOperators() has to "
        "be called first!\n");
}

// The velocity is linear in k, so a rotation may mix the one-sided terms among themselves but must
// not create products of two k. Term 1 is left out because the Kane coupling is constant in k.
TEST(MomentumOperator, RotationKeepsAFirstOrderTable) {
    const complex8 e[3] = {1, 0, 0};
    Momentum<MultiBandMomentumOperator> m(3, 8, e, true);
    const op_test::Rotations rotations;
    const auto& R = rotations.general;
    m.op->rotateBulk(R);
    int firstOrder = 0;
    for (int j = 1; j <= 8; ++j)
        for (int i = 1; i <= 8; ++i)
            for (int p = 1; p <= 11; ++p)
                for (int t = 2; t <= 16; ++t) {
                    const bool first = t == 3 || t == 4 || t == 8 || t == 9 || t == 15 || t == 16;
                    if (!first) {
                        EXPECT_EQ(m.op->bulkP_(p, t, i, j), 0.0);
                    }
                    // Shows that the rotated table still has entries; the zero checks alone would
                    // accept an empty one.
                    firstOrder += first && std::abs(m.op->bulkP_(p, t, i, j)) > 1e-12;
                }
    EXPECT_GT(firstOrder, 0);
    Momentum<SingleBandMomentumOperator> s(1, 1, e, true);
    // A copy of the values, since rotateBulk works on the table in place. For a single band it
    // must leave them exactly as they are.
    const std::vector<complex8> before(s.op->bulkP_.data(), s.op->bulkP_.data() + s.op->bulkP_.size());
    s.op->rotateBulk(R);
    EXPECT_EQ(std::vector<complex8>(s.op->bulkP_.data(), s.op->bulkP_.data() + s.op->bulkP_.size()), before);
}

TEST(MomentumOperator, MaterialCells) {
    const complex8 e[3] = {0, 0, 1};
    Momentum<SingleBandMomentumOperator> s(1, 1, e, true);
    Matrix3 A{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            A(r, c) = 10 * (r + 1) + c + 1;
    s.op->setMatGrid(0.5, 1.5, A, {}, {}, 2, 1, 1);
    // Parameter 1 stays 0, neither band edge being stored; then follow the diagonal and upper
    // elements as 11, 22, 12, 33, 13, 23.
    const double expected[7] = {0, 11, 22, 12, 33, 13, 23};
    for (int p = 1; p <= 7; ++p)
        EXPECT_EQ(s.op->paramGrid(p, 2, 1, 1), expected[p - 1]) << p;
    Momentum<MultiBandMomentumOperator> w(1, 8, e, false);
    std::array<double, 14> list{};
    for (std::size_t i = 0; i < 14; ++i)
        list[i] = double(i + 1);
    w.op->setMatGrid(-0.2, 3.1, A, list, {0.01, 0.02, 0.03}, 1, 1, 1);
    // Valence edge, A(0,0), list entries 1 to 7, the three splittings, the conduction edge, list
    // entries 8 to 14. The value 11 occurs twice: parameter 2 has it from A, parameter 17 from the
    // list.
    const double wz[20] = {-0.2, 11, 1, 2, 3, 4, 5, 6, 7, 0.01, 0.02, 0.03, 3.1, 8, 9, 10, 11, 12, 13, 14};
    for (int p = 1; p <= 20; ++p)
        EXPECT_EQ(w.op->paramGrid(p, 1, 1, 1), wz[p - 1]) << p;
    // Built with a null polarisation, because setupBulk in the constructor would stop before the
    // test could catch its text.
    Momentum<MultiBandMomentumOperator> two(1, 2, nullptr, true);
    EXPECT_EQ(test_support::run_stopping([&] { two.op->setupBulk(e, false, false, true); }).text,
              "\nsetupBulk(): number of bands not implemented!\n");
    EXPECT_EQ(
        test_support::run_stopping([&] { two.op->setMatGrid(0, 0, A, list, {}, 1, 1, 1); }).text,
        "\nMultiBandMomentumOperator::setMatGrid(): this method is implemented for 6band and 8band only\n");
}

TEST(MomentumOperator, Printers) {
    const complex8 x[3] = {1, 0, 0}, z[3] = {0, 0, 1};
    Momentum<SingleBandMomentumOperator> s(1, 1, x, true);
    EXPECT_EQ(test_support::printed([&] { s.op->print(); }), "+k1*M11+M11*k1+k2*M12+M12*k2+k3*M13+M13*k3");
    Momentum<MultiBandMomentumOperator> m(1, 6, z, true);
    const std::string text = test_support::printed([&] { m.op->print(); });
    std::istringstream lines(text);
    std::string line;
    int rows = 0;
    while (std::getline(lines, line)) {
        ++rows;
        // One tab follows each of the six blocks, the last one included, so the split below yields
        // six cells and no empty seventh.
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 6) << line;
        // Row X up: X up X up is the k3 derivative of m0 and M; X up X down has no term.
        if (rows == 1) {
            EXPECT_EQ(line.substr(0, line.find('\t')), "+k3*m0+m0*k3+k3*M+M*k3");
            std::vector<std::string> blocks;
            std::istringstream cells(line);
            std::string cell;
            while (std::getline(cells, cell, '\t'))
                blocks.push_back(cell);
            ASSERT_EQ(blocks.size(), 6u);
            // The fourth block is X down; a block without terms prints a padded 0 to keep the
            // columns in line.
            EXPECT_EQ(blocks[3], "0      ");
        }
    }
    EXPECT_EQ(rows, 6);
}

} // namespace
