// The contents the alloy profiles give through `alloy`, from records filled
// directly: each case is checked against the profile's formula worked out
// by hand, and the evaluators' stops against their messages.
#include "input_parser/alloy/alloy_records.hpp"
#include "input_parser/treat_profiles/mod_alloy.hpp"

#include "common/run_state.hpp"

#include "simulated_axes.hpp"
#include "sq3_test_helpers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

namespace ar = sq3::alloy_records;
namespace pa = sq3::mod_para_alloy;
using test_support::contains;
constexpr double pi = std::numbers::pi;

// Builds a Gaussian record whose content runs from 0.1 far away to 0.3 at the centre. The expected
// values follow 0.1 + 0.2 * exp(-s / 2), where s sums the squared offsets in units of the widths;
// the one-m kinds mirror this as 0.4 minus that value.
template <int N>
ar::type_gaussian<N> gauss(std::array<double, N> center, std::array<double, N> width,
                           std::vector<double> angles, std::array<int, 3> axes = {}) {
    ar::type_gaussian<N> g;
    g.gauss_center = center;
    g.gauss_width = width;
    g.gauss_axes = axes;
    g.rotation_angles = std::move(angles);
    // Worked out from the stored angles, since `angles` has been moved from by now. A test that
    // changes `rotation_angles` afterwards has to rebuild `turn` as well.
    g.turn = sq3::mod_rotate::make_rotation(g.rotation_angles);
    g.xalloy_minimum = 0.1;
    g.xalloy_maximum = 0.3;
    return g;
}

// `from_to` holds the contents at the two `positions`, in the same order. The linear, parabolic
// and Fermi-function cases share this builder, so the same four numbers are read through three
// different formulas.
ar::type_linear graded(std::array<double, 2> from_to, std::array<double, 2> positions,
                       std::array<int, 3> orientation = {1, 0, 0}) {
    ar::type_linear p;
    p.orientation = orientation;
    p.xalloy_from_to = from_to;
    p.vary_from_pos_to_pos = positions;
    return p;
}

// Content 0.2 to 0.4 over 0 to 100 with the step at 50. The expected values follow 0.2 + 0.2 /
// (exp((50 - x) / lambda) + 1), so `lambda` is the softness of the step, and 0 asks for a sharp
// one.
ar::type_fermifunction fermi(double lambda) {
    ar::type_fermifunction p;
    // Assigns only the linear base part of the record; the members that the Fermi-function adds
    // keep their defaults until the next two lines set them.
    static_cast<ar::type_linear&>(p) = graded({0.2, 0.4}, {0.0, 100.0});
    p.origin = 50.0;
    p.fermi_function_lambda = lambda;
    return p;
}

// A rectangle 10 wide and 20 high. `corners` gives the contents in the order of
// `position_corners`: (0, 0), (10, 0), (10, 20), (0, 20), that is, around the edge and not row by
// row. `minimum` matters to the biparabolic cases, where it is the content at the centre.
ar::type_bilinear rectangle(std::array<double, 4> corners, double minimum = 0.0) {
    ar::type_bilinear p;
    p.orientation = {1, 1, 0};
    p.xalloy_at_corners = corners;
    p.xalloy_minimum = minimum;
    p.position_corners = {0, 0, 10, 0, 10, 20, 0, 20};
    return p;
}

// A 10 by 20 by 40 box with one content at all eight corners. The expected values follow minimum +
// (corner - minimum) * (u² + v² + w²), with u, v, w running from -1 to 1 across the box. For
// corner 0.3 and minimum 0.1, the point (2.5, 5, 10) has u = v = w = -0.5 and gives 0.1 + 0.2 *
// 0.75 = 0.25, while a corner gives 0.1 + 0.2 * 3 = 0.7, above the corner content itself.
ar::type_triparabolic box(double corner, double minimum) {
    ar::type_triparabolic p;
    p.orientation = {1, 1, 1};
    p.xalloy_at_corners.fill(corner);
    p.xalloy_minimum = minimum;
    // Eight x, y, z triples: the face at z = 0 going around its edge, then the face at z = 40 in
    // the same order.
    p.position_corners = {0, 0, 0, 10, 0, 0, 10, 20, 0, 0, 20, 0, 0, 0, 40, 10, 0, 40, 10, 20, 40, 0, 20, 40};
    return p;
}

