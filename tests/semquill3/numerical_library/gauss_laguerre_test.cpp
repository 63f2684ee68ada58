/*
 * Checks the Gauss-Laguerre nodes and weights from gaulag against closed forms and Gamma-function
 * moments, its handling of non-positive point counts, and gammln against known logarithms.
 */
#include "common/output.hpp"
#include "numerical_library/quadrature/gauss_laguerre.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace gl = sq3::gausslaguerre;

namespace {

TEST(GaussLaguerre, TwoPointRuleIsExact) {
    std::vector<double> x(2, -1.0), w(2, -1.0);
    gl::gaulag(2, 0.0, x, w);
    // The nodes are the roots of x^2 - 4x + 2, so 2 - sqrt(2) and 2 + sqrt(2); the smaller node
    // carries the larger weight.
    const double r2 = std::sqrt(2.0);
    EXPECT_NEAR(x[0], 2.0 - r2, 1e-13);
    EXPECT_NEAR(x[1], 2.0 + r2, 1e-13);
    EXPECT_NEAR(w[0], (2.0 + r2) / 4.0, 1e-13);
    EXPECT_NEAR(w[1], (2.0 - r2) / 4.0, 1e-13);

    gl::gaulag(1, 0.0, x, w);
    EXPECT_NEAR(x[0], 1.0, 1e-13);
    EXPECT_NEAR(w[0], 1.0, 1e-13);
}

TEST(GaussLaguerre, TenPointsIntegrateMomentsUpToDegreeNineteen) {
    struct rule {
        int n;
        double alpha;
    };
    for (const rule r : {rule{10, 0.0}, rule{10, 0.5}, rule{12, 1.5}}) {
        std::vector<double> x(static_cast<std::size_t>(r.n)), w(static_cast<std::size_t>(r.n));
        gl::gaulag(r.n, r.alpha, x, w);
        // Nodes must come out strictly ascending, which also rules out one root being found twice.
        for (std::size_t i = 1; i < x.size(); ++i)
            EXPECT_LT(x[i - 1], x[i]);
        // integral of x^(k+alpha) e^-x = Gamma(k + alpha + 1)
        for (int k = 0; k <= 2 * r.n - 1; ++k) {
            double sum = 0.0;
            for (std::size_t i = 0; i < x.size(); ++i)
                sum += w[i] * std::pow(x[i], k);
            const double exact = std::tgamma(k + r.alpha + 1.0);
            // The moments grow factorially, so the ratio is compared to keep the tolerance
            // relative.
            EXPECT_NEAR(sum / exact, 1.0, 1e-10) << "n=" << r.n << " alpha=" << r.alpha << " k=" << k;
        }
    }
}

TEST(GaussLaguerre, NoPointsLeavesArraysUntouched) {
    std::vector<double> x{7.0, 8.0}, w{9.0, 10.0};
    gl::gaulag(0, 0.0, x, w);
    gl::gaulag(-3, 0.0, x, w);
    EXPECT_EQ(x, (std::vector<double>{7.0, 8.0}));
    EXPECT_EQ(w, (std::vector<double>{9.0, 10.0}));
}

TEST(GaussLaguerre, LogGammaMatchesKnownValues) {
    struct point {
        double x;
        double expected;
    };
    for (const point p : {point{1.0, 0.0}, point{2.0, 0.0}, point{0.5, std::log(std::sqrt(std::numbers::pi))},
                          point{5.0, std::log(24.0)}, point{10.5, std::lgamma(10.5)}}) {
        // The tolerance is absolute because the expected logarithm is zero at 1 and 2.
        EXPECT_NEAR(gl::gammln(p.x), p.expected, 1e-9) << p.x;
    }
}

} // namespace
