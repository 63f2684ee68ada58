#include "numerics/fermi_dirac.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace semquill;

namespace {

// Independent reference: adaptive Simpson in t of t^j / (1 + exp(t - eta)) / Gamma(j + 1), for j = 1/2
// only (the -1/2 integrand is singular at 0 and is checked through the derivative instead).
double simpson(double (*f)(double, double), double eta, double a, double b, double fa, double fm, double fb,
               double whole, int depth) {
    const double m = (a + b) / 2, lm = (a + m) / 2, rm = (m + b) / 2;
    const double flm = f(lm, eta), frm = f(rm, eta);
    const double left = (m - a) / 6 * (fa + 4 * flm + fm), right = (b - m) / 6 * (fm + 4 * frm + fb);
    if (depth <= 0 || std::abs(left + right - whole) < 1e-15 * std::abs(whole) + 1e-300) return left + right;
    return simpson(f, eta, a, m, fa, flm, fm, left, depth - 1) +
           simpson(f, eta, m, b, fm, frm, fb, right, depth - 1);
}

double integrandHalf(double t, double eta) {
    return std::sqrt(t) / (1 + std::exp(t - eta)) * 2 / std::sqrt(std::numbers::pi);
}

double quadratureHalf(double eta) {
    const double end = std::max(eta, 0.0) + 60;
    double sum = 0;
    // Intervals of width 1 keep the recursion shallow around the Fermi edge.
    for (double a = 0; a < end; a += 1) {
        const double b = a + 1, fa = integrandHalf(a, eta), fb = integrandHalf(b, eta);
        const double fm = integrandHalf((a + b) / 2, eta);
        sum += simpson(integrandHalf, eta, a, b, fa, fm, fb, (b - a) / 6 * (fa + 4 * fm + fb), 40);
    }
    return sum;
}

} // namespace

TEST(FermiDirac, ClosedFormsAtZeroAndTheBoltzmannTail) {
    // F(j, 0) = (1 - 2^-j) zeta(j + 1): zeta(3/2) and zeta(1/2).
    EXPECT_NEAR(fermiDiracHalf(0), (1 - std::pow(2.0, -0.5)) * 2.612375348685488, 1e-12);
    EXPECT_NEAR(fermiDiracMinusHalf(0), (1 - std::pow(2.0, 0.5)) * -1.4603545088095868, 1e-12);
    EXPECT_NEAR(fermiDiracHalf(0), 0.76515, 5e-6);
    EXPECT_NEAR(fermiDiracMinusHalf(0), 0.60490, 5e-6);
    EXPECT_EQ(fermiDiracHalf(-40), std::exp(-40.0));
    EXPECT_EQ(fermiDiracMinusHalf(-40), std::exp(-40.0));
    EXPECT_EQ(fermiDiracHalf(-1000), std::exp(-650.0));
}

TEST(FermiDirac, HalfOrderAgreesWithQuadratureAndTheDegenerateLimit) {
    for (double eta = -30; eta <= 30; eta += 1.25) {
        const double want = quadratureHalf(eta);
        EXPECT_NEAR(fermiDiracHalf(eta) / want, 1, 1e-9) << "eta " << eta;
    }
    // Sommerfeld expansion: the omitted terms are below 1e-12 relative at eta = 200.
    const double eta = 200, pi2 = std::numbers::pi * std::numbers::pi;
    const double sommerfeld = 4 / (3 * std::sqrt(std::numbers::pi)) * std::pow(eta, 1.5) *
                              (1 + pi2 / (8 * eta * eta) + 7 * pi2 * pi2 / (640 * std::pow(eta, 4)));
    EXPECT_NEAR(fermiDiracHalf(eta) / sommerfeld, 1, 1e-11);
}

TEST(FermiDirac, MinusHalfOrderIsTheDerivativeOfTheHalfOrder) {
    // dF(1/2)/d eta = F(-1/2) for the normalised integrals; a central difference of step 1e-4 is good to
    // about 1e-9 relative, across the switch points of both functions.
    for (const double eta : std::vector<double>{-36.9, -20, -2.05, -1.95, -0.5, 0, 1.5, 4, 12, 29}) {
        const double h = 1e-4;
        const double slope = (fermiDiracHalf(eta + h) - fermiDiracHalf(eta - h)) / (2 * h);
        EXPECT_NEAR(slope / fermiDiracMinusHalf(eta), 1, 1e-8) << "eta " << eta;
    }
}

