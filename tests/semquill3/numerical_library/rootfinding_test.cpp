#include "common/output.hpp"
#include "numerical_library/integration/rootfinding.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace rf = sq3::rootfinding;

namespace {

TEST(RootBisection, FindsRootFromEitherSide) {
    sq3::out::capture cap;
    rf::bisection_status status{};
    const double below = rf::rootbisection([](int, double x) { return x - 1.0; }, 7, 0.0, 3.0, {}, &status);
    EXPECT_EQ(status, rf::bisection_status::converged);
    EXPECT_LE(below, 1.0);
    EXPECT_LT(1.0 - below, 1.5e-14);

    // f(0) > 0: the estimate starts at 3 and approaches from above
    const double above = rf::rootbisection([](int, double x) { return 1.0 - x; }, 7, 0.0, 3.0);
    EXPECT_GE(above, 1.0);
    EXPECT_LT(above - 1.0, 1.5e-14);

    // f = x on [-1, 3]: the midpoints are 1, then 0 where f is exactly 0
    std::vector<double> calls;
    const double zero = rf::rootbisection(
        [&](int gp, double x) {
            EXPECT_EQ(gp, 42);
            calls.push_back(x);
            return x;
        },
        42, -1.0, 3.0);
    EXPECT_EQ(zero, 0.0);
    EXPECT_EQ(calls, (std::vector<double>{3.0, -1.0, 1.0, 0.0}));
    EXPECT_EQ(cap.str(), "");
}

TEST(RootBisection, DefaultAccuracyIsRelativeToTheMidpoint) {
    EXPECT_EQ(rf::detail::default_accuracy(-1.0, 1.0), 1e-14);
    EXPECT_DOUBLE_EQ(rf::detail::default_accuracy(0.1, 0.3), 2e-15);
    EXPECT_DOUBLE_EQ(rf::detail::default_accuracy(100.0, 300.0), 2e-12);
}

TEST(RootBisection, UnbracketedIntervalReportsAndReturnsStatus) {
    sq3::out::capture cap;
    rf::bisection_status status{};
    const double r = rf::rootbisection([](int, double x) { return x * x + 1.0; }, 3, 1.0, 2.0, {}, &status);
    EXPECT_EQ(r, 1.5);
    EXPECT_EQ(status, rf::bisection_status::not_bracketed);
    const std::string s = cap.str();
    const std::string tail = " Error RootBisection: Root must be bracketed in RootBisection.\n"
                             "  ==> A root is 'bracketed' in the interval [x1,x2]\n"
                             "      if f(x1) and f(x2) have opposite signs.\n"
                             "  x_accuracy has been calculated automatically.\n"
                             "  x_accuracy =   1.4999999999999999E-014\n"
                             " ****************** WARNING!!! ******************\n"
                             " Setting root_bisection to:   1.5000000000000000\n"
                             " Note sure if this makes sense.\n"
                             " WARNING!!!\n"
                             " ****************** WARNING!!! ******************\n";
    ASSERT_GE(s.size(), tail.size());
    EXPECT_EQ(s.substr(s.size() - tail.size()), tail) << s;
    EXPECT_EQ(s.substr(0, s.find('\n')), " grid_point =            3");
    EXPECT_NE(s.find(" x1 < x2    =   1.0000000000000000  <   2.0000000000000000\n"), std::string::npos) << s;
    EXPECT_NE(s.find("    f(x2)   =   5.0000000000000000  [ = fmid(x2) ]\n"), std::string::npos) << s;
    EXPECT_EQ(s.find("is actually zero."), std::string::npos);
}

TEST(RootBisection, UnbracketedFallbacks) {
    struct row {
        double f1, f2;         // f(x1), f(x2) on [x1, x2] = [2, 4]
        double expected;       // returned value
        bool warning;          // midpoint with WARNING lines
        const char* zero_line; // "is actually zero." line of the end that is 0
    };
    const row rows[] = {
        {0.0, -2.0, 2.0, false, "    f(x1)         =              0.0000000000000000  is actually zero.\n"},
        {0.0, 5.0, 3.0, true, "    f(x1)         =              0.0000000000000000  is actually zero.\n"},
        {-3.0, 0.0, 4.0, false, "            f(x2) =              0.0000000000000000  is actually zero.\n"},
    };
    for (const auto& c : rows) {
        sq3::out::capture cap;
        rf::bisection_status status{};
        const double r = rf::rootbisection([&](int, double x) { return x == 2.0 ? c.f1 : c.f2; }, 1, 2.0, 4.0,
                                           0.5, &status);
        EXPECT_EQ(r, c.expected);
        EXPECT_EQ(status, rf::bisection_status::not_bracketed);
        const std::string s = cap.str();
        // the product may be a signed zero
        EXPECT_NE(s.find("0.0000000000000000  is actually zero.\n    "), std::string::npos) << s;
        EXPECT_NE(s.find(c.zero_line), std::string::npos) << s;
        EXPECT_NE(s.find("  x_accuracy was input to this function.\n"), std::string::npos);
        EXPECT_EQ(s.find("WARNING!!!") != std::string::npos, c.warning) << s;
        EXPECT_NE(s.find(" Note sure if this makes sense.\n"), std::string::npos);
    }
}

TEST(RootBisection, StepLimitWarnsOnceAndSaysSo) {
    sq3::out::capture cap;
    rf::bisection_status status{};
    int calls = 0;
    rf::rootbisection(
        [&](int, double x) {
            ++calls;
            return x * x - 2.0; // sqrt(2) is no double: f never becomes exactly 0
        },
        1, 0.0, 2.0, 0.0, &status);
    EXPECT_EQ(status, rf::bisection_status::step_limit);
    EXPECT_EQ(calls, 102);
    EXPECT_EQ(cap.str(),
              " Warning RootBisection: Maximum number of          100  bisection steps reached.\n");
}

// A function that is NaN on part of the interval never yields a converged
// root, and the estimate handed back is never a point where f is NaN.
TEST(RootBisection, NotANumberIsAFailure) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct row {
        const char* what;
        std::function<double(double)> f; // on [0, 1]
        double expected;                 // returned value
        bool report;                     // the report of an unbracketed interval is printed
    };
    const row rows[] = {
        // NaN for x > 0.5, so at the end x2 = 1: nothing is bracketed
        {"NaN above 0.5, f > 0 below", [&](double x) { return x > 0.5 ? nan : 2.0 - x; }, 0.5, true},
        {"NaN above 0.5, f < 0 below", [&](double x) { return x > 0.5 ? nan : x - 2.0; }, 0.5, true},
        {"NaN at the start x1 = 0", [&](double x) { return x < 0.1 ? nan : x - 0.7; }, 0.5, true},
        // both ends are numbers with opposite signs; the NaN is met at the midpoint 0.75
        {"NaN inside", [&](double x) { return x > 0.5 && x < 0.8 ? nan : x - 0.9; }, 0.5, false},
    };
    for (const auto& r : rows) {
        sq3::out::capture cap;
        rf::bisection_status status{};
        const double root =
            rf::rootbisection([&](int, double x) { return r.f(x); }, 1, 0.0, 1.0, {}, &status);
        EXPECT_EQ(status, rf::bisection_status::not_a_number) << r.what;
        EXPECT_EQ(root, r.expected) << r.what;
        const std::string s = cap.str();
        EXPECT_EQ(s.find("Root must be bracketed") != std::string::npos, r.report) << r.what << "\n" << s;
        if (!r.report) {
            EXPECT_FALSE(std::isnan(r.f(root))) << r.what;
        }
    }
}

} // namespace
