// The building blocks of the optics spectra: the broadened line of a dot transition (its bins and its area),
// the merging of the transitions between spin pairs, the inverse Fermi function with its limits and the
// smallest transition energy on the border of a k grid.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "physics/optics/optics.hpp"
#include "physics/quantum_solver.hpp"

using namespace semquill;

TEST(BroadenedSpectrum, LineCoversFiveSigmaWithItsWeight) {
    // dE 1 meV, sigma 5 meV: a line at 1.2 eV touches 1.175 .. 1.225 eV and its bins times dE sum to W.
    const double dE = 0.001, W = 3.7;
    Array<double> e(0, 2000);
    std::fill(e.data(), e.data() + e.size(), 0.0);
    BroadenedSpectrum spectrum(e, dE, 0.005);
    spectrum.addLine(1.2, W);
    int first = -1, last = -1;
    double sum = 0;
    for (int i = 0; i <= 2000; ++i) {
        if (e(i) == 0) continue;
        if (first < 0) first = i;
        last = i;
        sum += e(i) * dE;
    }
    EXPECT_EQ(first, 1175);
    EXPECT_EQ(last, 1225);
    EXPECT_NEAR(sum, W, 1e-6 * W);
    EXPECT_GT(e(1200), e(1199));
    EXPECT_NEAR(e(1199), e(1201), 1e-12 * e(1200));

    // A line near the end of the range adds only the bins inside it; one far outside adds nothing.
    std::fill(e.data(), e.data() + e.size(), 0.0);
    spectrum.addLine(2.0, W);
    spectrum.addLine(-1.0, W);
    sum = 0;
    for (int i = 0; i <= 2000; ++i)
        sum += e(i) * dE;
    EXPECT_NEAR(sum, W / 2 + e(2000) * dE / 2, 1e-6 * W);
    EXPECT_EQ(e(1974), 0.0);
    EXPECT_GT(e(1975), 0.0);
    e.undefine();
}

namespace {

std::unique_ptr<OpticsTransitionMap> map(int from, int to, double value) {
    auto m = std::make_unique<OpticsTransitionMap>();
    m->from = from;
    m->to = to;
    m->values.allocate(-1, 1, 0, 0);
    for (int i = -1; i <= 1; ++i)
        m->values(i, 0) = value * (i + 2);
    return m;
}

} // namespace

TEST(CombineSpinTransitions, PairsAreSummedInTheOrderOfTheirFirstMap) {
    std::vector<std::unique_ptr<OpticsTransitionMap>> list;
    // States 1, 2 form pair 1, 3, 4 pair 2, 5, 6 pair 3. The pair 1 -> 2 has all four maps, 1 -> 3 only
    // one (a missing partner adds nothing), and 3 -> 1 (downward) stays apart from 1 -> 3.
    list.push_back(map(5, 1, 100));
    list.push_back(map(1, 3, 1));
    list.push_back(map(2, 3, 2));
    list.push_back(map(1, 4, 4));
    list.push_back(map(2, 4, 8));
    list.push_back(map(6, 2, 1000));
    list.push_back(map(1, 6, 16));
    combineSpinTransitions(list);
    ASSERT_EQ(list.size(), 3u);
    const int pairs[3][2] = {{3, 1}, {1, 2}, {1, 3}};
    const double sums[3] = {1100, 15, 16};
    for (std::size_t n = 0; n < 3; ++n) {
        EXPECT_EQ(list[n]->from, pairs[n][0]) << n;
        EXPECT_EQ(list[n]->to, pairs[n][1]) << n;
        for (int i = -1; i <= 1; ++i)
            EXPECT_DOUBLE_EQ(list[n]->values(i, 0), sums[n] * (i + 2)) << n << " " << i;
    }
}

TEST(OpticsSpectra, InverseFermiFunctionAndBorderEnergy) {
    const struct {
        double x, expected;
    } cases[] = {{0.5, 0.0}, {1e-15, 100}, {0.0, 100}, {0.999999999999999, -100}, {1.0, -100}};
    for (const auto& c : cases)
        EXPECT_NEAR(inverseFermiFunction(c.x), c.expected, 1e-12) << c.x;
    // The Fermi function undoes it.
    for (double x : {1e-6, 0.2, 0.9})
        EXPECT_NEAR(fermiFunction(inverseFermiFunction(x)), x, 1e-12 * (1 + 1 / x)) << x;

    // 3 x 3 grids: the transition energy is smallest in the middle, which is not on the border.
    Array<double> A(0, 2, 0, 2), B(0, 2, 0, 2);
    for (int i = 0; i <= 2; ++i)
        for (int j = 0; j <= 2; ++j) {
            A(i, j) = 0;
            B(i, j) = 1.5 + 0.1 * (i - 1) * (i - 1) + 0.2 * (j - 1) * (j - 1);
        }
    B(1, 1) = 0.5;
    EXPECT_DOUBLE_EQ(minEdgeTransitionEnergy(A, B), 1.6);
    // A line of points (a wire): only its two ends are border points.
    Array<double> lineA(0, 0, 0, 2), lineB(0, 0, 0, 2);
    for (int j = 0; j <= 2; ++j) {
        lineA(0, j) = 0;
        lineB(0, j) = B(1, j);
    }
    EXPECT_DOUBLE_EQ(minEdgeTransitionEnergy(lineA, lineB), 1.7);
    Array<double> pointA(0, 0, 0, 0), pointB(0, 0, 0, 0);
    pointA(0, 0) = 0;
    pointB(0, 0) = 1;
    EXPECT_EQ(minEdgeTransitionEnergy(pointA, pointB), 1e60);
    for (Array<double>* x : {&A, &B, &lineA, &lineB, &pointA, &pointB})
        x->undefine();
}
