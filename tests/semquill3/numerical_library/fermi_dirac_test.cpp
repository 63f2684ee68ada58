/*
 * Checks the Fermi-Dirac integrals by holding the rational approximations, the general algorithm
 * and the entry points that choose between them against each other and against stored reference
 * values. A constant table pairs each approximation with its order, so one loop can send the same
 * argument through both methods. Deviations are relative, and the algorithm is mostly asked for
 * the same accuracy throughout. Tests that expect messages hold an output capture while they call
 * the library and compare its text with the returned codes. One test also reads a reference table
 * from the test data directory and cannot run without it. The last tests cover the series' special
 * functions, far negative orders, and the guards of the derivative and the exponential.
 */
#include "numerical_library/fermi_functions/fermi_functions.hpp"
#include "numerical_library/fermi_functions/fmdirac.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>

using namespace sq3;
using namespace sq3::fermi_functions;

namespace {

// Both the accuracy requested from the algorithm and, in the table test, the bound on its error.
// It must stay above the machine precision (about 2.2e-16), since a smaller request such as 1e-17
// is refused with code 1.
constexpr double relerr = 1e-14;
// The reference b must not be zero. A NaN in either argument gives NaN, which fails every
// EXPECT_LT, and a wrong sign gives about 2, so neither passes as agreement.
double rel(double a, double b) {
    return std::abs(a / b - 1.0);
}

// The order and the function pointer of a row must belong to the same integral, because the tests
// pass one to fermid and call the other at the same x.
struct order_row {
    const char* name;
    double ord;
    double (*approx)(double);
    // With j = ord; for j = 1/2 this is (1 - 0.70711) * 2.61238 = 0.76515.
    double at_zero;   // (1 - 2^-j) zeta(j+1)
    double tolerance; // agreement of approximation and algorithm over the table
};
// The rational approximations promise about 2e-12 relative (Antia's sets; F_{-1/2}
// reaches 2.8e-12 near x = 33) and 3e-14 for F_{-3/2}; the algorithm is asked for
// 1e-14 and meets it.
const order_row orders[] = {
    {"-3/2", -1.5, fmdirac::fd_m3half, 0.38010481260968402, 5e-14},
    {"-1/2", -0.5, fmdirac::fd_mhalf, 0.60489864342163037, 3e-12},
    {"1/2", 0.5, fmdirac::fd_phalf, 0.76514702462540795, 3e-12},
    {"3/2", 1.5, fmdirac::fd_p3half, 0.86719988901218864, 3e-12},
};

// The integer counter puts 5001 points at steps of 0.03 without accumulating rounding. The grid
// steps over the branch points 0 and 2 (it has -0.02 and 0.01, 1.99 and 2.02), which are tested
// separately.
TEST(FermiDirac, RationalApproximationsAgreeWithTheAlgorithmFromMinus50To100) {
    for (const auto& o : orders) {
        double worst = 0.0, where = 0.0;
        for (int i = -5000; i <= 10000; i += 3) {
            const double x = i / 100.0;
            const fd_result r = fermid(o.ord, x, relerr);
            // ASSERT leaves the whole test, so a failed evaluation also ends the scan of the
            // remaining orders.
            ASSERT_EQ(r.ierr, 0) << o.name << " at " << x;
            const double e = rel(o.approx(x), r.fd);
            if (e > worst) worst = e, where = x;
        }
        // One check per order on the largest deviation reports a single line with its place
        // instead of thousands.
        EXPECT_LT(worst, o.tolerance) << "order " << o.name << " worst at x = " << where;
    }
}

// Asked for 1e-14, the algorithm must deliver it for the orders the density code
// uses, over the whole range of reduced energies. The table holds 30-digit
// values; its extra points sit where a series once stopped early (x near -0.5,
// -0.28, -1.09, -1.36) and where the asymptotic expansion once stopped short
// (x near 26 to 31).
TEST(FermiDirac, GeneralAlgorithmMeetsTheRequestFromMinus50To100) {
    // SEMQUILL_TEST_DATA_DIR has to be defined by the build.
    std::ifstream in(std::filesystem::path(SEMQUILL_TEST_DATA_DIR) / "semquill3" / "numerical_library" /
                     "fermi_dirac_reference.dat");
    ASSERT_TRUE(in) << "reference table missing";
    sq3::out::capture cap;
    int rows = 0;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        double ord = 0.0, x = 0.0, value = 0.0;
        // A line without three readable numbers ends the test, so the zeros set above are never
        // compared as if they were data.
        ASSERT_TRUE(fields >> ord >> x >> value) << line;
        const fd_result r = fermid(ord, x, relerr);
        ++rows;
        EXPECT_EQ(r.ierr, 0) << "order " << ord << " x " << x;
        EXPECT_LT(rel(r.fd, value), relerr) << "order " << ord << " x " << x;
    }
    // A truncated or empty table would otherwise pass, as the loop would have nothing to check.
    EXPECT_GT(rows, 600);
    EXPECT_EQ(cap.str(), "");
}

