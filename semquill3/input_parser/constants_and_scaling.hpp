// The physical constants and the input scaling factors of the run. Both come
// from the material database ("$physical-constants", "$input-scaling-factors"),
// none is built in; the constants derived from them are computed here. They
// are set once at start-up and only read afterwards.
#pragma once

namespace sq3::mod_physical_constants {

inline constexpr double pi = 3.141592653589793;

// SI units. The electron charge may be given with either sign: every formula
// uses its absolute value.
extern double electron_charge;     // C
extern double electron_mass;       // kg
extern double planck_constant;     // J s
extern double speed_of_light;      // m/s
extern double boltzmann_constant;  // J/K
extern double vacuum_permeability; // the electric constant of the vacuum (F/m), in front of 4 pi
extern double avogadro_number;     // 1/mol

// Derived from the above.
extern double reduced_planck_constant;       // J s
extern double bohr_radius;                   // m
extern double hydrogen_ionization_energy_j;  // J
extern double hydrogen_ionization_energy_ev; // eV
extern double hartree_ev;                    // eV

// Puts every value of the module back to its value at program start.
void reset();

} // namespace sq3::mod_physical_constants

namespace sq3::mod_input_scaling {

// Each factor is named after the quantity that it scales.
extern double q0;        // charge
extern double m0;        // mass
extern double l0;        // length
extern double e0;        // energy
extern double n3d0;      // volume density
extern double n2d0;      // sheet density
extern double n1d0;      // line density
extern double eps0;      // permittivity
extern double phi0;      // potential
extern double prs0;      // pressure
extern double t0;        // time
extern double kp_k0_zb;  // k.p parameters of order k^0, zincblende
extern double kp_k2_zb;  // k.p parameters of order k^2, zincblende
extern double kp_k0_wz;  // k.p parameters of order k^0, wurtzite
extern double kp_k2a_wz; // k.p parameters of order k^2 (A set), wurtzite
extern double kp_k2b_wz; // k.p parameters of order k^2 (B set), wurtzite

// Puts every value of the module back to its value at program start.
void reset();

} // namespace sq3::mod_input_scaling

namespace sq3::derived_constants {

extern double h2b2m_jm2;   // hbar^2 / (2 m0), J m^2
extern double h2b2m_evaa2; // hbar^2 / (2 m0), eV Angstrom^2

// Puts every value of the module back to its value at program start.
void reset();

} // namespace sq3::derived_constants

namespace sq3 {

// Reads the constants and scaling factors from the database, each keyword
// from its single entry, and computes the derived constants. A missing value
// or a keyword with more than one entry ends the run. At debug level 11 or
// more the derived constants are printed.
void read_constants_and_scaling();

} // namespace sq3
