/*
 * Runs the bisection solver on closed-form functions whose roots are known and checks both the
 * solution left in the array and the failure count that solve returns. A closure-backed function
 * object supplies the values and records which element the solver announced, so the tests can also
 * check the order of its callbacks. The first test solves one element per case; the second solves
 * a two-dimensional array with one column skipped.
 */
#include "physics/bisection.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace semquill;

namespace {

// f(x) for element (i, j) given as a closure; elements with i == skipColumn are skipped.
struct Function : BisectionFunction {
    std::function<double(double, int, int)> f;
    // The default lies outside the index range of both tests, so nothing is skipped unless a test
    // sets it.
    int skipColumn = -100;
    int calls = 0;
    // The element startElement announced last, and how often a value was asked for another one.
    int started[2] = {-1000, -1000};
    int starts = 0, unannounced = 0;
    double value(double x, const Array<int>& index) override {
        ++calls;
        // A one-dimensional array gives an index of size 1, so index(2) is read only when it
        // exists and j is 0 otherwise.
        const int j = index.size() > 1 ? index(2) : 0;
        if (index(1) != started[0] || j != started[1]) ++unannounced;
        return f(x, index(1), j);
    }
    bool skip(const Array<int>& index) override { return index(1) == skipColumn; }
    void startElement(const Array<int>& index) override {
        ++starts;
        started[0] = index(1);
        started[1] = index.size() > 1 ? index(2) : 0;
    }
};

} // namespace

TEST(Bisection, EndsAndSecantStepPerCase) {
    struct Case {
        std::string what;
        std::function<double(double, int, int)> f;
        int maxIter;
        double start, halfWidth, want;
        int failures;
    };
    // The bracket is start ± halfWidth. In the linear case the ends -1 and 1 give -1.3 and 0.7,
    // and the secant through them hits zero at -1 + 2 * 1.3 / 2 = 0.3. Without a sign change the
    // element counts as one failure and ends at an end of the bracket.
    const std::vector<Case> cases = {
        {"linear: the secant step is exact", [](double x, int, int) { return x - 0.3; }, 2, 0, 1, 0.3, 0},
        {"both ends negative: the end with larger |f|",
         [](double x, int, int) { return x > 0 ? -3.0 : -1.0; }, 30, 0, 1, 1, 1},
        {"both ends positive, larger |f| at lo", [](double x, int, int) { return x > 0 ? 1.0 : 4.0; }, 30, 0,
         1, -1, 1},
        {"zero at lo is no failure and lo comes back",
         [](double x, int, int) { return x + 1 <= 0 ? 0.0 : 1.0; }, 30, 0, 1, -1, 0},
        {"maxIter 0 leaves the start", [](double x, int, int) { return x - 0.3; }, 0, 0.7, 1, 0.7, 0},
        {"cubic to the tolerance", [](double x, int, int) { return x * x * x - 2; }, 60, 1, 1, std::cbrt(2.0),
         0},
    };
    for (const Case& c : cases) {
        Array<double> x(1, 1);
        x(1) = c.start;
        Function f;
        f.f = [&](double v, int i, int j) { return c.f(v, i, j); };
        int failures = 0;
        {
            Bisection b(&f, x);
            failures = b.solve(c.maxIter, c.halfWidth, 1e-13);
        }
        EXPECT_EQ(failures, c.failures) << c.what;
        EXPECT_NEAR(x(1), c.want, 1e-12) << c.what;
        // With no iterations allowed not even the ends of the bracket are evaluated.
        if (c.maxIter == 0) {
            EXPECT_EQ(f.calls, 0) << c.what;
        }
        x.undefine();
    }
}

// Every solved element is announced once, before its values are asked for; skipped ones are not.
TEST(Bisection, EveryElementGetsItsOwnIndexAndSkippedOnesKeepTheirValue) {
    // Indices run over i = 0..3 and j = 2..4, so bounds that start at neither 0 nor 1 are covered
    // too.
    Array<double> x(0, 3, 2, 4);
    for (int k = 0; k < x.size(); ++k)
        x[k] = 5;
    Function f;
    // The roots i + 0.1 j differ per element, from 0.2 to 3.4, so a mixed-up index shows; all lie
    // inside the bracket 5 ± 10.
    f.f = [](double v, int i, int j) { return v - (i + 0.1 * j); };
    f.skipColumn = 2;
    {
        Bisection b(&f, x);
        EXPECT_EQ(b.solve(40, 10, 1e-12), 0);
    }
    // 12 elements less the 3 with i = 2.
    EXPECT_EQ(f.starts, 9);
    EXPECT_EQ(f.unannounced, 0);
    for (int j = 2; j <= 4; ++j)
        for (int i = 0; i <= 3; ++i)
            EXPECT_NEAR(x(i, j), i == 2 ? 5.0 : i + 0.1 * j, 1e-12) << i << "," << j;
    x.undefine();
}