TEST(FermiDirac, NotANumberInGivesNotANumberOutAndACode) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct row {
        double ord, x;
    };
    // integer orders take the closed forms, the others the series
    const row rows[] = {{0.0, nan}, {-1.0, nan}, {-4.0, nan}, {1.0, nan},
                        {0.5, nan}, {-1.5, nan}, {nan, 1.0}};
    // A new capture for each row lets the message be compared in full, which also shows that it is
    // printed exactly once.
    for (const auto& r : rows) {
        sq3::out::capture cap;
        const fd_result f = fermid(r.ord, r.x, relerr);
        EXPECT_TRUE(std::isnan(f.fd)) << r.ord << " " << r.x;
        EXPECT_EQ(f.ierr, 5) << r.ord << " " << r.x;
        EXPECT_EQ(cap.str(), " FERMID:  Input error:  ORD or X is not a number\n");
    }
    struct incomplete_row {
        double ord, x, b;
    };
    // Order -2 gives 0 for ordinary arguments, as IncompleteIntegral checks; its row here requires
    // that a NaN in x takes precedence over that special value.
    for (const auto& r : {incomplete_row{0.5, nan, 1.0}, incomplete_row{-2.0, nan, 1.0},
                          incomplete_row{0.5, 1.0, nan}, incomplete_row{nan, 2.0, 1.0}}) {
        sq3::out::capture cap;
        const fd_result f = ferinc(r.ord, r.x, r.b, relerr);
        EXPECT_TRUE(std::isnan(f.fd)) << r.ord << " " << r.x << " " << r.b;
        EXPECT_EQ(f.ierr, 5);
        EXPECT_EQ(cap.str(), " FERINC:  Input error:  ORD, X or B is not a number\n");
    }
    // the entry points stop on the code instead of passing NaN on
    sq3::out::capture cap;
    EXPECT_THROW(fermi0_0(nan, relerr), sq3::stop_exception);
    // Searched for rather than compared in full, because this is not the whole of the captured
    // text.
    EXPECT_NE(cap.str().find(" Error fermi0_0: FERMID ierr=            5\n"), std::string::npos) << cap.str();

    EXPECT_TRUE(std::isnan(fmdirac::fd_mone(nan)));
    EXPECT_TRUE(std::isnan(fmdirac::fd_fermi(nan)));
    // e^-800 would underflow to zero; the guard keeps the result positive.
    EXPECT_EQ(fmdirac::fd_mone(-800.0), fmdirac::exp_m700);
    EXPECT_EQ(fmdirac::fd_mone(800.0), 1.0);
}

TEST(FermiDirac, ZeroOrderApproximationKeepsItsDigitsWhereExpIsSmall) {
    // ln(1 + exp(x)) to 30 digits, across the branches at -45, -6 and 45, at
    // arguments that are exact doubles
    struct row {
        double x, value;
    };
    // At -44.875, e^x is about 3e-20 and 1 + e^x rounds to 1, so a plain log(1 + exp(x)) would
    // return 0. Arguments must be exact doubles, because for negative x a rounding of x reappears
    // as a relative error of the value; -5.9990234375 is -6 + 1/1024.
    const row rows[] = {
        {-44.875, 3.2436585014245928719e-20}, {-20, 2.0611536203143807032e-9},
        {-6.5, 1.5023101597542838136e-3},     {-5.9990234375, 2.4781009852861832857e-3},
        {-5.5, 4.0784432705707208915e-3},     {-3, 4.8587351573742058759e-2},
        {-1, 3.1326168751822283405e-1},       {0.5, 9.7407698418010668087e-1},
        {10, 1.0000045398899216865e+1},       {44.875, 44.875},
    };
    for (const auto& r : rows)
        EXPECT_LT(rel(fmdirac::fd_zero(r.x), r.value), 5e-16) << r.x;
}