// The evaluation changes form at eta = 40 (Chebyshev expansions below, the Sommerfeld expansion above):
// both sides agree with the quadrature and join without a visible step, and the -1/2 order stays the
// slope of the 1/2 order on both sides.
TEST(FermiDirac, DegenerateRangeOnBothSidesOfTheSwitch) {
    for (const double eta : std::vector<double>{31, 35.5, 38.999, 39.9999, 40, 40.0001, 47, 60})
        EXPECT_NEAR(fermiDiracHalf(eta) / quadratureHalf(eta), 1, 1e-10) << "eta " << eta;
    const double below = std::nextafter(40.0, 0.0);
    EXPECT_NEAR(fermiDiracHalf(below) / fermiDiracHalf(40), 1, 1e-11);
    EXPECT_NEAR(fermiDiracMinusHalf(below) / fermiDiracMinusHalf(40), 1, 1e-11);
    for (const double eta : std::vector<double>{33, 39.99, 40.01, 55}) {
        const double h = 1e-4;
        const double slope = (fermiDiracHalf(eta + h) - fermiDiracHalf(eta - h)) / (2 * h);
        EXPECT_NEAR(slope / fermiDiracMinusHalf(eta), 1, 1e-8) << "eta " << eta;
    }
}

// The many-argument forms give the one-argument values to 1e-15 of them (a few last digits: their
// exponentials may differ from std::exp's in the last, and their series stop where the terms fall below it)
// in every range and at the switches, for a count that is not a multiple of their block and with the ranges
// interleaved; the -1/2 order from the exponentials the 1/2 order stored gives its own values bit for bit,
// and storing them changes nothing.
TEST(FermiDirac, ManyArgumentsAtOnceGiveTheSingleValues) {
    std::vector<double> eta;
    for (const double e : {-1000.0, -650.0, -40.0, -37.0, -36.99, -30.0, -7.9, -2.05, -2.0, -1.99, 0.0, 3.0,
                           39.999, 40.0, 75.0, std::nan("")})
        eta.push_back(e);
    for (int i = 0; i < 150; ++i)
        eta.push_back(i % 3 == 0 ? -37.5 + 0.29 * i : (i % 3 == 1 ? -3 + 0.011 * i : 45.0 - 0.7 * i));
    // Then whole blocks in the series range alone, which are summed on their own path, each to as many
    // terms as its largest argument needs: from four to twenty.
    for (int i = 0; i < 300; ++i)
        eta.push_back(-36.9 + 0.1163 * i);
    const std::size_t n = eta.size();
    std::vector<double> half(n, -1), halfStoring(n, -1), minus(n, -1), minusFromExps(n, -1), exps(n, -1);
    fermiDiracHalf(eta.data(), half.data(), n);
    fermiDiracHalf(eta.data(), halfStoring.data(), n, exps.data());
    fermiDiracMinusHalf(eta.data(), minus.data(), n);
    fermiDiracMinusHalfFromExps(eta.data(), exps.data(), minusFromExps.data(), n);
    const auto near = [](double a, double b) {
        return std::isnan(b) ? std::isnan(a) : std::abs(a - b) <= 1e-15 * std::abs(b);
    };
    const auto same = [](double a, double b) { return std::isnan(b) ? std::isnan(a) : a == b; };
    for (std::size_t i = 0; i < n; ++i) {
        const double h = fermiDiracHalf(eta[i]), m = fermiDiracMinusHalf(eta[i]);
        EXPECT_TRUE(near(half[i], h)) << "1/2 eta " << eta[i] << ": " << half[i] << " " << h;
        EXPECT_TRUE(same(halfStoring[i], half[i])) << "1/2 storing, eta " << eta[i];
        EXPECT_TRUE(near(minus[i], m)) << "-1/2 eta " << eta[i] << ": " << minus[i] << " " << m;
        EXPECT_TRUE(same(minusFromExps[i], minus[i])) << "-1/2 from exponentials, eta " << eta[i];
    }
}
