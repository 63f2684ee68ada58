// The functions of the special models that their flow-scheme runs do not
// show one by one: the imaginary error function and the confinement weights
// of the Raman model, against closed forms and tabulated values.
#include "electronic_structure/TightBinding/tight_binding/raman.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace sq3::mod_raman;

TEST(RamanModel, ImaginaryErrorFunction) {
    // erfi(x) = 2/sqrt(pi) * integral_0^x exp(t^2) dt, reference values from its
    // series summed to 80 terms in extended precision.
    struct point {
        double x, value;
    };
    for (const point p : {point{0.0, 0.0}, point{0.5, 0.6149520946965109}, point{1.0, 1.6504257587975424},
                          point{2.0, 18.564802414575553}, point{-1.0, -1.6504257587975424}})
        EXPECT_NEAR(erfi(p.x), p.value, 1e-13 * std::max(1.0, std::abs(p.value))) << p.x;
}

TEST(RamanModel, ConfinementWeights) {
    const double l = 100e-9, a0 = 0.543e-9, r = l / a0, q = 0.05;
    const double gauss = std::exp(-q * q * r * r / (16.0 * M_PI * M_PI));
    EXPECT_NEAR(c_squared(q, a0, l, "sphere              "), gauss, 1e-15);
    const double x = q * r / (4.0 * std::sqrt(2.0 * M_PI));
    EXPECT_NEAR(c_squared(q, a0, l, "thin_film"), gauss * (1.0 + erfi(x) * erfi(x)), 1e-12);
    EXPECT_DOUBLE_EQ(c_squared(0.0, a0, l, "thin_film"), 1.0);
    EXPECT_DOUBLE_EQ(phonondispersioncurve(1.0, 1.714e9, 1.0e9, false), std::sqrt(1.714e9));
}

} // namespace