TEST(FermiDirac, RationalApproximationsReachTheirStatedAccuracy) {
    // The worst points found on a fine scan against 30-digit values; the bounds
    // are the ones the approximations are documented with.
    struct row {
        double (*approx)(double);
        double x, value, bound;
    };
    // Stored values keep the general algorithm out of this check, so an error common to both
    // methods cannot hide here.
    const row rows[] = {
        {fmdirac::fd_m3half, 3.865, 3.1369673931767218832e-1, 2.5e-14},
        {fmdirac::fd_mhalf, 32.954, 6.4750626360627977936, 2.9e-12},
        {fmdirac::fd_mhalf, 2.2475, 1.566101374247453054, 2.9e-12},
        {fmdirac::fd_phalf, 2.0275, 2.8641473074238348678, 1.2e-12},
        {fmdirac::fd_phalf, 1.9995, 2.8229891823770655029, 1.2e-12},
        {fmdirac::fd_p3half, 1.9705, 4.0827500425415061743, 7.5e-13},
        {fmdirac::fd_p3half, 2.0, 4.1654144598683216585, 7.5e-13},
    };
    for (const auto& r : rows)
        EXPECT_LT(rel(r.approx(r.x), r.value), r.bound) << r.x;
}

TEST(FermiDirac, ValuesAtZero) {
    // This pins the approximation's own result, not the exact integral: it differs from the
    // 0.38010481260968402 in the table by about 2.1e-14 relative, within that row's 5e-14.
    EXPECT_EQ(fmdirac::fd_m3half(0.0), 0.38010481260967605);
    for (const auto& o : orders) {
        EXPECT_LT(rel(o.approx(0.0), o.at_zero), 1e-12) << o.name;
        EXPECT_LT(rel(fermid(o.ord, 0.0, relerr).fd, o.at_zero), 1e-13) << o.name;
        EXPECT_LT(rel(o.approx(0.0), fermid(o.ord, 0.0, relerr).fd), 1e-12) << o.name;
    }
}

TEST(FermiDirac, ApproximationsAreContinuousAtTheirBranchPoints) {
    // The direction handed to nextafter, not a neighbour itself. The result is the largest double
    // below the branch point, for 0 the smallest negative subnormal, so the two calls fall on
    // either side of the split.
    const double nextbelow = -std::numeric_limits<double>::infinity();
    for (double b : {0.0, 4.0, 20.0})
        EXPECT_LT(rel(fmdirac::fd_m3half(std::nextafter(b, nextbelow)), fmdirac::fd_m3half(b)), 3e-14) << b;
    for (auto f : {fmdirac::fd_mhalf, fmdirac::fd_phalf, fmdirac::fd_p3half})
        EXPECT_LT(rel(f(std::nextafter(2.0, nextbelow)), f(2.0)), 1e-12);
}

TEST(FermiDirac, ApproximationsFarOut) {
    for (const auto& o : orders) {
        // exp(-750) is zero in double precision, so a positive result shows that the guard value
        // is in use.
        const double v = o.approx(-750.0);
        EXPECT_GT(v, 0.0) << o.name;
        EXPECT_LT(rel(v, fmdirac::exp_m700), 1e-12) << o.name;
        // finite and to about twelve digits the integral (x^(j+1)/Gamma(j+2) with its
        // first correction, which is still 1e-12 relative here)
        const double big = 1e6;
        EXPECT_LT(rel(o.approx(big), fermid(o.ord, big, relerr).fd), 1e-12) << o.name;
        // The leading term alone leaves out a relative correction of pi^2/6 * j(j+1) / x^2. For j
        // = 3/2 and x = 1e6 that is 6.2e-12, hence a bound of 1e-11 here and not 1e-12.
        EXPECT_LT(rel(o.approx(big), std::pow(big, o.ord + 1) / std::tgamma(o.ord + 2)), 1e-11) << o.name;
        EXPECT_TRUE(std::isnan(o.approx(std::numeric_limits<double>::quiet_NaN()))) << o.name;
    }
}

