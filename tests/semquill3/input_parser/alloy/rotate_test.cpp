// The turning of profile positions into tilted axes.
#include "input_parser/orientation/mod_rotate.hpp"

#include "sq3_test_helpers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using sq3::mod_rotate::rotate;
constexpr double pi = std::numbers::pi;

// The angles are in radians. Their count depends on the position: one for a plane vector, three
// (phi, theta, psi) for a vector in space, while vectors of one or no component come back
// unchanged whatever the angles.
struct rotation_case {
    const char* what;
    std::vector<double> position, angles, expected;
};

TEST(Rotate, TurnsPositionsAsTheEulerAxesDo) {
    const double c = std::cos(0.3), s = std::sin(0.3);
    // The axes turn, not the vector, so the signs are those of a passive rotation: x' = x cos + y
    // sin, y' = -x sin + y cos. The right angle takes (2, 3) to (3, -2). Phi and psi turn about z
    // and keep the third component; theta turns about x and keeps the first.
    const std::vector<rotation_case> cases = {
        {"no angles in the plane", {1.5, -2.0}, {0.0}, {1.5, -2.0}},
        {"no angles in space", {1.5, -2.0, 0.5}, {0, 0, 0}, {1.5, -2.0, 0.5}},
        {"plane by a right angle", {2.0, 3.0}, {pi / 2}, {3.0, -2.0}},
        {"phi alone", {1.0, 2.0, 3.0}, {0.3, 0, 0}, {c + 2 * s, -s + 2 * c, 3.0}},
        {"psi alone", {1.0, 2.0, 3.0}, {0, 0, 0.3}, {c + 2 * s, -s + 2 * c, 3.0}},
        {"theta alone", {1.0, 2.0, 3.0}, {0, 0.3, 0}, {1.0, 2 * c + 3 * s, -2 * s + 3 * c}},
        {"one component, no angles", {4.0}, {}, {4.0}},
        {"one component, three angles", {4.0}, {1, 2, 3}, {4.0}},
        {"no component", {}, {1.0}, {}},
    };
    for (const auto& k : cases) {
        const auto r = rotate(k.position, k.angles);
        // The sizes must agree before the loop runs, since it indexes the expected values by the
        // size of the result.
        ASSERT_EQ(r.size(), k.expected.size()) << k.what;
        for (std::size_t i = 0; i < r.size(); ++i)
            EXPECT_NEAR(r[i], k.expected[i], 1e-14) << k.what << " " << i;
    }
}

TEST(Rotate, KeepsTheLengthOfAVector) {
    const std::vector<double> p = {0.7, -1.9, 2.4};
    const auto r = rotate(p, std::vector<double>{0.4, 1.1, -2.3});
    EXPECT_NEAR(std::hypot(r[0], r[1], r[2]), std::hypot(p[0], p[1], p[2]), 1e-14);
    // phi then psi about z with theta 0 is one turn by their sum.
    const auto a = rotate(p, std::vector<double>{0.4, 0.0, 0.5});
    // 0.4 + 0.5 = 0.9, so both calls must give the same vector.
    const auto b = rotate(p, std::vector<double>{0.9, 0.0, 0.0});
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(a[i], b[i], 1e-14);
}

TEST(Rotate, StopsWhenTheAnglesDoNotFitThePosition) {
    const std::vector<double> space = {1, 2, 3}, plane = {1, 2};
    // A mismatch ends the routine with status 1, so the call runs under capture and its printed
    // text is checked afterwards.
    auto r = test_support::run_captured([&] { rotate(space, std::vector<double>{0.5}); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(
        test_support::contains(r.out, "! Got troubles in FUNCTION rotate                              !\n"));
    EXPECT_TRUE(
        test_support::contains(r.out, " Dimension of position vector must be the same as the number \n"));
    EXPECT_TRUE(test_support::contains(r.out, " DIM position: 3\n DIM angles  : 1\n"));
    r = test_support::run_captured([&] { rotate(plane, std::vector<double>{1, 2, 3}); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(test_support::contains(r.out, " Only one rotation allowed for 2 dimensional simulation!\n"));
    EXPECT_TRUE(test_support::contains(r.out, " DIM position: 2\n DIM angles  : 3\n"));
}

} // namespace
