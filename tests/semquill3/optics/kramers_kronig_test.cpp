#include "common/output.hpp"
#include "common/stop.hpp"
#include "optics/Kramers_Kronig.hpp"
#include "strain/voigt.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace kk = sq3::kramers_kronig;

namespace {

struct table {
    std::vector<double> x, f;
    double h;
};

table tabulate(int n, double x1, double h, const std::function<double(double)>& f) {
    table t{{}, {}, h};
    for (int k = 0; k < n; ++k) {
        t.x.push_back(x1 + k * h);
        t.f.push_back(f(t.x.back()));
    }
    return t;
}

TEST(Green, SingularPartAndCancellingPanels) {
    // a constant on a symmetric stretch around x(j): zero from the singular
    // part and from the panels below and above
    table c = tabulate(9, -2.0, 0.5, [](double) { return 3.0; });
    double r = 1.0;
    kk::green(r, c.f, c.x, c.h, 9, 5);
    EXPECT_EQ(r, 0.0);

    // n = 5, j = 3: only the singular part, (8 (f2 - f4) + f5 - f1) / 3
    table q = tabulate(5, 0.0, 0.25, [](double x) { return x * x * x; });
    kk::green(r, q.f, q.x, q.h, 5, 3);
    EXPECT_DOUBLE_EQ(r, (8 * (q.f[1] - q.f[3]) + q.f[4] - q.f[0]) / 3);
}

TEST(Green, PrincipalValueOfLinearFunction) {
    // j - 1 and n - j even: the panels cover the whole table [0, 2]
    const int n = 21, j = 7;
    table t = tabulate(n, 0.0, 0.1, [](double x) { return 1.0 + x; });
    double r = 0.0;
    kk::green(r, t.f, t.x, t.h, n, j);
    const double x0 = t.x[j - 1];
    const double exact = (1 + x0) * std::log(x0 / (2.0 - x0)) - 2.0;
    EXPECT_NEAR(r, exact, 2e-4);
}

TEST(Green, SingularPointTooCloseToAnEndStops) {
    table t = tabulate(8, 0.0, 1.0, [](double x) { return x; });
    double r = 0;
    sq3::out::capture cap;
    EXPECT_THROW(kk::green(r, t.f, t.x, t.h, 8, 2), sq3::stop_exception);
    EXPECT_THROW(kk::green(r, t.f, t.x, t.h, 8, 7), sq3::stop_exception);
    EXPECT_NE(cap.str().find(" Error green: "), std::string::npos);
    // a table too small for any panel gives 0
    kk::green(r, t.f, t.x, t.h, 3, 2);
    EXPECT_EQ(r, 0.0);
}

TEST(GreenReg, SimpsonOutsideTheTable) {
    table t = tabulate(21, 0.0, 0.1, [](double) { return 1.0; });
    double r = 0.0;
    kk::green_reg(r, t.f, t.x, t.h, 21, -1.0);
    EXPECT_NEAR(r, std::log(1.0 / 3.0), 1e-5);
    // an even n leaves the last interval out: with 4 points only [x1, x3]
    kk::green_reg(r, t.f, t.x, t.h, 4, -1.0);
    EXPECT_DOUBLE_EQ(r, t.h / 3 * (1 / -1.0 + 4 / -1.1 + 1 / -1.2));
    kk::green_reg(r, t.f, t.x, t.h, 2, -1.0);
    EXPECT_EQ(r, 0.0);
    // the range check is strict: x0 on an end is not stopped
    EXPECT_NO_THROW(kk::green_reg(r, t.f, t.x, t.h, 21, 0.0));
    EXPECT_NO_THROW(kk::green_reg(r, t.f, t.x, t.h, 21, 2.0));
}

TEST(GreenReg, PoleInsideTheTableStops) {
    table t = tabulate(5, 0.0, 1.0, [](double) { return 1.0; });
    double r = 0.0;
    sq3::out::capture cap;
    try {
        kk::green_reg(r, t.f, t.x, t.h, 5, 2.5);
        FAIL();
    } catch (const sq3::stop_exception& e) {
        EXPECT_EQ(sq3::report_stop(e), 1);
    }
    EXPECT_EQ(cap.err(), "STOP error in green_reg ..sing not outside\n");
}

TEST(Voigt, ConversionsAndIndexTable) {
    const sq3::matrix3 sym{{{1, 6, 5}, {6, 2, 4}, {5, 4, 3}}};
    sq3::voigt::voigt_vector v{};
    sq3::voigt::convert_tensor_to_voigt(sym, v);
    EXPECT_EQ(v, (sq3::voigt::voigt_vector{1, 2, 3, 8, 10, 12}));
    sq3::matrix3 back{};
    sq3::voigt::convert_voigt_to_tensor(v, back);
    EXPECT_EQ(back, sym);

    // a non-symmetric tensor: the lower triangle is replaced by the upper one
    const sq3::matrix3 lower_differs{{{1, 6, 5}, {-1, 2, 4}, {-2, -3, 3}}};
    sq3::voigt::convert_tensor_to_voigt(lower_differs, v);
    sq3::voigt::convert_voigt_to_tensor(v, back);
    EXPECT_EQ(back, sym);

    sq3::voigt::voigt_index_table map{};
    sq3::voigt::initializevoigtnotation(map);
    // the table names the Voigt component of each pair: same layout as sym above
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(map[i][j], static_cast<int>(sym[i][j])) << i << j;
}

} // namespace