TEST(FermiDirac, GeneralAlgorithmAgainstReferenceValues) {
    // -Li_{j+1}(-e^x) to 30 digits.
    struct row {
        double ord, x, value;
    };
    // The negative values at order -2.5 are genuine. Dividing by the reference makes the
    // comparison cover the sign as well.
    const row rows[] = {
        {-2.5, -20, 2.0611536104223975e-09}, {-2.5, -1.5, 0.12497529379524008},
        {-2.5, 0.3, 0.08869173596280346},    {-2.5, 1.0, 0.01058879580488982},
        {-2.5, 5.0, -0.03263403743618235},   {-2.5, 40.0, -0.0011194264560871463},
        {-0.3, -1.5, 0.1968418896625919},    {-0.3, 0.3, 0.7784799476836103},
        {-0.3, 1.0, 1.1436463756767703},     {-0.3, 5.0, 3.3443318454219817},
        {-0.3, 40.0, 14.553142145709469},    {0.5, 0.3, 0.964223954840028},
        {0.5, 40.0, 190.45339037568928},     {2.5, -1.5, 0.21894951784609296},
        {2.5, 0.3, 1.2249978002708741},      {2.5, 5.0, 38.361745734018335},
        {2.5, 40.0, 35112.12690346876},      {3.7, 0.3, 1.2904206937493121},
        {3.7, 1.0, 2.5053898707414204},      {3.7, 5.0, 63.37677548746678},
        {3.7, 40.0, 475225.2720190993},      {7.0, -1.5, 0.2229373361232083},
        {7.0, 1.0, 2.691887817200313},       {7.0, 40.0, 172101142.22003505},
    };
    for (const auto& r : rows) {
        const fd_result f = fermid(r.ord, r.x, relerr);
        EXPECT_EQ(f.ierr, 0);
        EXPECT_LT(rel(f.fd, r.value), 1e-12) << r.ord << " " << r.x;
    }
}

TEST(FermiDirac, IntegerOrdersUseClosedForms) {
    for (double x : {-800.0, -3.0, 0.0, 2.5, 800.0}) {
        const fd_result f0 = fermid(0.0, x, relerr), fm1 = fermid(-1.0, x, relerr);
        EXPECT_EQ(f0.ierr, 0);
        EXPECT_EQ(fm1.ierr, 0);
        // exp(800) overflows, so ln(1 + e^x) is replaced by x, which it equals to double precision
        // there. In the Fermi function the overflow at x = -800 is harmless: 1 / (1 + inf) is 0.
        const double ln = x > 700 ? x : std::log1p(std::exp(x)), fermi = 1.0 / (1.0 + std::exp(-x));
        // The tolerance scales with the value; at x = -800 both references are 0, and so is the
        // tolerance, which demands an exact zero.
        EXPECT_NEAR(f0.fd, ln, 1e-15 * ln) << x;
        EXPECT_NEAR(fm1.fd, fermi, 1e-15 * fermi) << x;
        EXPECT_TRUE(std::isfinite(f0.fd) && std::isfinite(fm1.fd));
    }
    // the accelerated series of eta(2), to a few units of the last digit
    EXPECT_NEAR(fermid(1.0, 0.0, relerr).fd, std::numbers::pi * std::numbers::pi / 12.0, 2e-15);
    // Order -2 is the first derivative of the Fermi function, e^x / (1 + e^x)^2, which is 1/4 at
    // 0.
    EXPECT_EQ(fermid(-2.0, 0.0, relerr).fd, 0.25);
    // The second derivative is odd and vanishes at 0, so no relative error can be formed and the
    // bound is absolute.
    EXPECT_NEAR(fermid(-3.0, 0.0, relerr).fd, 0.0, 1e-300);
    // F_{-4} = d^3/dx^3 of the Fermi function, both sides of 0
    for (double x : {-1.3, 0.7}) {
        const double e = std::exp(x);
        EXPECT_LT(rel(fermid(-4.0, x, relerr).fd, e * (1 - 4 * e + e * e) / std::pow(1 + e, 4)), 1e-14) << x;
    }
    // Uses the reflection F_1(x) + F_1(-x) = x^2/2 + pi^2/6, which ties the positive and negative
    // sides together; at x = 3 the sum is 4.5 + 1.6449.
    EXPECT_LT(rel(fermid(1.0, 3.0, relerr).fd,
                  -fermid(1.0, -3.0, relerr).fd + 4.5 + std::numbers::pi * std::numbers::pi / 6),
              1e-15);
}

