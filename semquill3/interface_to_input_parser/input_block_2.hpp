// Material values at one material grid point, at the point's local alloy
// content: effective densities of states, nonparabolicities and energies of
// its conduction bands (the strain-split new bands) and valence bands (those
// of the database, strained), the largest band counts over the materials,
// the LO-phonon energy, the optical and static dielectric constants, and the
// lattice temperature.
//
// Points count 1 .. define_geometry::n_material_points. Result arrays are
// the caller's, one element per band (element b - 1 for band b); the
// operations clear them and fill the first n. Energies in eV, densities of
// states in m^-3 (times the degeneracy), nonparabolicities in 1/eV. The
// module keeps no state. Every positivity check fails on a value that is not
// a number.
#pragma once

#include <array>
#include <span>

namespace sq3::input_block_two {

// result(k) = g(k) (C md(k))^(3/2), C = 2 pi m0 k_B T / h^2 with T =
// physical_data::temperaturev; a negative mass gives the negated value of
// its magnitude. Nothing is written for n <= 0.
void getdos(std::span<double> result, int n, std::span<const double> g, std::span<const double> md);

// n is the caller's valence-band count; it must be the material's.
void density_of_state_val(int i, int n, std::span<double> result);
void density_of_state_cond(int i, int& n, std::span<double> result);
void non_parab_val(int i, int& n, std::span<double> result);
void non_parab_cond(int i, int& n, std::span<double> result);
// The heavy, light and split-off hole edges; a material without exactly
// three valence bands stops.
void valence_band(int i, int& n, std::span<double> result);
void conduction_band(int i, int& n, std::span<double> result);

void get_maxval_bands(int& max_cb, int& max_vb);

double lo_phononenergy_at_gridpoint(int i);
// The mean over all material grid points (each point counts once); 0 without points.
double average_lo_phononenergy();
double dielectric_epsilon_optic(int i);
// (e1 e2 e3)^(1/3) of the imported constants of the point, or of the
// material's; a value that is not positive stops.
double epsilon_material(int i);
std::array<double, 3> epsilon_materialv(int i);
// After a stop on the polar constant of material grid point i: its material
// and where its static and optical dielectric constants stand.
void place_dielectric_constants(int i);

// The lattice temperature of the run (K).
double get_temperature();

} // namespace sq3::input_block_two
