// The built-in three-dimensional test device of the CBR: a cube of 21 x 21 x
// 21 grid points (spacing 1 nm) with two leads on two of its faces. Its lead
// geometry (leads3d), its potential, energy grid and transmission
// (common_arrays3d), and the set-up routines that fill them.
//
// Units: CGS, as the device Hamiltonians of this example (lengths in cm,
// energies in erg, wave numbers in 1/cm). Grid point (x, y, z), each 1..21,
// has the linear index x + 21 (y - 1) + 441 (z - 1); point (i, j) of a lead
// cross-section with s1 points along its first axis has i + s1 (j - 1).
#pragma once

#include "numerical_library/farray.hpp"

#include <array>
#include <complex>
#include <span>
#include <string>
#include <string_view>

namespace sq3::leads3d {

// Points per axis of the cube, and all its points.
inline constexpr int side = 21;
inline constexpr int points = side * side * side;
// Grid spacing (cm) and erg per eV of this example.
inline constexpr double spacing_cm = 1e-7;
inline constexpr double ev_to_erg = 1.60219e-12;

// (l, 1): face of lead l (1: z = 1, 2: z = 21, 3: y = 1, 4: y = 21, 5: x = 1,
// 6: x = 21); (l, 2), (l, 3): first contact point along the two in-face axes.
extern array2<int> low_contact_edge;
// (l, 1), (l, 2): contact points along the two in-face axes; (l, 3) their product.
extern array2<int> contact_size;
// "wire" (cross-section eigenmodes) or "bulk" (plane waves) per lead.
extern std::array<std::string, 2> contact_model;
extern std::array<double, 2> modes_fraction;
extern std::array<int, 2> num_modes;
extern int max_num_modes, max_contact_size, dim_modes, dim_space;
// (l, i, j): grid index of contact point (i, j) of lead l, 0 where unused.
extern array3<int> contact_to_grid;
// -1 at every contact point of a lead, 0 elsewhere (points).
extern array1<double> neu_bc;

void reset();

} // namespace sq3::leads3d

namespace sq3::common_arrays3d {

extern array1<double> pot;                  // (points), erg after setup_potential3d
extern array1<std::complex<double>> energy; // (100), erg
extern array3<double> transmission;         // (100, 2, 2)

void reset();

} // namespace sq3::common_arrays3d

namespace sq3::device_setup_routines3d {

// The lead geometry of the example; writes the contact marks as the field
// "contacts" into the CBR directory. A second call replaces the first.
void setup_leads3d();
// The mode counts of the two leads from their contact sizes, fractions and
// models ("bulk" takes four times as many plane waves), and the sizes of the
// mode and contact spaces.
void count_lead_modes3d();
// The zero potential of the example: written in eV as "Potential" + the
// sweep step in three digits, then held in erg.
void setup_potential3d(int sweep_step);
// v(i + s1 (j - 1)) = pot at contact point (i, j) of the lead, the rest of v 0.
void setpotentialforlead(int lead, int s1, int s2, std::span<double> v);
// The k grid of a plane-wave lead: nk = 2 contact points per axis, dk = 2 pi
// / (nk a), kmin = -pi / a (1/cm).
void get_k_space(int lead, double& dk1, double& dk2, double& k1min, double& k2min, int& nk1, int& nk2);
// The two lines of a state or mode file that cannot be opened, then the stop.
[[noreturn]] void unable_to_open(const std::string& name);
// One field of the cube as directory + filename + ".fld", ".dat", ".coord".
void write_avs3d(std::span<const double> values, std::string_view label, std::string_view filename,
                 std::string_view directory);

} // namespace sq3::device_setup_routines3d
