// The parameter records of the alloy profiles. Every alloy (ternary) material
// of the input has one profile: a kind, numbered 1 to 25 (0 = no profile),
// and an instance, the index from 1 of its record among the records of that
// kind (instances of a kind follow the material numbers). The alloy-function
// input creates the arrays with one record per material of the kind, the
// kind's reader fills the record, and from then on the evaluators of `alloy`
// only read them. Positions and lengths are nm in simulation axes, contents
// are mole fractions x, angles radians.
#pragma once

#include "input_parser/orientation/mod_rotate.hpp"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::alloy_records {

// The kinds by function number; the database's "$known-function-names" must
// number them the same way. The names are compared exactly.
inline constexpr int number_of_functions = 25;
inline constexpr std::array<std::string_view, number_of_functions> function_names = {"gaussian-3d",
                                                                                     "gaussian-2d",
                                                                                     "gaussian-1d",
                                                                                     "one-m-gaussian-3d",
                                                                                     "one-m-gaussian-2d",
                                                                                     "one-m-gaussian-1d",
                                                                                     "constant",
                                                                                     "linear",
                                                                                     "bilinear",
                                                                                     "xy-gaussian-3d",
                                                                                     "xy-gaussian-2d",
                                                                                     "xy-gaussian-1d",
                                                                                     "xy-one-m-gaussian-3d",
                                                                                     "xy-one-m-gaussian-2d",
                                                                                     "xy-one-m-gaussian-1d",
                                                                                     "xy-constant",
                                                                                     "xy-linear",
                                                                                     "xy-bilinear",
                                                                                     "inv-triangle",
                                                                                     "trumpet",
                                                                                     "parabolic",
                                                                                     "biparabolic",
                                                                                     "triparabolic",
                                                                                     "Fermi-function",
                                                                                     "onion"};

// Gaussian-shaped profiles of N dimensions (kinds 1-6 and the xy kinds
// 10-15): `gauss_axes` is "gauss-dir" in 1D, "gauss-plane" in 2D (one entry
// per axis x, y, z; unused in 3D). The plain 1D kinds keep no angles, the 2D
// kinds one, the 3D and all xy kinds three.
template <int N> struct type_gaussian {
    std::string function_name;
    int function_number = 0;
    std::array<int, 3> gauss_axes{};
    std::array<double, N> gauss_center{};
    std::array<double, N> gauss_width{};
    std::vector<double> rotation_angles;
    double xalloy_minimum = 0.0;
    double xalloy_maximum = 0.0;
    mod_rotate::rotation turn; // made from rotation_angles when read
};
using type_gaussian_1d = type_gaussian<1>;
using type_gaussian_2d = type_gaussian<2>;
using type_gaussian_3d = type_gaussian<3>;

// Kind 7: the same content everywhere; the one kind that can sweep.
struct type_constant {
    std::string function_name;
    int function_number = 0;
    double xalloy = 0.0;
    bool sweep_activel = false;
    double sweep_step_size = 0.0;
    int sweep_number_of_steps = 0;
};

// Kind 16: read and stored only.
struct type_xy_constant {
    std::string function_name;
    int function_number = 0;
    double xalloy = 0.0;
};

// Kinds 8, 21, 17 (linear, parabolic, xy-linear) and 24 (Fermi-function,
// which adds its origin and decay length): contents c1, c2 between the
// positions p1 < p2 along the axis whose `orientation` entry is not 0.
struct type_linear {
    std::string function_name;
    int function_number = 0;
    std::array<int, 3> orientation{};
    std::array<double, 2> xalloy_from_to{};
    std::array<double, 2> vary_from_pos_to_pos{};
};
struct type_fermifunction : type_linear {
    double origin = 0.0;
    double fermi_function_lambda = 0.0;
};

// Kinds 9 and 18 (bilinear, xy-bilinear), 22 (biparabolic) and 23
// (triparabolic): contents at the corners of a rectangle (4) or box (8),
// corners anticlockwise from the lower left, the box's upper corners after
// its lower ones; `position_corners` holds their coordinates in the profile's
// axes, corner after corner.
template <int C> struct type_corners {
    std::string function_name;
    int function_number = 0;
    std::array<int, 3> orientation{};
    double xalloy_minimum = 0.0; // biparabolic and triparabolic only
    std::array<double, C> xalloy_at_corners{};
    std::array<double, C*(C == 4 ? 2 : 3)> position_corners{};
};
using type_bilinear = type_corners<4>;
using type_triparabolic = type_corners<8>;

// Kinds 19, 20 and 25 (inv-triangle, trumpet, onion): around the vertical
// axis through `origin`; the parameters are x_from, x_to (inv-triangle) or
// p1 to p4 (trumpet, onion).
struct type_axial {
    std::string function_name;
    int function_number = 0;
    std::vector<double> parameters;
    std::array<double, 3> origin{};
};

} // namespace sq3::alloy_records

// The record arrays, element i - 1 the record of instance i.
namespace sq3::mod_para_alloy {

using namespace alloy_records;

extern std::vector<type_gaussian_3d> para_gaussian_3d, para_one_m_gaussian_3d, para_xy_gaussian_3d,
    para_xy_one_m_gaussian_3d;
extern std::vector<type_gaussian_2d> para_gaussian_2d, para_one_m_gaussian_2d, para_xy_gaussian_2d,
    para_xy_one_m_gaussian_2d;
extern std::vector<type_gaussian_1d> para_gaussian_1d, para_one_m_gaussian_1d, para_xy_gaussian_1d,
    para_xy_one_m_gaussian_1d;
extern std::vector<type_linear> para_linear, para_parabolic, para_xy_linear;
extern std::vector<type_fermifunction> para_fermifunction;
extern std::vector<type_xy_constant> para_xy_constant;
extern std::vector<type_bilinear> para_bilinear, para_biparabolic, para_xy_bilinear;
extern std::vector<type_triparabolic> para_triparabolic;
extern std::vector<type_axial> para_inv_triangle, para_trumpet, para_onion;

void reset();

} // namespace sq3::mod_para_alloy

// The constant profiles and the alloy sweep that the outer sweep of the
// driver runs: with `alloysweepl` set it runs the steps 0 to
// `alloysweepnumberofsteps` and adds `alloysweepconcstep` to the content of
// the sweeping record before each step after the first.
namespace sq3::mod_para_constant {

extern std::vector<alloy_records::type_constant> para_constant;
extern bool alloysweepl;
extern int alloysweepnumberofsteps;
extern double alloysweepconcstep;

void reset();

} // namespace sq3::mod_para_constant
