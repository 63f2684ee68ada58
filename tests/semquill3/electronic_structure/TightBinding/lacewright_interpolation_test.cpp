// Linear interpolation of a displacement field onto atoms: exact at grid
// points and on linear fields, second-order error on a quadratic field, end
// points held outside the grid, and the stop on a grid out of order.
#include "electronic_structure/TightBinding/lacewright/interpolate_coordinates.hpp"

#include "common/one_based.hpp"
#include "common/run_state.hpp"

#include <gtest/gtest.h>

#include "sq3_test_helpers.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace {

namespace lw = sq3::lacewright;
using test_support::lines;
using test_support::run_captured;

std::vector<lw::vec3<double>> interpolate(const std::vector<double>& grid,
                                          const std::vector<lw::vec3<double>>& field,
                                          const std::vector<double>& atoms) {
    std::vector<lw::vec3<double>> result(atoms.size(), {9, 9, 9});
    lw::linear_interp_1d(grid, field, atoms, result);
    return result;
}

// A non-uniform grid and a field with different values in every component.
const std::vector<double> grid = {0.0, 1.0, 2.5, 4.0, 7.0};
std::vector<lw::vec3<double>> field_of(double (*f)(double)) {
    std::vector<lw::vec3<double>> u;
    for (const double z : grid)
        u.push_back({f(z), -2.0 * f(z), 0.5});
    return u;
}

TEST(LacewrightInterpolation, GridPointsMidpointsAndConstantField) {
    const auto field = field_of([](double z) { return z * z; });
    const auto on_grid = interpolate(grid, field, grid);
    for (int k = 1; k <= 5; ++k)
        EXPECT_EQ(sq3::at1(on_grid, k), sq3::at1(field, k)) << k;
    const auto halfway = interpolate(grid, field, {0.5, 3.25, 5.5});
    for (int c = 1; c <= 3; ++c) {
        // Atom m lies halfway between grid points k and k + 1.
        for (const auto& [m, k] : std::vector<std::pair<int, int>>{{1, 1}, {2, 3}, {3, 4}}) {
            const double mean = 0.5 * (sq3::at1(sq3::at1(field, k), c) + sq3::at1(sq3::at1(field, k + 1), c));
            EXPECT_DOUBLE_EQ(sq3::at1(sq3::at1(halfway, m), c), mean) << m;
        }
    }
    const std::vector<lw::vec3<double>> constant(grid.size(), {0.1, -0.2, 0.3});
    for (const auto& u : interpolate(grid, constant, {0.0, 0.3, 2.5, 6.9, 7.0}))
        EXPECT_EQ(u, (lw::vec3<double>{0.1, -0.2, 0.3}));
}

TEST(LacewrightInterpolation, ExactOnLinearSecondOrderOnQuadratic) {
    const auto linear = field_of([](double z) { return 0.3 - 1.7 * z; });
    const std::vector<double> atoms = {0.1, 0.99, 1.7, 3.3, 6.2};
    const auto u = interpolate(grid, linear, atoms);
    for (int j = 1; j <= static_cast<int>(atoms.size()); ++j) {
        const double z = sq3::at1(atoms, j);
        EXPECT_NEAR(sq3::at1(sq3::at1(u, j), 1), 0.3 - 1.7 * z, 1e-14);
        EXPECT_NEAR(sq3::at1(sq3::at1(u, j), 2), -2.0 * (0.3 - 1.7 * z), 1e-14);
    }
    // On z^2 the error at z between x1 and x2 is (z - x1)(x2 - z): a quarter
    // of the spacing squared at the midpoint, so it drops by 4 per halving.
    std::vector<double> errors;
    for (const double h : {0.4, 0.2, 0.1}) {
        std::vector<double> g;
        std::vector<lw::vec3<double>> f;
        for (int k = 0; k <= static_cast<int>(std::lround(4.0 / h)); ++k) {
            const double z = 1.0 + k * h;
            g.push_back(z);
            f.push_back({z * z, 0, 0});
        }
        const double z = 1.0 + 2.5 * h;
        errors.push_back(interpolate(g, f, {z}).front().front() - z * z);
        EXPECT_NEAR(errors.back(), h * h / 4.0, 1e-12) << h;
    }
    EXPECT_NEAR(sq3::at1(errors, 1) / sq3::at1(errors, 2), 4.0, 1e-9);
    EXPECT_NEAR(sq3::at1(errors, 2) / sq3::at1(errors, 3), 4.0, 1e-9);
}

TEST(LacewrightInterpolation, AtomsOutsideTheGridTakeTheEndPoint) {
    const auto field = field_of([](double z) { return z + 1.0; });
    const auto u = interpolate(grid, field, {-3.0, 7.0, 12.0});
    EXPECT_EQ(sq3::at1(u, 1), field.front());
    EXPECT_EQ(sq3::at1(u, 2), field.back());
    EXPECT_EQ(sq3::at1(u, 3), field.back());
    // A single grid point holds for every atom.
    EXPECT_EQ(interpolate({2.0}, {{1, 2, 3}}, {0.0, 2.0, 5.0}),
              (std::vector<lw::vec3<double>>(3, {1, 2, 3})));
}

TEST(LacewrightInterpolation, GridOutOfOrderStopsNamingTheTwoPoints) {
    const std::vector<lw::vec3<double>> field(4, {0, 0, 0});
    struct bad_grid {
        std::vector<double> grid;
        std::string line;
    };
    const std::vector<bad_grid> cases = {
        {{0.0, 1.0, 1.0, 2.0},
         "grid point 2 at  1.000000E+00 Angstrom, grid point 3 at  1.000000E+00 Angstrom."},
        {{0.0, 2.0, 1.0, 3.0},
         "grid point 2 at  2.000000E+00 Angstrom, grid point 3 at  1.000000E+00 Angstrom."},
    };
    for (const bad_grid& c : cases) {
        auto r = run_captured([&] { interpolate(c.grid, field, {0.5}); });
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(
            lines(r.out),
            (std::vector<std::string>{
                "", "ERROR in routine 'linear_interp_1d' : the grid coordinates do not increase strictly :",
                c.line, ""}));
    }
}

} // namespace
