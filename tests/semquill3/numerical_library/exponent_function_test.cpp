/*
 * Checks two elementwise functions over a vector against closed forms: exponentv, whose text flag
 * picks the formula, and fermi_trap_levelv, which also takes a factor g per element. Single
 * arguments go through a one-element vector, so scalar rows use the same entry point as whole
 * vectors. Extreme arguments, NaN, empty input and unknown flags are covered too; an unknown flag
 * must print a message and stop.
 */
#include "numerical_library/fermi_functions/exponent_function.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace sq3::exponent_function;

namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();

double one(double x, const char* flag) {
    const std::vector<double> v{x};
    return exponentv(v, flag).at(0);
}

TEST(ExponentV, GuardsAndLimits) {
    struct row {
        const char* flag;
        double x;
        double expected;
    };
    // The two long constants are exp(698.7827...) and its reciprocal: "exp" is held between them,
    // so 698.8 already gives the upper one. For "bern", x / (exp(x) - 1), x = 1e-17 needs the
    // limit 1 - x/2, because exp(x) rounds to 1 and the plain quotient would divide by zero.
    const row rows[] = {
        {"exp", 1e6, 3.0024532851148425e303},
        {"exp", nan, 3.0024532851148425e303},
        {"exp", 698.8, 3.0024532851148425e303},
        {"exp", -1e6, 3.330609688276134e-304},
        {"exp", 698.782712893384, std::exp(698.782712893384)},
        {"exp   ", 1.0, std::exp(1.0)},
        {"fermi", 0.0, 0.5},
        {"fermi", -800.0, 1.0},
        {"fermi", 800.0, 3.330609688276134e-304 / (1.0 + 3.330609688276134e-304)},
        {"bern", 0.0, 1.0},
        {"bern", 1e-17, 1.0 - 0.5e-17},
        {"bern", -1000.0, 1000.0},
        {"bern", 1.0, 1.0 / (std::exp(1.0) - 1.0)},
        {"bernexp", 1000.0, 1000.0},
        {"bernexp", 0.0, 1.0},
        {"bernexp", -2.0, -2.0 * std::exp(-2.0) / (std::exp(-2.0) - 1.0)},
        {"lnexp", 708.79, 708.79},
        {"lnexp", 700.0, 700.0},
        {"lnexp", -40.0, std::exp(-40.0)},
        {"lnexp", 0.0, std::log(2.0)},
    };
    for (const auto& r : rows)
        EXPECT_DOUBLE_EQ(one(r.x, r.flag), r.expected) << r.flag << " " << r.x;
    // a NaN under "fermi" is the value of a very large x
    EXPECT_NEAR(one(nan, "fermi"), one(800.0, "fermi"), 1e-318);
}

TEST(ExponentV, BernoulliFormsAreMirrorsAndNaNStaysNaN) {
    // x exp(x) / (exp(x) - 1) equals -x / (exp(-x) - 1), so "bernexp" at x must equal "bern" at
    // -x.
    for (double x : {-30.0, -1.0, -1e-10, 1e-10, 0.5, 20.0})
        EXPECT_NEAR(one(x, "bernexp"), one(-x, "bern"), 1e-15 * std::abs(one(x, "bernexp"))) << x;
    EXPECT_TRUE(std::isnan(one(nan, "bern")));
    EXPECT_TRUE(std::isnan(one(nan, "bernexp")));
}

TEST(ExponentV, LnexpKeepsRelativeAccuracyForSmallExponentials) {
    // ln(1 + e) with e = exp(-30): e (1 - e/2) to full precision.
    const double e = std::exp(-30.0);
    // Here e is about 9.4e-14. Forming 1 + e first would round it to steps of 2.2e-16 and lose all
    // but about three digits, far outside this tolerance.
    EXPECT_NEAR(one(-30.0, "lnexp"), e * (1.0 - 0.5 * e), 1e-15 * e);
}

TEST(ExponentV, VectorInAndOut) {
    const std::vector<double> x{-1.0, 0.0, 2.0};
    const auto v = exponentv(x, "fermi");
    ASSERT_EQ(v.size(), 3u);
    EXPECT_DOUBLE_EQ(v[0], 1.0 / (1.0 + std::exp(-1.0)));
    EXPECT_DOUBLE_EQ(v[2], 1.0 / (1.0 + std::exp(2.0)));
    EXPECT_TRUE(exponentv(std::vector<double>{}, "exp").empty());
}

TEST(ExponentV, UnknownFlagListsTheFlagsAndStops) {
    // Case and leading blanks count, whereas the trailing blanks of "exp   " are accepted in the
    // table above.
    for (const char* flag : {"Exp", "EXP", " exp"}) {
        sq3::out::capture cap;
        // The input is empty, so the flag has to be checked even when there is no element to
        // compute.
        EXPECT_THROW(exponentv(std::vector<double>{}, flag), sq3::stop_exception);
        const std::string s = cap.str();
        EXPECT_NE(s.find(std::string("Error exponentV: ") + flag + " is not a valid keyword."),
                  std::string::npos)
            << s;
        EXPECT_NE(s.find("Possible flags are:"), std::string::npos);
        EXPECT_NE(s.find("  lnexp   ...  valueV = ln(1+exp(x))"), std::string::npos);
    }
}

TEST(FermiTrapLevelV, OccupancyAndDerivative) {
    const std::vector<double> x{0.0, 0.0, -1e6, 1.5};
    const std::vector<double> g{1.0, 2.0, 2.0, 4.0};
    const auto fc = fermi_trap_levelv(x, g, "fc");
    EXPECT_DOUBLE_EQ(fc[0], 0.5);
    EXPECT_DOUBLE_EQ(fc[1], 1.0 / 3.0);
    // The term 2 exp(-708.78) vanishes beside 1, so the expected occupancy is exactly 1 in double
    // precision.
    EXPECT_DOUBLE_EQ(fc[2], 1.0 / (2.0 * std::exp(-708.782712893384) + 1.0));
    EXPECT_DOUBLE_EQ(fc[3], 1.0 / (1.0 + 4.0 * std::exp(1.5)));
    const auto df = fermi_trap_levelv(x, g, "df");
    EXPECT_DOUBLE_EQ(df[0], -0.25);
    // The numerator carries no factor g. Entry 0 cannot show this, since g = 1 there gives -1/4
    // either way; g = 4 does.
    EXPECT_DOUBLE_EQ(df[3], -std::exp(1.5) / std::pow(1.0 + 4.0 * std::exp(1.5), 2));
    sq3::out::capture cap;
    EXPECT_THROW(fermi_trap_levelv(x, g, "fd"), sq3::stop_exception);
    EXPECT_NE(cap.str().find("Error in fermi_trap_levelV: ch must be 'fc' or 'df'."), std::string::npos);
}

} // namespace
