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
    double s = 0.0;
    ni::trapzd(f, 0.0, 4.0, s, 1);
    EXPECT_EQ(s, 8.0);
    ni::trapzd(f, 0.0, 4.0, s, 2);
    ni::trapzd(f, 0.0, 4.0, s, 3);
    EXPECT_EQ(at, (std::vector<double>{0.0, 4.0, 2.0, 1.0, 3.0}));
    EXPECT_EQ(s, 8.0);
}

TEST(Qsimp, AcceptsFromStageSixOn) {
    sq3::out::capture cap;
    int calls = 0;
    double s = 0.0;
    // a cubic is exact from stage 2 on and is still evaluated through stage 6
    ni::qsimp(
        [&](double x) {
            ++calls;
            return x * x * x - x;
        },
        0.0, 2.0, s);
    EXPECT_DOUBLE_EQ(s, 2.0);
    EXPECT_EQ(calls, 33);

    calls = 0;
    ni::qsimp(
        [&](double x) {
            ++calls;
            return std::exp(x);
        },
        1.0, 1.0, s);
    EXPECT_EQ(s, 0.0); // equal bounds: both-zero test at stage 6
    EXPECT_EQ(calls, 33);

    ni::qsimp([](double x) { return std::sin(x); }, 0.0, M_PI, s);
    EXPECT_NEAR(s, 2.0, 1e-6);
    EXPECT_EQ(cap.str(), "");
}

TEST(Qsimp, NonConvergenceIsReportedAndTheEstimateReturned) {
    // the divergent integral of 1/x from 0 grows by about ln 2 per stage, so
    // successive estimates never agree to 1e-6
    sq3::out::capture cap;
    double s = 0.0;
    long calls = 0;
    ni::qsimp(
        [&](double x) {
            ++calls;
            return x == 0.0 ? 0.0 : 1.0 / x;
        },
        0.0, 1.0, s);
    EXPECT_EQ(cap.str(), " Error qsimp: Too many steps in qsimp. j =           20\n");
    EXPECT_EQ(calls, 524289);
    EXPECT_TRUE(std::isfinite(s));
}

TEST(IntegrateArray, SineOnUnevenGridGivesTwo) {
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    const int n = 101;
    std::vector<double> x(n), y(n);
    const double h = M_PI / (n - 1);
    for (int i = 0; i < n; ++i) {
        x[i] = i * h + ((i == 0 || i == n - 1) ? 0.0 : jitter(gen) * h);
        y[i] = std::sin(x[i]);
    }
    EXPECT_NEAR(ni::integratearray(x, y), 2.0, 1e-6);
    // with limits: the half from the first abscissa to the one nearest pi/2
    const int mid = 51;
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
    EXPECT_NE(integratearray_stop(x, y, 2, 3).find(" IERR =            3\n"), std::string::npos);
    const std::vector<double> unsorted{0, 2, 1, 3, 4};
    EXPECT_NE(integratearray_stop(unsorted, y, {}, {}).find(" IERR =            4\n"), std::string::npos);

    // equal limits integrate to 0; a parabola is exact
    EXPECT_EQ(ni::integratearray(x, y, 3, 3), 0.0);
    EXPECT_DOUBLE_EQ(ni::integratearray(x, y), 64.0 / 3.0);
}

} // namespace