TEST(FermiDirac, ErrorCodesAndTheirMessages) {
    sq3::out::capture cap;
    const fd_result big = fermid(-150.0, 1.0, relerr);
    EXPECT_EQ(big.ierr, 3);
    EXPECT_EQ(big.fd, 0.0);
    const fd_result tight = fermid(0.5, 1.0, 1e-17);
    EXPECT_EQ(tight.ierr, 1);
    EXPECT_EQ(tight.fd, 0.0);
    EXPECT_EQ(ferinc(0.5, 1.0, -1.0, relerr).ierr, 2);
    // One capture spans the three failing calls, so the text also fixes their order and that each
    // prints a single line.
    EXPECT_EQ(cap.str(), " FDNINT:  order too large:  increase parameter NMAX\n"
                         " FERMID:  Input error:  RELERR is smaller than the machine precision\n"
                         " FERINC:  Input error:  B is lower than zero\n");
    // Underflow counts as success: e^-800 is below the smallest double, and the algorithm returns
    // 0 with code 0 where the approximations return their guard value.
    const fd_result deep = fermid(0.5, -800.0, relerr);
    EXPECT_EQ(deep.ierr, 0);
    EXPECT_EQ(deep.fd, 0.0);
}

TEST(FermiDirac, IncompleteIntegral) {
    struct row {
        double ord, x, b, value;
    };
    // 1/Gamma(j+1) int_b^inf t^j/(exp(t-x)+1) dt by 30-digit quadrature
    const row rows[] = {
        {0.5, 3.0, 1.0, 3.799471548626377},      {0.5, 1.0, 3.0, 0.2856463041410346},
        {1.5, 10.0, 2.0, 99.30329677184254},     {-0.5, 2.0, 0.5, 0.7771630330539759},
        {-0.5, -1.0, 2.0, 0.016305703401260963}, {2.5, 5.0, 5.0, 21.070947772963773},
    };
    for (const auto& r : rows) {
        const fd_result f = ferinc(r.ord, r.x, r.b, relerr);
        EXPECT_EQ(f.ierr, 0);
        EXPECT_LT(rel(f.fd, r.value), 1e-12) << r.ord << " " << r.x << " " << r.b;
    }
    // Exact equality: a lower limit of zero must give the very bits of the complete integral.
    EXPECT_EQ(ferinc(0.5, 1.7, 0.0, relerr).fd, fermid(0.5, 1.7, relerr).fd);
    // The factor 1/Gamma(j+1) is zero at the pole j = -2, while the integral from b = 1 is finite.
    EXPECT_EQ(ferinc(-2.0, 1.0, 1.0, relerr).fd, 0.0);
    // Order 0 has the closed form ln(1 + e^(x-b)), here ln(1 + e) = 1.3133.
    EXPECT_LT(rel(ferinc(0.0, 2.0, 1.0, relerr).fd, std::log1p(std::exp(1.0))), 1e-15);
}

TEST(FermiDirac, IncompleteIntegralKeepsTheCodeOfTheCompleteOne) {
    // b < x: the complete integral of an order below -101 fails with code 3, and
    // the incomplete one must not report success.
    sq3::out::capture cap;
    const fd_result f = ferinc(-150.5, 2.0, 1.0, relerr);
    EXPECT_NE(f.ierr, 0);
}