// The meaning of `parameters` depends on the kind that reads them, by position: the inv-triangle
// cases pass two values, the trumpet and onion cases four.
ar::type_axial axial(std::vector<double> parameters) {
    ar::type_axial p;
    p.parameters = std::move(parameters);
    return p;
}

// One row of the table of contents. `position` carries one coordinate per simulated axis, in the
// order of `axes`, so with "xz" the second value is z.
struct evaluation {
    const char* what;
    std::string axes;
    std::function<void()> fill; // puts the record as instance 1 of its kind
    int function;
    std::vector<double> position;
    double expected;
};

// The records live in global state that outlasts a test, so it is reset on both sides: before,
// against leftovers of other tests, and after, so that nothing is left for them.
class Evaluators : public ::testing::Test {
  protected:
    void SetUp() override { sq3::run_state::reset_all(); }
    void TearDown() override { sq3::run_state::reset_all(); }
};

TEST_F(Evaluators, GiveTheContentsOfTheirFormulas) {
    const double sqrt3 = std::sqrt(3.0);
    // The `fill` lambdas only run inside the loop below, after its reset. Filling the records
    // while the table is being built would let later rows overwrite earlier ones.
    const std::vector<evaluation> cases = {
        {"no profile", "xyz", [] {}, 0, {1, 2, 3}, 0.0},
        {"constant",
         "x",
         [] {
             sq3::mod_para_constant::para_constant = {{"constant", 7, 0.3}};
         },
         7,
         {4},
         0.3},
        {"linear inside",
         "x",
         [] {
             // A quarter of the way from 10 to 20, so 0.1 + 0.25 * 0.2 = 0.15. The next two rows
             // leave the range on either side and expect the nearer end's content, not an
             // extrapolation.
             pa::para_linear = {graded({0.1, 0.3}, {10, 20})};
         },
         8,
         {12.5},
         0.15},
        {"linear below",
         "x",
         [] {
             pa::para_linear = {graded({0.1, 0.3}, {10, 20})};
         },
         8,
         {5},
         0.1},
        {"linear above",
         "x",
         [] {
             pa::para_linear = {graded({0.1, 0.3}, {10, 20})};
         },
         8,
         {25},
         0.3},
        {"linear along -y in x, y",
         "xy",
         [] {
             // The sign of the orientation does not reverse the grading: y = 12.5 gives the same
             // 0.15 as the row along +x.
             pa::para_linear = {graded({0.1, 0.3}, {10, 20}, {0, -1, 0})};
         },
         8,
         {0, 12.5},
         0.15},
        {"linear along z in x, z",
         "xz",
         [] {
             pa::para_linear = {graded({0.1, 0.3}, {10, 20}, {0, 0, 1})};
         },
         8,
         {100, 15},
         0.2},
        {"parabolic off the midpoint",
         "x",
         [] {
             // The parabola has its lowest content at the midpoint 15 and the second content at
             // both ends. At 11 the scaled offset is (11 - 15) / 5 = -0.8, so 0.1 + 0.2 * 0.64 =
             // 0.228.
             pa::para_parabolic = {graded({0.1, 0.3}, {10, 20})};
         },
         21,
         {11},
         0.228},
        {"parabolic midpoint",
         "x",
         [] {
             pa::para_parabolic = {graded({0.1, 0.3}, {10, 20})};
         },
         21,
         {15},
         0.1},
        {"parabolic outside",
         "x",
         [] {
             pa::para_parabolic = {graded({0.1, 0.3}, {10, 20})};
         },
         21,
         {25},
         0.3},
        {"Fermi-function below the origin",
         "x",
         [] { pa::para_fermifunction = {fermi(5)}; },
         24,
         {45},
         0.2537883},
        {"Fermi-function above the origin",
         "x",
         [] { pa::para_fermifunction = {fermi(5)}; },
         24,
         {60},
         0.3761594},
        {"Fermi-function below its range", "x", [] { pa::para_fermifunction = {fermi(5)}; }, 24, {-3}, 0.2},
        {"Fermi-function step below", "x", [] { pa::para_fermifunction = {fermi(0)}; }, 24, {49}, 0.2},
        {"Fermi-function step at", "x", [] { pa::para_fermifunction = {fermi(0)}; }, 24, {50}, 0.3},
        {"Fermi-function step above", "x", [] { pa::para_fermifunction = {fermi(0)}; }, 24, {51}, 0.4},
        {"gaussian-1d",
         "x",
         [] {
             // Two widths from the centre: 0.1 + 0.2 * exp(-2) = 0.1270671.
             pa::para_gaussian_1d = {gauss<1>({10}, {2}, {}, {1, 0, 0})};
         },
         3,
         {14},
         0.1270671},
        {"one-m-gaussian-1d",
         "x",
         [] {
             pa::para_one_m_gaussian_1d = {gauss<1>({10}, {2}, {}, {1, 0, 0})};
         },
         6,
         {14},
         0.2729329},
        {"gaussian-1d along z in 3D",
         "xyz",
         [] {
             pa::para_gaussian_1d = {gauss<1>({10}, {2}, {}, {0, 0, 1})};
         },
         3,
         {50, 60, 14},
         0.1270671},
        {"gaussian-1d 20 widths away",
         "x",
         [] {
             pa::para_gaussian_1d = {gauss<1>({0}, {1}, {}, {1, 0, 0})};
         },
         3,
         {20.0001},
         0.1},
        {"gaussian-2d tilted",
         "xy",
         [] {
             // The tilt by 45 degrees splits the offset (1, 0) evenly over both axes of the
             // Gaussian: s = 0.5 / 1 + 0.5 / 16 = 0.53125, and 0.1 + 0.2 * exp(-0.265625) =
             // 0.2533453. The sign of the turn cannot be told from this value.
             pa::para_gaussian_2d = {gauss<2>({0, 0}, {1, 4}, {pi / 4}, {1, 1, 0})};
         },
         2,
         {1, 0},
         0.2533453},
        {"gaussian-2d by a right angle",
         "xy",
         [] {
             // The right angle brings y onto the narrow axis of width 1, so an offset of 4 counts
             // as four widths. Without the turn it would be one width and give 0.2213061.
             pa::para_gaussian_2d = {gauss<2>({0, 0}, {1, 4}, {pi / 2}, {1, 1, 0})};
         },
         2,
         {0, 4},
         0.1 + 0.2 * std::exp(-8.0)},
        {"gaussian-2d in the x-z plane of 3D",
         "xyz",
         [] {
             // The axes {1, 0, 1} pick x and z as the two coordinates; the y of 99 would drown the
             // result if it were taken by mistake.
             pa::para_gaussian_2d = {gauss<2>({0, 0}, {1, 4}, {0}, {1, 0, 1})};
         },
         2,
         {1, 99, 0},
         0.2213061},
        {"one-m-gaussian-2d tilted",
         "xy",
         [] {
             pa::para_one_m_gaussian_2d = {gauss<2>({0, 0}, {1, 4}, {pi / 4}, {1, 1, 0})};
         },
         5,
         {1, 0},
         0.4 - 0.2533453},
        {"gaussian-3d",
         "xyz",
         [] {
             pa::para_gaussian_3d = {gauss<3>({0, 0, 0}, {1, 2, 3}, {0, 0, 0})};
         },
         1,
         {1, 2, 3},
         0.1446260},
        {"gaussian-3d, theta a right angle",
         "xyz",
         [] {
             // Theta alone exchanges the roles of y and z up to sign: 3 is measured against the
             // width 2 and 2 against the width 3. So s = 1 + 9 / 4 + 4 / 9 = 3.6944 in place of
             // the 3 of the unturned row.
             pa::para_gaussian_3d = {gauss<3>({0, 0, 0}, {1, 2, 3}, {0, pi / 2, 0})};
         },
         1,
         {1, 2, 3},
         0.1315349},
        {"one-m-gaussian-3d at its centre",
         "xyz",
         [] {
             pa::para_one_m_gaussian_3d = {gauss<3>({1, 2, 3}, {1, 2, 3}, {0.3, 0.2, 0.1})};
         },
         4,
         {1, 2, 3},
         0.1},
        {"gaussian-3d in 1D",
         "x",
         [] {
             // In 1D only the first centre and width count, and the angles have no effect: the
             // result equals that of the one-dimensional row with centre 10 and width 2.
             pa::para_gaussian_3d = {gauss<3>({10, 0, 0}, {2, 1, 1}, {1, 2, 3})};
         },
         1,
         {14},
         0.1270671},
        {"inv-triangle at 45 degrees",
         "xyz",
         [] {
             pa::para_inv_triangle = {axial({0.2, 0.8})};
         },
         19,
         {3, 4, 5},
         0.5},
        {"inv-triangle below",
         "xyz",
         [] {
             pa::para_inv_triangle = {axial({0.2, 0.8})};
         },
         19,
         {3, 4, -5},
         0.5},
        {"inv-triangle at 60 degrees",
         "xyz",
         [] {
             // The expected values fit 0.2 + 0.6 * z² / (x² + y² + z²), not a line in the angle:
             // here 0.2 + 0.6 * 3 / 4 = 0.65, where a linear law would give 0.6. The square also
             // explains why z = -5 matches z = 5.
             pa::para_inv_triangle = {axial({0.2, 0.8})};
         },
         19,
         {1, 0, sqrt3},
         0.65},
        {"inv-triangle on the axis",
         "xyz",
         [] {
             pa::para_inv_triangle = {axial({0.2, 0.8})};
         },
         19,
         {0, 0, 5},
         0.8},
        {"trumpet",
         "xyz",
         [] {
             // The value equals 0.1 + 0.6 * exp(-exp(-1)), between the 0.7 and the 0.1 that the
             // two rows of no width expect on and off the axis.
             pa::para_trumpet = {axial({0.3, 0.9, 0.1, 2})};
         },
         20,
         {2, 0, 5},
         0.5153204},
        {"trumpet of no width on the axis",
         "xyz",
         [] {
             // A last parameter of 0 must not end in 0 / 0 on the axis; the content there is
             // finite, and off the axis it drops at once to 0.1.
             pa::para_trumpet = {axial({0.3, 0.9, 0.1, 0})};
         },
         20,
         {0, 0, 5},
         0.7},
        {"trumpet of no width off the axis",
         "xyz",
         [] {
             pa::para_trumpet = {axial({0.3, 0.9, 0.1, 0})};
         },
         20,
         {0, 1, 5},
         0.1},
        {"onion",
         "xyz",
         [] {
             pa::para_onion = {axial({0.1, 0.2, 0.01, 0.5})};
         },
         25,
         {0, 3, 4},
         0.59},
        {"onion at its origin",
         "xyz",
         [] {
             // The origin has no direction, so an angle cannot be formed there. The expected
             // content is the first parameter, whatever the last one, raised to 0.9 here, says.
             pa::para_onion = {axial({0.1, 0.2, 0.01, 0.9})};
         },
         25,
         {0, 0, 0},
         0.1},
        {"bilinear inside",
         "xy",
         [] {
             // With fractions 0.2 along x and 0.25 along y, the corners weigh 0.6, 0.15, 0.05 and
             // 0.2 in their stored order: 0.06 + 0.03 + 0.02 + 0.06 = 0.17. Reading the corners
             // row by row would swap the last two and change the result.
             pa::para_bilinear = {rectangle({0.1, 0.2, 0.4, 0.3})};
         },
         9,
         {2, 5},
         0.17},
        {"bilinear beyond a corner",
         "xy",
         [] {
             pa::para_bilinear = {rectangle({0.1, 0.2, 0.4, 0.3})};
         },
         9,
         {15, 25},
         0.4},
        {"bilinear left of it",
         "xy",
         [] {
             // Outside the rectangle the point is moved to the nearest edge: (-7, 10) becomes (0,
             // 10), halfway between 0.1 and 0.3.
             pa::para_bilinear = {rectangle({0.1, 0.2, 0.4, 0.3})};
         },
         9,
         {-7, 10},
         0.2},
        {"bilinear below it",
         "xy",
         [] {
             pa::para_bilinear = {rectangle({0.1, 0.2, 0.4, 0.3})};
         },
         9,
         {5, -1},
         0.15},
        {"bilinear in x, z of 3D",
         "xyz",
         [] {
             auto p = rectangle({0.1, 0.2, 0.4, 0.3});
             p.orientation = {1, 0, 1};
             pa::para_bilinear = {p};
         },
         9,
         {2, 77, 5},
         0.17},
        {"biparabolic",
         "xy",
         [] {
             // Both scaled offsets from the centre (5, 10) are -0.5, so 0.1 + 0.2 * (0.25 + 0.25)
             // = 0.2.
             pa::para_biparabolic = {rectangle({0.3, 0.3, 0.3, 0.3}, 0.1)};
         },
         22,
         {2.5, 5},
         0.2},
        {"biparabolic at a corner",
         "xy",
         [] {
             pa::para_biparabolic = {rectangle({0.3, 0.3, 0.3, 0.3}, 0.1)};
         },
         22,
         {10, 20},
         0.5},
        {"biparabolic outside",
         "xy",
         [] {
             // Just outside, the content is the plain corner content 0.3, while the corner itself
             // gives 0.5, as both squares add up there. The profile therefore jumps at this point.
             pa::para_biparabolic = {rectangle({0.3, 0.3, 0.3, 0.3}, 0.1)};
         },
         22,
         {11, 20},
         0.3},
        {"triparabolic at a corner",
         "xyz",
         [] { pa::para_triparabolic = {box(0.3, 0.1)}; },
         23,
         {0, 20, 40},
         0.7},
        {"triparabolic inside",
         "xyz",
         [] { pa::para_triparabolic = {box(0.3, 0.1)}; },
         23,
         {2.5, 5, 10},
         0.25},
        {"triparabolic centre", "xyz", [] { pa::para_triparabolic = {box(0.3, 0.1)}; }, 23, {5, 10, 20}, 0.1},
    };
    for (const auto& k : cases) {
        // All rows share one test, so `SetUp` does not run between them. The reset has to come
        // before `simulate` and `fill`, or it would undo what they set up.
        sq3::run_state::reset_all();
        simulate(k.axes);
        k.fill();
        const auto x = sq3::alloy(k.function, 1, k.position);
        ASSERT_EQ(x.size(), 1u) << k.what;
        EXPECT_NEAR(x[0], k.expected, 5e-8) << k.what;
        EXPECT_FALSE(std::isnan(x[0])) << k.what;
    }
}

