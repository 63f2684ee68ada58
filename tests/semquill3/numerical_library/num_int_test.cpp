/*
 * Checks numerical integration in two settings: refinement of a callable by trapezoid stages, and
 * integration of tabulated values between optional index limits. The callable tests use lambdas
 * that record or count their evaluations, so they pin down the sampling order and the stage at
 * which iteration ends as well as the result. Iteration reports its outcome through a status,
 * while bad tabulated input throws after printing a message. Output is therefore captured in a
 * local object that must exist before the call under test.
 */
#include "common/output.hpp"
#include "common/stop.hpp"
#include "numerical_library/integration/mod_numericalintegration.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace ni = sq3::mod_numericalintegration;

namespace {

// Returns the text printed before the stop, so callers can compare whole messages. The check is an
// EXPECT because an ASSERT expands to a bare return, which does not compile in a function
// returning a string. An empty limit stands for an omitted one.
std::string integratearray_stop(std::span<const double> x, std::span<const double> y, std::optional<int> lo,
                                std::optional<int> up) {
    sq3::out::capture cap;
    EXPECT_THROW(ni::integratearray(x, y, lo, up), sq3::stop_exception);
    return cap.str();
}

TEST(Trapzd, StagesAddMidpointsInOrder) {
    std::vector<double> at;
    auto f = [&](double x) {
        at.push_back(x);
        return x;
    };
    // The running estimate is carried from stage to stage through s, so the stages must be called
    // in order 1, 2, 3 with the same variable.
    double s = 0.0;
    ni::trapzd(f, 0.0, 4.0, s, 1);
    // Stage 1 uses the end points only: 4 * (0 + 4) / 2 = 8.
    EXPECT_EQ(s, 8.0);
    ni::trapzd(f, 0.0, 4.0, s, 2);
    ni::trapzd(f, 0.0, 4.0, s, 3);
    // Stage 1 samples 0 and 4, stage 2 adds the midpoint 2, and stage 3 adds 1 and 3. No point is
    // evaluated twice, and the order is part of the check.
    EXPECT_EQ(at, (std::vector<double>{0.0, 4.0, 2.0, 1.0, 3.0}));
    EXPECT_EQ(s, 8.0);
}

TEST(Qsimp, AcceptsFromStageSixOn) {
    sq3::out::capture cap;
    int calls = 0;
    double s = 0.0;
    // a cubic is exact from stage 2 on and is still evaluated through stage 6
    EXPECT_EQ(ni::qsimp(
                  [&](double x) {
                      ++calls;
                      return x * x * x - x;
                  },
                  0.0, 2.0, s),
              ni::qsimp_status::converged);
    EXPECT_DOUBLE_EQ(s, 2.0);
    // Two end points plus 1 + 2 + 4 + 8 + 16 midpoints for stages 2 to 6 give 33 evaluations.
    EXPECT_EQ(calls, 33);

    calls = 0;
    EXPECT_EQ(ni::qsimp(
                  [&](double x) {
                      ++calls;
                      return std::exp(x);
                  },
                  1.0, 1.0, s),
              ni::qsimp_status::converged);
    EXPECT_EQ(s, 0.0); // equal bounds: both-zero test at stage 6
    EXPECT_EQ(calls, 33);

    EXPECT_EQ(ni::qsimp([](double x) { return std::sin(x); }, 0.0, M_PI, s), ni::qsimp_status::converged);
    EXPECT_NEAR(s, 2.0, 1e-6);
    EXPECT_EQ(cap.str(), "");
}

TEST(Qsimp, NonConvergenceIsReportedAndTheEstimateReturned) {
    // the divergent integral of 1/x from 0 grows by about ln 2 per stage, so
    // successive estimates never agree to 1e-6
    sq3::out::capture cap;
    double s = 0.0;
    long calls = 0;
    const ni::qsimp_status status = ni::qsimp(
        [&](double x) {
            ++calls;
            // The value at 0 is replaced by 0 to keep the estimates finite; an infinite end point
            // would end the run as not_finite instead of reaching the step limit.
            return x == 0.0 ? 0.0 : 1.0 / x;
        },
        0.0, 1.0, s);
    EXPECT_EQ(status, ni::qsimp_status::too_many_steps);
    EXPECT_EQ(cap.str(), " Error qsimp: Too many steps in qsimp. j =           20\n");
    // Stage j brings the total to 2^(j-1) + 1 evaluations, so all 20 stages take 2^19 + 1 =
    // 524289.
    EXPECT_EQ(calls, 524289);
    EXPECT_TRUE(std::isfinite(s));
}

// Integrals whose value is 0 converge through the floor, which follows the size
// of the integrand: scaled by 1e-20 or 1e20, an integral needs the same stages
// and keeps its relative accuracy. Singular and NaN integrands fail at once.
TEST(Qsimp, ZeroIntegralsConvergeAndNonFiniteEstimatesFail) {
    struct row {
        const char* what;
        std::function<double(double)> f;
        double a, b;
        ni::qsimp_status status;
        double value;     // expected integral (checked when converged)
        double tolerance; // absolute, against value
        // An upper bound, not an exact count. With 2^(j-1) + 1 evaluations after stage j, 600
        // allows stage 10 (513) but not stage 11 (1025), 10000 allows stage 14 (8193), and 2
        // allows stage 1 only.
        long max_calls;
    };
    const double two_pi = 2.0 * M_PI;
    // The inner lambda copies scale, since it is called long after the outer call has returned.
    auto steep = [](double scale) { return [scale](double x) { return scale * std::exp(10.0 * x); }; };
    const double steep_value = (std::exp(10.0) - 1.0) / 10.0;
    const row rows[] = {
        {"sin over a period", [](double x) { return std::sin(x); }, 0.0, two_pi, ni::qsimp_status::converged,
         0.0, 1e-10, 10000},
        {"cos over [0, pi]", [](double x) { return std::cos(x); }, 0.0, M_PI, ni::qsimp_status::converged,
         0.0, 1e-10, 10000},
        {"tiny sin over a period", [](double x) { return 1e-20 * std::sin(x); }, 0.0, two_pi,
         ni::qsimp_status::converged, 0.0, 1e-30, 10000},
        {"steep exponential", steep(1.0), 0.0, 1.0, ni::qsimp_status::converged, steep_value,
         1e-6 * steep_value, 600},
        {"tiny steep exponential", steep(1e-20), 0.0, 1.0, ni::qsimp_status::converged, 1e-20 * steep_value,
         1e-26 * steep_value, 600},
        {"huge steep exponential", steep(1e20), 0.0, 1.0, ni::qsimp_status::converged, 1e20 * steep_value,
         1e14 * steep_value, 600},
        {"singular end point", [](double x) { return 1.0 / std::sqrt(x); }, 0.0, 1.0,
         ni::qsimp_status::not_finite, 0.0, 0.0, 2},
        {"NaN inside", [](double x) { return std::sqrt(x - 0.3); }, 0.0, 1.0, ni::qsimp_status::not_finite,
         0.0, 0.0, 2},
    };
    for (const auto& r : rows) {
        sq3::out::capture cap;
        long calls = 0;
        double s = 0.0;
        const ni::qsimp_status status = ni::qsimp(
            [&](double x) {
                ++calls;
                return r.f(x);
            },
            r.a, r.b, s);
        EXPECT_EQ(status, r.status) << r.what;
        EXPECT_LE(calls, r.max_calls) << r.what;
        if (r.status == ni::qsimp_status::converged) {
            EXPECT_NEAR(s, r.value, r.tolerance) << r.what;
        } else {
            // The failing rows are already non-finite at the left end point, 1/sqrt(0) and
            // sqrt(-0.3), so stage 1 detects them and s keeps the bad estimate.
            EXPECT_FALSE(std::isfinite(s)) << r.what;
        }
        // Unlike running out of steps, a non-finite estimate is reported by the status alone and
        // prints nothing.
        EXPECT_EQ(cap.str(), "") << r.what;
    }
}

TEST(IntegrateArray, SineOnUnevenGridGivesTwo) {
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    const int n = 101;
    std::vector<double> x(n), y(n);
    const double h = M_PI / (n - 1);
    for (int i = 0; i < n; ++i) {
        // A shift of at most 0.3 h on either side leaves neighbours at least 0.4 h apart, so the
        // abscissas stay increasing. The two ends are not shifted, which keeps the full integral
        // at 2.
        x[i] = i * h + ((i == 0 || i == n - 1) ? 0.0 : jitter(gen) * h);
        y[i] = std::sin(x[i]);
    }
    EXPECT_NEAR(ni::integratearray(x, y), 2.0, 1e-6);
    // with limits: the half from the first abscissa to the one nearest pi/2
    const int mid = 51;
    // Limits count from 1, so 51 means x[50]. That point is itself shifted from pi/2, hence the
    // expected value is computed from its actual position rather than taken as 1.
    EXPECT_NEAR(ni::integratearray(x, y, 1, mid), 1.0 - std::cos(x[mid - 1]), 1e-6);
}

TEST(IntegrateArray, SizeAndLimitErrors) {
    const std::vector<double> x{0, 1, 2, 3, 4};
    const std::vector<double> y{0, 1, 4, 9, 16};
    const std::vector<double> short_y{0, 1, 4, 9};

    EXPECT_EQ(integratearray_stop(x, short_y, 1, 5), " Error IntegrateArray: N /= SIZE(ArrayV)\n"
                                                     " N               =            5\n"
                                                     " SIZE(AbscissaV) =            5\n"
                                                     " SIZE(ArrayV)    =            4\n");
    EXPECT_EQ(integratearray_stop(x, y, 0, {}), " Error IntegrateArray: DAVINT\n"
                                                " LowerLimit < 1\n"
                                                " LowerLimit =            0\n"
                                                " 1          =            1\n");
    EXPECT_EQ(integratearray_stop(x, y, {}, 6), " Error IntegrateArray: DAVINT\n"
                                                " UpperLimit > N\n"
                                                " UpperLimit =            6\n"
                                                " N          =            5\n");
    // the limits must lie in 1..N on the other side as well: no read outside the abscissas
    EXPECT_EQ(integratearray_stop(x, y, 6, {}), " Error IntegrateArray: DAVINT\n"
                                                " LowerLimit > N\n"
                                                " LowerLimit =            6\n"
                                                " N          =            5\n");
    EXPECT_EQ(integratearray_stop(x, y, {}, 0), " Error IntegrateArray: DAVINT\n"
                                                " UpperLimit < 1\n"
                                                " UpperLimit =            0\n"
                                                " 1          =            1\n");
    // reversed limits and too few points are failures of the tabulated rule
    EXPECT_EQ(integratearray_stop(x, y, 4, 2),
              " Error IntegrateArray: DAVINT\n"
              " It seems that the integration could not be performed correctly.\n"
              " IERR =            2\n");
    // Limits 2 to 3 are in range and in order but span only two points, which gives code 3.
    EXPECT_NE(integratearray_stop(x, y, 2, 3).find(" IERR =            3\n"), std::string::npos);
    const std::vector<double> unsorted{0, 2, 1, 3, 4};
    // The abscissa 1 follows 2, so the table is not increasing and the code is 4.
    EXPECT_NE(integratearray_stop(unsorted, y, {}, {}).find(" IERR =            4\n"), std::string::npos);

    // equal limits integrate to 0; a parabola is exact
    EXPECT_EQ(ni::integratearray(x, y, 3, 3), 0.0);
    // The table holds y = x^2 on 0 to 4, whose integral is 4^3 / 3 = 64/3.
    EXPECT_DOUBLE_EQ(ni::integratearray(x, y), 64.0 / 3.0);
}

} // namespace
