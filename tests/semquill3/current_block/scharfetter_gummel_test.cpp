// The Bernoulli function and the Scharfetter-Gummel face density of the box
// current equations: against their closed forms, across the switch to the
// series near zero, at arguments where the closed forms overflow, and the
// face density's derivatives against difference quotients.
#include "current_block/setup_current/scharfetter_gummel.hpp"
#include "store_data/physical_data.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sg = sq3::scharfetter_gummel;

namespace {

// x / (e^x - 1) in long double, for |x| where it keeps its digits.
double closed_bernoulli(double x) {
    const long double lx = x;
    return static_cast<double>(lx / std::expm1(lx));
}

TEST(ScharfetterGummel, BernoulliFollowsItsClosedFormAcrossTheSeriesSwitch) {
    for (double x : {-40.0, -5.0, -1.0, -0.1, -1.001e-3, -0.999e-3, -1e-6, 1e-6, 0.999e-3, 1.001e-3, 0.1, 1.0,
                     5.0, 40.0}) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(sg::bernoulli(x), closed_bernoulli(x), 1e-13 * closed_bernoulli(x));
        EXPECT_NEAR(sg::log_bernoulli(x), std::log(closed_bernoulli(x)), 1e-13);
        // d ln B / dx by a central difference of the closed form.
        const double h = 1e-5;
        const double slope =
            (std::log(closed_bernoulli(x + h)) - std::log(closed_bernoulli(x - h))) / (2 * h);
        EXPECT_NEAR(sg::log_bernoulli_slope(x), slope, 1e-8);
    }
}

TEST(ScharfetterGummel, BernoulliLimits) {
    EXPECT_EQ(sg::bernoulli(0.0), 1.0);
    EXPECT_EQ(sg::log_bernoulli(0.0), 0.0);
    EXPECT_DOUBLE_EQ(sg::log_bernoulli_slope(0.0), -0.5);
    // B(-x) = x + B(x): tends to -x for large -x, to 0 for large x, without
    // overflow where e^x does.
    EXPECT_NEAR(sg::bernoulli(-800.0), 800.0, 1e-12 * 800.0);
    const double b800 = sg::bernoulli(800.0);
    EXPECT_TRUE(std::isfinite(b800));
    EXPECT_GE(b800, 0.0);
    EXPECT_NEAR(sg::log_bernoulli(800.0), std::log(800.0) - 800.0, 1e-12 * 800.0);
    EXPECT_NEAR(sg::log_bernoulli(-800.0), std::log(800.0), 1e-12);
    EXPECT_NEAR(sg::log_bernoulli_slope(800.0), 1.0 / 800.0 - 1.0, 1e-15);
    EXPECT_NEAR(sg::log_bernoulli_slope(-800.0), -1.0 / 800.0, 1e-15);
    for (double x : {0.5, 3.0, 30.0})
        EXPECT_NEAR(sg::bernoulli(-x), x + sg::bernoulli(x), 1e-14 * x) << x;
}

// The face density from its definition: the flux of a density e^(a + eta)
// with a linear along the face and n d eta/dx constant, divided by deta.
double face_by_definition(double a1, double a2, double eta1, double eta2) {
    const long double ea =
        (std::exp(static_cast<long double>(-a1)) - std::exp(static_cast<long double>(-a2))) /
        (static_cast<long double>(a2) - a1);
    const long double ee =
        (std::exp(static_cast<long double>(eta2)) - std::exp(static_cast<long double>(eta1))) /
        (static_cast<long double>(eta2) - eta1);
    return static_cast<double>(ee / ea);
}