// The evaluator must read the record on each call: a copy kept from the first call would still
// answer 0.2 after the content was raised.
TEST_F(Evaluators, ConstantFollowsTheStoredContent) {
    sq3::mod_para_constant::para_constant = {{"constant", 7, 0.2}};
    const std::vector<double> r = {3.0};
    EXPECT_DOUBLE_EQ(sq3::alloy(7, 1, r)[0], 0.2);
    sq3::mod_para_constant::para_constant[0].xalloy += 0.1; // a sweep step
    EXPECT_DOUBLE_EQ(sq3::alloy(7, 1, r)[0], 0.3);
}

// One row of the table of stops: the evaluator is expected to end the run with status 1 and to
// print `lines`.
struct stop_case {
    const char* what;
    std::string axes;
    std::function<void()> fill;
    int function;
    std::vector<double> position;
    std::vector<std::string> lines; // in this order among the printed lines
};

TEST_F(Evaluators, StopWhereTheyCannotAnswer) {
    const std::string frame_rule = "!--------------------------------------------------------------!";
    const std::vector<stop_case> cases = {
        {"a kind without an evaluator",
         "x",
         [] {},
         12,
         {1},
         {frame_rule, "! Got troubles in FUNCTION alloy.                              !",
          " Alloy function number 12 >xy-gaussian-1d<"}},
        {"widths too small",
         "xy",
         [] {
             pa::para_gaussian_2d = {gauss<2>({0, 0}, {1e-6, 1e-5}, {0}, {1, 1, 0})};
         },
         2,
         {0, 0},
         {"! Got troubles in FUNCTION gaussian_2d                         !",
          " Half width of Gaussian function to small"}},
        {"1D Gaussian across the simulated axis",
         "x",
         [] {
             pa::para_one_m_gaussian_1d = {gauss<1>({0}, {1}, {}, {0, 1, 0})};
         },
         6,
         {0},
         {"! Got troubles in FUNCTION one_m_gaussian_1d                   !",
          " You specified an alloy function which varies in a direction "}},
        {"3D Gaussian in 2D",
         "xy",
         [] {
             pa::para_gaussian_3d = {gauss<3>({0, 0, 0}, {1, 1, 1}, {0, 0, 0})};
         },
         1,
         {0, 0},
         {"! Got troubles in FUNCTION rotate                              !", " DIM angles  : 3"}},
        {"linear across the simulated axes",
         "xy",
         [] {
             pa::para_linear = {graded({0.1, 0.3}, {10, 20}, {0, 0, 1})};
         },
         8,
         {0, 0},
         {"! Got troubles in FUNCTION linear.                             !",
          " my CPU time for things which most likely make no sense!"}},
        {"biparabolic with unequal corners",
         "xy",
         [] {
             // A single corner off by 0.01 is enough for the stop, although the point lies well
             // inside the rectangle.
             pa::para_biparabolic = {rectangle({0.3, 0.3, 0.3, 0.31}, 0.1)};
         },
         22,
         {1, 1},
         {"! Got troubles in FUNCTION biparabolic.                        !",
          "For 'function-name = biparabolic' we assume so far that the"}},
        {"biparabolic above one",
         "xy",
         [] {
             // Near the corner the two squares add up to 0.9604 + 0.9801, so the content is 0.1 +
             // 0.5 * 1.9405 = 1.07. The check is on the result: at the centre the same record
             // would give 0.1.
             pa::para_biparabolic = {rectangle({0.6, 0.6, 0.6, 0.6}, 0.1)};
         },
         22,
         {0.1, 0.1},
         {"The calculated alloy concentration is larger than 'one':"}},
        {"triparabolic below zero",
         "xyz",
         [] { pa::para_triparabolic = {box(0.1, 0.5)}; },
         23,
         {0, 0, 0},
         {"The calculated alloy concentration is smaller than 'zero':"}},
        {"onion below its origin",
         "xyz",
         [] {
             pa::para_onion = {axial({0.1, 0.2, 0.01, 0.5})};
         },
         25,
         {0, 3, -4},
         {"! Got troubles in FUNCTION onion                               !",
          " position = 0.0000000000000000 3.0000000000000000 -4.0000000000000000"}},
    };
    for (const auto& k : cases) {
        sq3::run_state::reset_all();
        simulate(k.axes);
        k.fill();
        // The evaluator ends the run instead of returning, so the call goes through
        // `run_captured`, which hands back the exit status and the printed text.
        const auto r = test_support::run_captured([&] { sq3::alloy(k.function, 1, k.position); });
        EXPECT_EQ(r.status, 1) << k.what;
        for (const auto& l : k.lines)
            EXPECT_TRUE(test_support::has_line(r.out, l)) << k.what << ": " << l << "\n" << r.out;
    }
}

