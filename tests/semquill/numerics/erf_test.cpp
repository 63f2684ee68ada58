// The error function family: values at the range borders and in the asymptotic branches, and a sweep
// against the C library's erf and erfc.
#include <gtest/gtest.h>

#include <cmath>

#include "numerics/erf.hpp"

TEST(Erf, ValuesOfEveryBranch) {
    const struct {
        int kind; // 0 erf, 1 erfc, 2 erfcx
        double x, expected;
    } cases[] = {
        {0, 0.0, 0.0},
        {1, 0.0, 1.0},
        {2, 0.0, 1.0},
        {0, 1e-17, 1.1283791670955126e-17},
        {0, 6.0, 1.0},
        {0, -6.0, -1.0},
        {0, 30.0, 1.0},
        {1, 26.6, 0.0},
        {1, -30.0, 2.0},
        {2, 7e7, 0.5641895835477563 / 7e7},
        {2, 1e7, 5.641895835477535e-8},
        {2, -27.0, 1.79e308},
        {2, 3e307, 0.0},
    };
    const char* names[] = {"erf", "erfc", "erfcx"};
    for (const auto& c : cases) {
        const double value = c.kind == 0   ? semquill::erf(c.x)
                             : c.kind == 1 ? semquill::erfc(c.x)
                                           : semquill::erfcx(c.x);
        EXPECT_EQ(value, c.expected) << names[c.kind] << "(" << c.x << ")";
        double viaCore = -7;
        semquill::erf_core(c.x, viaCore, c.kind);
        EXPECT_NEAR(viaCore, c.expected, 1e-16 * std::fabs(c.expected))
            << "erf_core kind " << c.kind << " x " << c.x;
    }
}

TEST(Erf, RangeBordersJoinSmoothly) {
    // erf and erfcx vary slowly at the borders, so the neighbouring doubles on either side must agree to
    // rounding; erfc falls too fast there for such a check and is covered by the sweep below.
    for (double border : {0.46875, 4.0}) {
        for (double sign : {1.0, -1.0}) {
            const double below = sign * std::nextafter(border, 0.0);
            const double above = sign * std::nextafter(border, 10.0);
            EXPECT_NEAR(semquill::erf(below), semquill::erf(above), 2e-15 * std::fabs(semquill::erf(above)))
                << below;
        }
        const double below = std::nextafter(border, 0.0);
        const double above = std::nextafter(border, 10.0);
        EXPECT_NEAR(semquill::erfcx(below), semquill::erfcx(above), 2e-15 * semquill::erfcx(above)) << border;
    }
}

TEST(Erf, AgreesWithTheCLibraryOverTheWholeRange) {
    const int n = 100000;
    double worstErf = 0, worstErfc = 0, worstErfcx = 0;
    for (int i = 0; i <= n; ++i) {
        const double x = -26 + 52.0 * i / n;
        const double e = std::erf(x);
        const double ec = std::erfc(x);
        if (std::fabs(e) > 1e-300)
            worstErf = std::max(worstErf, std::fabs(semquill::erf(x) - e) / std::fabs(e));
        if (ec > 1e-300) worstErfc = std::max(worstErfc, std::fabs(semquill::erfc(x) - ec) / ec);
        // erfcx against exp(x^2) erfc(x) where that product is still accurate.
        if (x < 5 && x > -5) {
            const double ex = std::exp(x * x) * ec;
            worstErfcx = std::max(worstErfcx, std::fabs(semquill::erfcx(x) - ex) / ex);
        }
    }
    EXPECT_LT(worstErf, 5e-15);
    EXPECT_LT(worstErfc, 5e-15);
    EXPECT_LT(worstErfcx, 1e-13);
}
