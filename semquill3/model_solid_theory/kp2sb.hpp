// Single-band quantities of the strained 6-band valence-band k.p model of a
// zincblende material at one point: the heavy-, light- and split-off-hole
// edges at k = 0 and a mass tensor per band from finite differences. The
// six eigenstates are told apart by their weight on the angular-momentum
// states quantised along the principal strain axis that stands apart (or
// along k when the strain is isotropic).
//
// Internally everything is in Hartree atomic units (energies in Hartree, k in
// 1/Bohr radius, masses in m0). Load the point with init_strain and
// init_lmn_param (or init_kp_param) before asking for energies; the module
// keeps them until the next load. Not re-entrant.
#pragma once

#include "electronic_structure/rotate_hamiltonian/setup_rot_kp.hpp"
#include "numerical_library/matrix_view.hpp"

#include <array>
#include <string>

namespace sq3::kp2sb {

using mod_setup_rot_kp::cmatrix6;
using mod_setup_rot_kp::complex;

struct type_hole_state {
    double energy = 0; // Hartree
    std::array<complex, 6> eigenvector{};
    double weight_hh = 0, weight_lh = 0, weight_so = 0;
    std::string label = "--";
};

// The module state of the current point.
extern matrix3 epsm;
extern double g1, g2, g3, av, b, d, delta;
extern cmatrix6 hm, mbasism, mbasis_rotm;
extern std::array<type_hole_state, 6> states0v;

void init_strain(const matrix3& eps);
// L, M, N in eV Angstrom^2 (hbar^2/2m0 units times h2b2m_evaa2), av, b, d, delta in eV.
void init_lmn_param(double l, double m, double n, double av_ev, double b_ev, double d_ev, double delta_ev);
// Everything as given (atomic units).
void init_kp_param(const matrix3& eps, double av_in, double b_in, double d_in, double g1_in, double g2_in,
                   double g3_in, double delta_in);

// Heavy-, light- and split-off-hole edges at k = 0 relative to the average
// valence-band energy, in eV.
std::array<double, 3> get_shifts();
// Heavy-, light- and split-off-hole energies (Hartree) at k (1/Bohr).
std::array<double, 3> get_energy_log(const vector3& k);
// Mass tensors (m0) of heavy, light and split-off holes from seven
// evaluations with the step dk (1/Bohr); an element whose difference is
// exactly zero is infinite.
std::array<matrix3, 3> calc_mass_tensor_log(double dk);

// The parts, for tests.
void init_basis();
cmatrix6 hamiltonian(const vector3& k);
// theta, phi of direction a.
std::array<double, 2> angles(const vector3& a);
// The quantisation axis for wave vector k and the current strain.
vector3 quantisation_axis(const vector3& k);
cmatrix6 make_rotspinor(double theta, double phi);

void reset();

} // namespace sq3::kp2sb