TEST(ScharfetterGummel, FaceDensityCarriesTheConstantFluxOfTheFace) {
    const struct {
        double a1, a2, eta1, eta2;
    } cases[] = {
        {0.0, 0.3, 0.0, 0.01},  {-2.0, 3.0, 0.5, -0.7},  {5.0, -10.0, 1.0, 1.2},
        {0.0, 20.0, 0.0, -0.5}, {1.0, 1.0001, 0.2, 2.2}, {-3.0, 12.0, 3.0, 9.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a1 << " " << c.a2 << " " << c.eta1 << " " << c.eta2);
        const double n1 = std::exp(c.a1 + c.eta1), n2 = std::exp(c.a2 + c.eta2);
        const double want = face_by_definition(c.a1, c.a2, c.eta1, c.eta2);
        const double deta = c.eta2 - c.eta1;
        const auto v = sg::face_density(n1, n2, deta);
        EXPECT_NEAR(v.density, want, 1e-11 * want);
        EXPECT_NEAR(sg::face_flux(n1, n2, deta), want * deta, 1e-11 * std::abs(want * deta));
        // The face does not depend on which end is first.
        EXPECT_NEAR(sg::face_density(n2, n1, -deta).density, v.density, 1e-12 * v.density);
        // The derivatives by the end densities at fixed deta.
        const double h1 = 1e-6 * n1, h2 = 1e-6 * n2;
        const double d1 =
            (sg::face_density(n1 + h1, n2, deta).density - sg::face_density(n1 - h1, n2, deta).density) /
            (2 * h1);
        const double d2 =
            (sg::face_density(n1, n2 + h2, deta).density - sg::face_density(n1, n2 - h2, deta).density) /
            (2 * h2);
        EXPECT_NEAR(v.d_n1, d1, 1e-6 * (std::abs(d1) + v.density / n1));
        EXPECT_NEAR(v.d_n2, d2, 1e-6 * (std::abs(d2) + v.density / n2));
    }
}

TEST(ScharfetterGummel, FaceDensityLimits) {
    // Equal densities and levels: that density, each end weighing 1/2.
    const auto same = sg::face_density(3.0e21, 3.0e21, 0.0);
    EXPECT_NEAR(same.density, 3.0e21, 1e-12 * 3.0e21);
    EXPECT_NEAR(same.d_n1, 0.5, 1e-12);
    EXPECT_NEAR(same.d_n2, 0.5, 1e-12);
    // No level difference: n1 n2 ln(n2/n1) / (n2 - n1), well below the mean
    // of densities 1e4 apart.
    const double n1 = 1e12, n2 = 1e16;
    const double want = n1 * n2 * std::log(n2 / n1) / (n2 - n1);
    EXPECT_NEAR(sg::face_density(n1, n2, 0.0).density, want, 1e-12 * want);
    EXPECT_LT(want, 0.01 * 0.5 * (n1 + n2));
    // Ratios and level differences past the reach of e^x stay finite.
    for (double deta : {-900.0, -30.0, 0.0, 30.0, 900.0}) {
        const auto v = sg::face_density(1e-150, 1e150, deta);
        EXPECT_TRUE(std::isfinite(v.density) && v.density > 0.0) << deta;
        EXPECT_TRUE(std::isfinite(v.d_n1) && std::isfinite(v.d_n2)) << deta;
    }
}

TEST(ScharfetterGummel, CarrierFaceDensityTakesTheLevelsSignAndTheFloor) {
    const double beta = sq3::physical_data::betav;
    sq3::physical_data::betav = 1.0 / (1.380649e-23 * 300.0);
    const double kt = 1.0 / sq3::physical_data::betav;
    // The electrons' density grows with their level, the holes' falls.
    const double rho1 = -1.0e3, rho2 = -2.0e3; // C/m^3, electrons negative
    const auto el = sg::carrier_face_density(rho1, rho2, 0.0, 0.4 * kt, true, 0.0);
    EXPECT_NEAR(el.density, sg::face_density(1.0e3, 2.0e3, 0.4).density, 1e-12 * el.density);
    const auto hl = sg::carrier_face_density(-rho1, -rho2, 0.0, 0.4 * kt, false, 0.0);
    EXPECT_NEAR(hl.density, sg::face_density(1.0e3, 2.0e3, -0.4).density, 1e-12 * hl.density);
    // Ends below the floor, or not a number, take the floor.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NEAR(sg::carrier_face_density(nan, 0.0, 0.0, 0.0, true, 5.0).density, 5.0, 1e-12);
    EXPECT_NEAR(sg::carrier_face_density(1e-3, 1e-3, 0.0, 0.0, true, 5.0).density, 5.0, 1e-12);
    sq3::physical_data::betav = beta;
}

} // namespace