TEST(FermiDirac, EntryPointsChooseTheMethod) {
    for (double x : {-30.0, -1.0, 0.0, 1.9, 2.0, 10.0, 60.0}) {
        // The characters 1, 2 and 4 select the approximation and 3 the algorithm. Equality is
        // exact, so an entry point may not alter what the chosen method returns.
        EXPECT_EQ(fermi1_2(x, "4", relerr), fmdirac::fd_phalf(x));
        EXPECT_EQ(fermi_min_1_2(x, "1", relerr), fmdirac::fd_mhalf(x));
        EXPECT_EQ(fermi_min_3_2(x, "2", relerr), fmdirac::fd_m3half(x));
        EXPECT_EQ(fermi3_2(x, "3", relerr), fermid(1.5, x, relerr).fd);
        EXPECT_LT(rel(fermi1_2(x, "3", relerr), fermi1_2(x, "4", relerr)), 2e-12) << x;
    }
    // Near 354 the character 3 also yields the approximation.
    EXPECT_EQ(fermi1_2(354.0, "3", relerr), fmdirac::fd_phalf(354.0));
    EXPECT_EQ(fermi0_0(1.0, relerr), fermid(0.0, 1.0, relerr).fd);
    EXPECT_EQ(fermi1_1(1.0, relerr), fermid(1.0, 1.0, relerr).fd);
}

TEST(FermiDirac, EntryPointsStopOnAWrongMethodOrAFailedEvaluation) {
    {
        sq3::out::capture cap;
        EXPECT_THROW(fermi1_2(1.0, "5", relerr), sq3::stop_exception);
        EXPECT_EQ(cap.str(), " Error in fermi1_2: Wrong character ch provided.\n");
    }
    {
        sq3::out::capture cap;
        // The method character is valid here; the request of 1e-17 is what makes the algorithm
        // fail with code 1, which the entry point turns into a stop.
        EXPECT_THROW(fermi3_2(1.0, "3", 1e-17), sq3::stop_exception);
        EXPECT_NE(cap.str().find(" Error fermi3_2: FERMID ierr=            1\n"), std::string::npos)
            << cap.str();
        EXPECT_NE(cap.str().find("Evaluation of Fermi integral failed."), std::string::npos);
    }
}

TEST(FermiSpecialFunctions, AcceleratorGammaEtaKummer) {
    // The state carries the series from one call to the next, so each series needs a fresh one and
    // its terms in order from n = 1.
    whiz_state st;
    double value = 0.0, previous = 0.0;
    int n = 1;
    for (; n <= itmax; ++n) {
        // Not const, because whiz may replace a term that is too small.
        double term = (n % 2 ? 1.0 : -1.0) / n;
        value = whiz(term, n, st);
        // Stops once a further term changes the sum by no more than 1e-15 of its value.
        if (std::abs(value) * 1e-15 >= std::abs(value - previous)) break;
        previous = value;
    }
    // Summed plainly, this series for ln 2 has an error of about 1/(2n) after n terms, so 16 terms
    // would leave about 0.03. Without the break, n would end at itmax + 1.
    EXPECT_LE(n, 16);
    EXPECT_NEAR(value, std::numbers::ln2, 1e-15);

    EXPECT_NEAR(gammac(0.5).gamma, 1.7724538509055159, 1e-15);
    EXPECT_NEAR(gammac(-0.5).gamma, -2.0 * 1.7724538509055159, 4e-15);
    EXPECT_LT(rel(gammac(7.3).gamma, std::tgamma(7.3)), 1e-14);
    EXPECT_LT(rel(gammac(25.5).gamma, std::tgamma(25.5)), 1e-13);
    // Gamma(200) exceeds the double range, which ends near an argument of 171.6. Code -1 marks
    // that the gamma field holds the logarithm instead, so a caller must look at the code before
    // using the value.
    const gamma_result g200 = gammac(200.0);
    EXPECT_EQ(g200.ierr, -1);
    EXPECT_NEAR(g200.gamma, std::lgamma(200.0), 1e-10);

    EXPECT_EQ(etan(0), 0.5);
    EXPECT_EQ(etan(1), std::numbers::ln2);
    // eta(100) differs from 1 by about 2^-100, far less than a double can show.
    EXPECT_EQ(etan(100), 1.0);
    EXPECT_EQ(etarie(-2.0, eps, xmax, relerr), 0.0);
    EXPECT_NEAR(etarie(-1.0, eps, xmax, relerr), 0.25, 1e-15);
    // The argument is j + 1, so 0.5 gives the value at zero of order -1/2 in the table above.
    EXPECT_NEAR(etarie(0.5, eps, xmax, relerr), 0.60489864342163037, 1e-14);

    // At x = 0 the function U(1, 1+a, x) is finite for a below 0 and equals -1/a, which gives 2
    // for a = -0.5.
    EXPECT_EQ(u1kumm(-0.5, 0.0, eps, xmax, relerr), 2.0);
    for (double a : {-2.5, 0.5, 3.0})
        EXPECT_EQ(m1kumm(a, 0.0, eps, xmax, relerr), 1.0);
    // U(1, 1, x) = e^x E_1(x); M(1, 2, -x) = (1 - e^-x)/x
    EXPECT_LT(rel(u1kumm(0.0, 2.0, eps, xmax, relerr), std::exp(2.0) * 0.04890051070806112), 1e-13);
    // expm1 keeps the digits that 1 - exp(-x) would lose to cancellation at small x.
    for (double x : {0.3, 5.0, 40.0})
        EXPECT_LT(rel(m1kumm(0.0, x, eps, xmax, relerr), -std::expm1(-x) / x), 1e-14) << x;
}

} // namespace

