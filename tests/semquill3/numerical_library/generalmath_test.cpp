/*
 * Checks small numerical routines against values that can be worked out by hand: grids and control
 * volumes, residuals, quadratic roots, vector and matrix operations, line shapes, factorials and a
 * polylogarithm series, and at the end two printing helpers. Bad input is expected to print a
 * message and then throw sq3::stop_exception. For those cases stopped_output runs the call under
 * an output capture and hands back the text, which the test compares whole or searches with
 * contains. The tests share no mutable state, so their order does not matter.
 */
#include "common/output.hpp"
#include "common/stop.hpp"
#include "numerical_library/integration/generalmath.hpp"
#include "numerical_library/integration/testclasses.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace gm = sq3::generalmath;

namespace {

// Runs f, which must stop the run, and returns what it printed.
std::string stopped_output(const std::function<void()>& f) {
    // The capture must exist before f runs, so that it holds what f printed up to the throw. If f
    // does not throw, EXPECT_THROW records a failure but the text is still returned.
    sq3::out::capture cap;
    EXPECT_THROW(f(), sq3::stop_exception);
    return cap.str();
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(GeneralMathGrid, SpacingGridAndControlVolumes) {
    // One point has no interval, so the spacing is 0 instead of a division by n - 1 = 0.
    EXPECT_EQ(gm::getgridspacing(0.0, 1.0, 1), 0.0);
    // Starts at a value no check expects, so the 0 below proves that setupgridarray wrote it.
    double spacing = -1.0;
    std::vector<double> one(1);
    // A single point sits on the lower bound 2.5; the upper bound 7.0 has no effect on the result.
    gm::setupgridarray(2.5, 7.0, 1, spacing, one);
    EXPECT_EQ(spacing, 0.0);
    EXPECT_EQ(one[0], 2.5);

    std::vector<double> five(5);
    // Both ends belong to the grid, so 5 points make 4 intervals: 1 / 4 = 0.25. These multiples of
    // 0.25 are exact in binary, which allows the exact comparison.
    gm::setupgridarray(0.0, 1.0, 5, spacing, five);
    EXPECT_EQ(spacing, 0.25);
    EXPECT_EQ(five, (std::vector<double>{0.0, 0.25, 0.5, 0.75, 1.0}));

    const std::vector<double> grid{0.0, 1.0, 3.0};
    std::vector<double> dx(3);
    // A point owns half the distance to its neighbours: (1 - 0)/2 = 0.5 at the left end, (3 - 0)/2
    // = 1.5 in the middle, (3 - 1)/2 = 1.0 at the right end. The sum is the grid length 3.
    gm::determinegridvolumes(grid, dx);
    EXPECT_EQ(dx, (std::vector<double>{0.5, 1.5, 1.0}));
    // one point owns no extent
    std::vector<double> dx1(1, 9.0);
    gm::determinegridvolumes(std::vector<double>{4.0}, dx1);
    EXPECT_EQ(dx1[0], 0.0);
}

TEST(GeneralMathGrid, BadSizesStop) {
    std::string s = stopped_output([] {
        std::vector<double> dx(2);
        gm::determinegridvolumes(std::vector<double>{0, 1, 2}, dx);
    });
    EXPECT_TRUE(
        contains(s, " Error DetermineGridVolumes: SIZE(Grid_dx_V) /=  SIZE(GridV) = NUM_GridPoints\n"));
    EXPECT_TRUE(contains(s, " SIZE(Grid_dx_V) =            2\n"));
    EXPECT_TRUE(contains(s, " NUM_GridPoints  =            3\n"));

    // Zero points stop the run, whereas one point is valid and gives spacing 0.
    s = stopped_output([] { gm::getgridspacing(0, 1, 0); });
    EXPECT_EQ(s, " Error GetGridSpacing: NUM_E_GridPoints  =            0\n"
                 " Nonsense input (if NUM_E_GridPoints <= 0).\n");

    s = stopped_output([] {
        double h;
        // Four places for the five points asked for below.
        std::vector<double> g(4);
        gm::setupgridarray(0, 1, 5, h, g);
    });
    EXPECT_TRUE(contains(s, " SIZE(E_GridV) /= NUM_E_GridPoints  (They must be equal!)\n"));
}

TEST(GeneralMathResidual, RelativeSquaredChange) {
    // (2 - 1)^2 / 2^2 = 0.25: the change is measured against the new vector, which is the first
    // argument.
    EXPECT_EQ(gm::getresidual(std::vector<double>{2.0}, std::vector<double>{1.0}), 0.25);
    // Two zero vectors count as converged: the result is 0, not a stop on 0/0.
    EXPECT_EQ(gm::getresidual(std::vector<double>{0.0, 0.0}, std::vector<double>{0.0, 0.0}), 0.0);
    // no square root: (1^2 + 1^2) / (3^2 + 4^2)
    EXPECT_DOUBLE_EQ(gm::getresidual(std::vector<double>{3.0, 4.0}, std::vector<double>{2.0, 5.0}),
                     2.0 / 25.0);

    std::string s = stopped_output([] {
        // A zero new vector with a nonzero old one has no relative change, so it stops; the
        // message reports 0^2 + 2^2 = 4 for the old vector.
        gm::getresidual(std::vector<double>{0.0, 0.0}, std::vector<double>{0.0, 2.0});
    });
    EXPECT_EQ(s.substr(0, s.find('\n') + 1), " Error GetResidual: Division by zero (vectorV = 0).\n");
    EXPECT_TRUE(contains(s, " DOT_PRODUCT(vector_oldV,vector_oldV) =   4.0000000000000000\n"));
}

TEST(GeneralMathResidual, VectorsOfDifferentLengthStop) {
    // the old vector is shorter: reading it over the length of the new one would run past its end
    std::string s = stopped_output([] {
        gm::getresidual(std::vector<double>{1.0, 2.0, 3.0}, std::vector<double>{1.0});
    });
    EXPECT_TRUE(contains(s, " Error GetResidual: SIZE(vectorV) /= SIZE(vector_oldV)\n"));
    EXPECT_TRUE(contains(s, " SIZE(vectorV)     =            3\n"));
    EXPECT_TRUE(contains(s, " SIZE(vector_oldV) =            1\n"));
}

// The largest change of an iterate keeps a change that is not a number
// wherever it lies: a comparison "change > largest" is false for a NaN, and
// one written "!(change <= largest)" takes the NaN but loses it to the next
// number.
TEST(GeneralMathResidual, LargestChangeKeepsANumberThatIsNot) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> zero(3, 0.0);
    // The old vector is zero, so the changes are the entries themselves; the sign is dropped, and
    // -0.3 counts as 0.3.
    EXPECT_EQ(gm::largest_change(std::vector<double>{0.1, -0.3, 0.2}, zero), 0.3);
    EXPECT_EQ(gm::largest_change(std::vector<double>{}, std::vector<double>{}), 0.0);
    // The NaN lies in the middle, first and last in turn. With "!(change <= largest)" the first
    // vector would go 0.1, NaN, 0.2, because 0.2 <= NaN is false as well; only the last position
    // would survive.
    for (const std::vector<double>& v :
         {std::vector<double>{0.1, nan, 0.2}, std::vector<double>{nan, 0.1, 0.2},
          std::vector<double>{0.1, 0.2, nan}})
        EXPECT_TRUE(std::isnan(gm::largest_change(v, zero)));
    const std::string s = stopped_output([] {
        gm::largest_change(std::vector<double>{1.0, 2.0}, std::vector<double>{1.0});
    });
    EXPECT_TRUE(contains(s, " Error largest_change: SIZE(vectorV) /= SIZE(vector_oldV)\n"));
}

TEST(GeneralMathQuadratic, RealRoots) {
    struct row {
        double a, b, c, r1, r2;
    };
    // The root with the plus sign comes first: for 2, -3, 1 the discriminant is 1 and the roots
    // are (3 + 1)/4 = 1 and (3 - 1)/4 = 0.5.
    const row rows[] = {
        {1, 0, -4, 2, -2},
        {1, 2, 1, -1, -1},
        {2, -3, 1, 1, 0.5},
    };
    for (const auto& r : rows) {
        std::array<double, 2> roots{};
        gm::quadraticequation(r.a, r.b, r.c, roots);
        EXPECT_DOUBLE_EQ(roots[0], r.r1) << r.a << " " << r.b << " " << r.c;
        EXPECT_DOUBLE_EQ(roots[1], r.r2) << r.a << " " << r.b << " " << r.c;
    }
    // a discriminant of -1e-14 counts as a double root: b^2 = 1, 4ac = 1 + 1e-14
    std::array<double, 2> roots{};
    gm::quadraticequation(1.0, 1.0, 0.25 + 0.25e-14, roots);
    EXPECT_DOUBLE_EQ(roots[0], -0.5);
    EXPECT_DOUBLE_EQ(roots[1], -0.5);
}

TEST(GeneralMathQuadratic, FailuresStop) {
    std::string s = stopped_output([] {
        std::array<double, 2> r;
        gm::quadraticequation(1, 0, 1, r);
    });
    EXPECT_TRUE(contains(s, " Error QuadraticEquation: Discriminant is smaller than zero: b^2 - 4ac < 0\n"));
    EXPECT_TRUE(contains(s, " < 0, i.e.\n"));
    // a = 0 is tested after the discriminant
    s = stopped_output([] {
        std::array<double, 2> r;
        // With b = 1 the discriminant is 1, so that test passes and only the message about a is
        // printed.
        gm::quadraticequation(0, 1, 1, r);
    });
    EXPECT_EQ(s, " Error QuadraticEquation: a must not be zero.\n a =   0.0000000000000000\n");

    std::array<std::complex<double>, 2> roots;
    // The complex version accepts the discriminant -4 that stops the real one, and gives +i before
    // -i.
    gm::quadraticequationcomplex(1.0, 0.0, 1.0, roots);
    EXPECT_NEAR(std::abs(roots[0] - std::complex<double>(0, 1)), 0.0, 1e-15);
    EXPECT_NEAR(std::abs(roots[1] - std::complex<double>(0, -1)), 0.0, 1e-15);
    EXPECT_THROW(
        {
            sq3::out::capture cap;
            gm::quadraticequationcomplex(0.0, 1.0, 1.0, roots);
        },
        sq3::stop_exception);
}

TEST(GeneralMathVectors, NormsProductsTraces) {
    using c = std::complex<double>;
    const std::vector<c> v{c(3, 4), c(0, 0)};
    EXPECT_DOUBLE_EQ(gm::getlength_ofvector_c(v), 5.0);
    // The weights enter under the root: sqrt(4 * 25 + 1 * 0) = 10.
    EXPECT_DOUBLE_EQ(gm::getnorm(v, std::vector<double>{4.0, 1.0}), 10.0);
    EXPECT_EQ(gm::getlength_ofvector_r(std::vector<double>{}), 0.0);

    std::vector<double> zero(3, 0.0);
    // A zero vector stays as it is; dividing by its length would fill it with NaN.
    gm::normalizevector_r(zero);
    EXPECT_EQ(zero, std::vector<double>(3, 0.0));
    std::vector<c> zc(2);
    gm::normalizevector_c(zc);
    EXPECT_EQ(zc[0], c(0, 0));
    std::vector<double> r{3, 4};
    gm::normalizevector_r(r);
    EXPECT_DOUBLE_EQ(r[0], 0.6);

    EXPECT_EQ(gm::crossproduct({1, 0, 0}, {0, 1, 0}), (sq3::vector3{0, 0, 1}));
    EXPECT_EQ(gm::tripleproduct({1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 1.0);
    EXPECT_EQ(gm::getdeterminant({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}), 1.0);
    // The matrix is triangular, so the determinant is the diagonal product 2 * 3 * 4 = 24.
    EXPECT_EQ(gm::getdeterminant({{{2, 0, 0}, {0, 3, 0}, {1, 1, 4}}}), 24.0);

    sq3::matrix<double> empty(0, 0);
    EXPECT_EQ(gm::tr_r(empty), 0.0);
    sq3::matrix<c> m(2, 2);
    // Matrix indices start at 1, so these two entries are the whole diagonal.
    m(1, 1) = c(1, 1);
    m(2, 2) = c(2, -3);
    EXPECT_EQ(gm::tr_c(m), c(3, -2));

    std::string s = stopped_output([] {
        sq3::matrix<double> rect(2, 3);
        gm::tr_r(rect);
    });
    EXPECT_EQ(s, " Error Trace (Tr): Real matrix is not a square matrix.\n"
                 " dimension N = SIZE(matrixM(:,1)) =            2\n"
                 "               SIZE(matrixM(1,:)) =            3\n");
}

TEST(GeneralMathFunctions, LineShapesAnglesParity) {
    // a Lorentzian of full width gamma has its half maximum at x0 +- gamma/2
    EXPECT_DOUBLE_EQ(gm::lorentzian(1.5, 1.0, 1.0), 0.5 * gm::lorentzian(1.0, 1.0, 1.0));
    // The peak height is 2 / (pi * gamma), which is 1/pi for gamma = 2.
    EXPECT_DOUBLE_EQ(gm::lorentzian(1.0, 1.0, 2.0), gm::one_over_pi);
    EXPECT_DOUBLE_EQ(gm::gaussiandistribution(0.0, 0.0, 1.0), 1.0 / gm::sqrt_two_pi);
    // A negative sigma flips the sign of the result: it is squared in the exponent but not in the
    // prefactor.
    EXPECT_DOUBLE_EQ(gm::gaussiandistribution(0.3, 0.1, -0.5), -gm::gaussiandistribution(0.3, 0.1, 0.5));
    std::string s = stopped_output([] { gm::gaussiandistribution(1.0, 0.0, 0.0); });
    EXPECT_TRUE(contains(s, " Error GaussianDistribution: Division by zero.\n x,center,sigma = "));

    EXPECT_DOUBLE_EQ(gm::getradiantfromdegree(180.0), gm::pi);
    EXPECT_DOUBLE_EQ(gm::getdegreefromradiant(gm::pi / 2), 90.0);
    EXPECT_DOUBLE_EQ(gm::getradiant_in_pi(gm::pi / 4), 0.25);
    // In C++ -3 % 2 is -1, so a parity test that compares the remainder with 1 would miss negative
    // odd numbers.
    EXPECT_TRUE(gm::is_odd(-3));
    EXPECT_FALSE(gm::is_odd(4));
    EXPECT_TRUE(gm::is_even(0));
    EXPECT_FALSE(gm::is_even(-7));
}

TEST(GeneralMathFunctions, FactorialHoldsThirtyFactorial) {
    EXPECT_EQ(gm::factorial(0), 1.0);
    EXPECT_EQ(gm::factorial(12), 479001600.0);
    // 13! and 20! no longer fit 32 bits; 20! is the last to fit 64 bits
    EXPECT_EQ(gm::factorial(13), 6227020800.0);
    EXPECT_EQ(gm::factorial(20), 2432902008176640000.0);
    // 30! needs more bits than a double holds, so the ratio is compared, not the value.
    EXPECT_NEAR(gm::factorial(30) / 2.652528598121910586e32, 1.0, 1e-15);
    // 170! is about 7.3e306 and is the last factorial below the double limit of about 1.8e308; 171
    // must stop instead of returning infinity.
    EXPECT_TRUE(std::isfinite(gm::factorial(170)));

    std::string s = stopped_output([] { gm::factorial(-1); });
    EXPECT_EQ(s, " Error Factorial: n < 0! n =           -1\n");
    EXPECT_THROW(
        {
            sq3::out::capture cap;
            gm::factorial(171);
        },
        sq3::stop_exception);
}

TEST(GeneralMathFunctions, PolylogSeries) {
    // polylog prints a line per term, so the capture also keeps the 2000 lines of the last call
    // out of the test log.
    sq3::out::capture cap;
    // The terms are x^k / k^s: 0.5, then 0.25/4 = 0.0625, then 0.125/9.
    EXPECT_DOUBLE_EQ(gm::polylog(2, 0.5, 3), 0.5 + 0.0625 + 0.125 / 9.0);
    EXPECT_EQ(cap.str(), " k,PolyLog =            1  0.50000000000000000\n"
                         " k,PolyLog =            2  0.56250000000000000\n"
                         " k,PolyLog =            3  0.57638888888888884\n");
    EXPECT_EQ(gm::polylog(2, 0.5, 0), 0.0);
    // k^s past the 32-bit range (2000^3 = 8e9) must not wrap around: with x = 1
    // and s = 3 every term is positive and the sum approaches zeta(3)
    double li3 = gm::polylog(3, 1.0, 2000);
    // The terms left out after k = 2000 add up to about 1 / (2 * 2000^2) = 1.25e-7, just inside
    // the tolerance.
    EXPECT_NEAR(li3, 1.2020569031595942, 1.3e-7);
}

TEST(GeneralMathTestClasses, PrintRealValue) {
    sq3::out::capture cap;
    // Both calls write to the same capture, so the comparison fixes the order of the lines as well
    // as their text.
    sq3::testclasses::checkrealorcomplex(1.5);
    sq3::testclasses::checkrealorcomplexsimple(1.5);
    EXPECT_EQ(cap.str(), "    real number =   1.5000000000000000\n"
                         " complex number =   1.5000000000000000\n"
                         "  1.5000000000000000\n"
                         "    real number =   1.5000000000000000\n");
}

} // namespace
