// The complex discretization: box factors, dropped coefficients, hermitian storage of complex terms, and
// the print helpers of operator terms.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "driver/output.hpp"
#include "physics/momentum_operator.hpp"

using namespace semquill;

namespace {

// A one-parameter operator whose coefficients the test sets directly.
class TestOperator : public MomentumOperator {
  public:
    using MomentumOperator::MomentumOperator;
    void setupBulk(const complex8[3], bool, bool, bool) override {}
    void rotateBulk(const double[3][3]) override {}
    void setMatGrid(double, double, const Matrix3&, const std::array<double, 14>&, const std::array<double, 3>&,
                    int, int, int) override {}
    void print() const override {}
};

std::unique_ptr<TestOperator> makeOperator(const int boundary[3], Array<double>& grid, int n) {
    grid.allocate(0, n + 1, 1, 1);
    for (int i = 0; i <= n + 1; ++i)
        grid(i, 1) = 0.5 * i * i; // non-uniform
    const int size[3] = {n, 1, 1};
    auto op = std::make_unique<TestOperator>(1, size, boundary, 1, grid);
    op->nMatParam = 1;
    op->operators_.allocate(1, 1, 1, 16);
    std::fill(op->operators_.data(), op->operators_.data() + 16, complex8(0));
    op->allocParamGrid(op->paramGrid);
    for (int c = 1; c < n; ++c)
        op->paramGrid(1, c, 1, 1) = 1;
    return op;
}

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
        const double box = (x > 1 ? (op->coordinates(x, 1) - op->coordinates(x - 1, 1)) / 2 : 0) +
                           (x < 6 ? (op->coordinates(x + 1, 1) - op->coordinates(x, 1)) / 2 : 0);
        const double expected = std::sqrt(1 / ((x == 1 || x == 6 ? 2 : 1) * box));
        EXPECT_NEAR(op->invBoxVol(x, 1, 1), expected, 1e-14) << x;
    }
    // Without kind 4 and without the root: plain inverse box volumes.
    Array<double> plain;
    const int neumann[3] = {2, 2, 2}, size[3] = {6, 1, 1};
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
    const struct {
        complex8 c;
        bool kept;
    } cases[] = {{{1e-11, 1e-11}, false}, {{0, 1e-10}, false}, {{0, 2e-10}, true}, {{-3, 0}, true}};
    op->setGrids(op->coordinates, op->paramGrid);
    for (const auto& c : cases) {
        op->operators_(1, 2) = c.c;
        op->calcLists(1, 1);
        EXPECT_EQ(op->nNeighbours, c.kept ? 2 : 0) << c.c;
    }
    // A centre term with an imaginary part is stored with imaginary part 0 on the hermitian diagonal.
    op->operators_(1, 2) = 0;
    op->operators_(1, 1) = complex8(2, 0.5);
    op->setupSparse();
    op->discretize();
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

} // namespace