// Far below the orders the program uses, the series of the general algorithm
// can overflow; the result must then carry an error code, never a silent
// non-finite value with code 0.
TEST(FermiDirac, FarNegativeOrdersNeverReturnNonFiniteAsSuccess) {
    sq3::out::capture cap;
    for (double ord : {-30.5, -45.5, -60.5, -80.5}) {
        for (double x : {0.1, 0.7, 1.0, 2.0, 5.0}) {
            const fd_result r = fermid(ord, x, 1e-10);
            // Either outcome is allowed, a finite value or a non-zero code; just the combination
            // of code 0 with an infinity or NaN fails.
            if (r.ierr == 0) {
                EXPECT_TRUE(std::isfinite(r.fd)) << "ord " << ord << " x " << x;
            }
        }
    }
}

// The derivative of the Fermi function, e^x / (1 + e^x)^2, against values
// worked out independently and against a central difference of the Fermi
// function; beyond |x| = 700 and for NaN the guard value e^-700. The
// exponential with its guards at +-350 (NaN as above).
TEST(FermiDirac, DerivativeOfTheFermiFunctionAndGuardedExponential) {
    const struct {
        double x, value;
    } cases[] = {{0.0, 0.25},
                 {1.5, 0.14914645207033286},
                 {-3.0, 0.045176659730912144},
                 {20.0, 2.0611536139418496e-09},
                 {-40.0, 4.248354255291589e-18},
                 {-699.0, 2.680137958338607e-304}};
    for (const auto& c : cases) {
        EXPECT_NEAR(fmdirac::fd_dfermi(c.x), c.value, 1e-13 * c.value) << c.x;
        // The derivative is even in x, so each value must also come out at the mirrored argument,
        // where the exponential is large instead of small or the reverse.
        EXPECT_NEAR(fmdirac::fd_dfermi(-c.x), c.value, 1e-13 * c.value) << c.x;
    }
    for (const double x : {-2.0, 0.3, 4.0}) {
        // At this step both the truncation error, of order h^2, and the rounding error, about
        // 1e-16 / h, are near 1e-11, well inside the bound of 1e-9.
        const double h = 1e-5;
        const double slope = (fmdirac::fd_fermi(x + h) - fmdirac::fd_fermi(x - h)) / (2 * h);
        EXPECT_NEAR(fmdirac::fd_dfermi(x), slope, 1e-9) << x;
    }
    for (const double x : {-800.0, 701.0, std::nan("")})
        EXPECT_NEAR(fmdirac::fd_dfermi(x), 9.859676543759770e-305, 1e-12 * 9.86e-305) << x;

    for (const double x : {-20.0, 0.0, 1.0, 349.0})
        EXPECT_NEAR(fmdirac::fd_exp(x), std::exp(x), 1e-15 * std::exp(x)) << x;
    // The expected value is e^350, not e^351 (about 2.74e152), so the result is held constant past
    // the guard.
    EXPECT_NEAR(fmdirac::fd_exp(351.0), 1.0070908870280797e152, 1e-13 * 1.007e152);
    for (const double x : {1e4, std::nan("")})
        EXPECT_NEAR(fmdirac::fd_exp(x), 1.0070908870280797e152, 1e-13 * 1.007e152) << x;
    EXPECT_NEAR(fmdirac::fd_exp(-351.0), 9.929590396264980e-153, 1e-13 * 9.93e-153);
}