TEST_F(Evaluators, ListTheKindsForAnUnknownNumber) {
    const std::vector<double> r = {0.0};
    // The numbers on either side of what is defined: 26 is one past the last kind, and -1 lies
    // below the first.
    for (const int f : {26, -1}) {
        const auto out = test_support::run_captured([&] { sq3::alloy(f, 1, r); });
        EXPECT_EQ(out.status, 1);
        const auto l = test_support::lines(out.out);
        // Seven lines of message, then one line for each of the 25 kinds, so kind n stands at
        // index 6 + n. A new kind changes this count. The assertion also guards the fixed indices
        // read below.
        ASSERT_EQ(l.size(), 7u + 25u) << out.out;
        EXPECT_EQ(l[1], "! Got troubles in FUNCTION alloy.                              !");
        EXPECT_EQ(l[4], " I need a subroutine to read in data for alloy function");
        EXPECT_EQ(l[5], " number " + std::to_string(f));
        EXPECT_EQ(l[6], " Defined functions are:");
        EXPECT_EQ(l[7], " For function no.  1 >gaussian-3d<");
        // Numbers are padded to two columns, so a one-digit number has an extra space before it,
        // as for number 1 above.
        EXPECT_EQ(l[16], " For function no. 10 >xy-gaussian-3d<");
        EXPECT_EQ(l[30], " For function no. 24 >Fermi-function<");
        EXPECT_EQ(l[31], " For function no. 25 >onion<");
    }
}

} // namespace
