// Module `physical_constants` of the NEGF mode: the constants and material
// parameters of the one-dimensional device, in the mode's units (lengths in
// Angstrom, energies in eV, SI otherwise). The NEGF input reader sets the
// acoustic-phonon parameters and lattice constants, the NEGF driver the
// temperature, the constants taken from the main simulation and the
// contacts' chemical potentials.
#pragma once

#include <array>

namespace sq3::physical_constants {

extern double temperature;       // lattice temperature, K
extern double elementary_charge; // |e|, As
extern double planck_constant;   // h, eV s
extern double dielectric_const;  // vacuum permittivity, As/(V Angstrom)
extern double lo_phononenergy;   // LO-phonon energy, eV
// Chemical potentials (Fermi levels) of the left (element 1) and right
// (element 2) contact, eV.
extern std::array<double, 2> muv;
extern std::array<double, 3> lattice_constv;  // a, b, c, Angstrom
extern double sound_velocity;                 // Angstrom/s
extern double mass_density;                   // kg/Angstrom^3
extern double acoustic_deformation_potential; // eV
extern double debye_screening_length;         // Angstrom
extern double plasmon_energy;                 // eV
extern double mobility;
extern double max_local_charge, kinetic;

// Every value back to its start value.
void reset();

} // namespace sq3::physical_constants
