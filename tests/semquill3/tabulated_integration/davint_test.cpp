/*
 * Checks davint, which integrates tabulated values between two limits, against integrals known in
 * closed form. Polynomials up to degree two must come out to round-off on uneven grids, and the
 * error for a sine must shrink at close to fourth order as the grid is refined. The last test
 * covers equal limits, a two-point table and the error codes, where code 1 means success and a
 * failed call must give the answer 0.
 */
#include "tabulated_integration/davint.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace ti = sq3::tabulated_integration;

namespace {

struct result {
    double ans;
    int ierr;
};

// Takes n from the table's size and starts the code at 0, which is not the success code 1, so a
// call that never set it would be noticed.
result integrate(const std::vector<double>& x, const std::vector<double>& y, double lo, double up) {
    result r{-1.0, 0};
    ti::davint(x, y, static_cast<int>(x.size()), lo, up, r.ans, r.ierr);
    return r;
}

// Strictly increasing abscissas with spacings varying by a factor up to 4.
std::vector<double> uneven_grid(int n, double a, double b, unsigned seed) {
    // The caller supplies the seed, so a given n yields the same grid on every run.
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(0.5, 2.0);
    std::vector<double> steps(static_cast<std::size_t>(n - 1));
    double total = 0;
    for (double& s : steps)
        total += (s = u(gen));
    std::vector<double> x(static_cast<std::size_t>(n));
    x[0] = a;
    for (int i = 1; i < n; ++i)
        x[i] = x[i - 1] + steps[i - 1] * (b - a) / total;
    // Summing the scaled steps can miss b by round-off; setting the end point makes it exact.
    x[n - 1] = b;
    return x;
}

TEST(Davint, PolynomialsUpToDegreeTwoAreExact) {
    struct poly {
        double c0, c1, c2;
    };
    const poly polys[] = {{1.5, 0, 0}, {-2, 3, 0}, {0.5, -1, 2}, {0, 0, -7}};
    for (int n : {3, 4, 5, 12, 57}) {
        const auto x = uneven_grid(n, -1.3, 2.9, static_cast<unsigned>(n));
        for (const auto& p : polys) {
            std::vector<double> y;
            for (double xi : x)
                y.push_back(p.c0 + p.c1 * xi + p.c2 * xi * xi);
            auto exact = [&](double a, double b) {
                // The antiderivative of the polynomial, so exact(a, b) carries no quadrature error
                // of its own.
                auto F = [&](double t) { return p.c0 * t + p.c1 * t * t / 2 + p.c2 * t * t * t / 3; };
                return F(b) - F(a);
            };
            // whole table, an inner stretch of abscissas, and limits between abscissas
            const double limits[][2] = {{x.front(), x.back()},
                                        {x[n / 3], x.back()},
                                        {x.front() + 1e-3, x.back() - 2e-3},
                                        {x.front() - 0.4, x.back() + 0.25}};
            // The last pair reaches 0.4 below and 0.25 above the table, so extrapolation has to be
            // exact too.
            for (const auto& l : limits) {
                // at least 3 abscissas in the limits, else code 3 (tested below)
                int inside = 0;
                for (double xi : x)
                    inside += (xi >= l[0] && xi <= l[1]);
                // For n = 3 the second pair keeps two abscissas and the third only one, so both
                // are skipped; from n = 5 on all four pairs are run.
                if (inside < 3) continue;
                const result r = integrate(x, y, l[0], l[1]);
                ASSERT_EQ(r.ierr, 1);
                EXPECT_NEAR(r.ans, exact(l[0], l[1]), 1e-13 * (1 + std::abs(exact(l[0], l[1]))))
                    << "n=" << n << " c=" << p.c0 << "," << p.c1 << "," << p.c2 << " [" << l[0] << "," << l[1]
                    << "]";
            }
        }
    }
}

TEST(Davint, ErrorFallsAsFourthPowerOnGradedGrids) {
    // sin over [0, pi] on a smoothly graded grid whose spacing varies by a factor of 4
    double previous = 0.0;
    // Each n halves the spacing. Fourth order would divide the error by about 16; asking for 12
    // leaves some margin.
    for (int n : {21, 41, 81, 161}) {
        std::vector<double> x, y;
        for (int i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / (n - 1);
            // The slope in t is 1 + 0.2 pi cos(2 pi t), between about 0.37 and 1.63, so the
            // abscissas stay increasing.
            x.push_back(M_PI * (t + 0.1 * std::sin(2 * M_PI * t)));
            y.push_back(std::sin(x.back()));
        }
        const double err = std::abs(integrate(x, y, 0.0, M_PI).ans - 2.0);
        // The first grid has nothing to compare with; 0 marks that case.
        if (previous > 0) {
            EXPECT_LT(err, previous / 12.0) << n;
        }
        previous = err;
    }
    EXPECT_LT(previous, 1e-7);
}

TEST(Davint, SpecialCasesAndCodes) {
    const std::vector<double> x{0, 1, 2, 3};
    const std::vector<double> y{1, 2, 5, 10};
    // equal limits give 0 whatever n is
    double ans = 9;
    int ierr = 0;
    // The 9 in ans must be overwritten, and n = 0 must not be reported as too few values.
    ti::davint(x, y, 0, 1.5, 1.5, ans, ierr);
    EXPECT_EQ(ierr, 1);
    EXPECT_EQ(ans, 0.0);
    // two points: the straight line through them, also beyond them
    const result two = integrate({1, 3}, {2, 6}, 0, 4);
    EXPECT_EQ(two.ierr, 1);
    EXPECT_DOUBLE_EQ(two.ans, 16.0);

    // n is kept apart from x so that the last row can claim one value while passing four.
    struct row {
        std::vector<double> x;
        int n;
        double lo, up;
        int code;
    };
    const row rows[] = {
        {{0, 1, 2, 3}, 4, 2.0, 1.0, ti::davint_limits_reversed},
        {{0, 1, 2, 3}, 4, 0.5, 2.5, ti::davint_too_few_points}, // only 1 and 2 inside
        {{0, 1, 1, 3}, 4, 0.0, 3.0, ti::davint_not_increasing},
        {{0, 2, 1, 3}, 4, 0.0, 3.0, ti::davint_not_increasing},
        {{0, 1, 2, 3}, 1, 0.0, 3.0, ti::davint_too_few_values},
    };
    for (const auto& r : rows) {
        // Set anew for each row, so the 0 checked below was written by this call.
        ans = 9;
        ti::davint(r.x, y, r.n, r.lo, r.up, ans, ierr);
        EXPECT_EQ(ierr, r.code) << r.lo << " " << r.up;
        EXPECT_EQ(ans, 0.0);
    }
}

} // namespace
