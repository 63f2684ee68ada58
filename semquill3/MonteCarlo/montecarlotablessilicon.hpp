// The generator of the Monte Carlo scattering tables for the single material
// point of a run: band data of the 46 band slots (1-3 conduction valleys,
// 4-6 hole bands, 7-46 the 40 subbands of the two-dimensional gas), masses,
// band edges, phonon energies, material constants, the non-uniform energy
// grid of 250 bins per slot and the screening data; then either the closed-
// form mobilities of the "simple" mode or the rate columns.
//
// Units: energies in eV, masses in m0, wave vectors in 1e8 1/m, rates in
// 1/fs. Every array counts from 1, slot first.
#pragma once

#include "MonteCarlo/montecarlo.hpp"
#include "numerical_library/farray.hpp"

#include <array>
#include <string>

namespace sq3::montecarlotablessilicon {

// The sizes of the driver's tables, under the generator's names.
inline constexpr int num_cb_bands = 3;
inline constexpr int num_bulk_bands = 6;
inline constexpr int num_bands_max = mod_montecarlo::num_bands;
inline constexpr int num_energy_steps = mod_montecarlo::num_energy_rows;
inline constexpr int num_scattering_mechanism = mod_montecarlo::num_mechanisms;
inline constexpr int enestep_max = mod_montecarlo::energy_mask_points;

// The result arrays the generator fills; kept by the table driver from call
// to call.
struct silicon_tables {
    silicon_tables();

    double field_to_momentum = 0.0, velocity_to_position = 0.0, en_po = 0.0, egap = 0.0;
    double fermi_level = 0.0, fmax = 0.0, epsilon_static = 0.0;
    array1<double> momentum_to_energy, momentum_to_velocity, massesv, alpha;               // (46)
    array1<double> energy_max, energy_min, qsc, band_edge_energyv;                         // (46)
    array1<double> degeneracy, reciprocal_lattice, plasmon_energyv, esc;                   // (46)
    array2<double> energystep;                                                             // (46, 250)
    array2<double> total_probability;                                                      // (250, 46)
    array3<double> relativ_probability;                                                    // (46, 250, 123)
    array2<double> lo_phonon_energy, to_phonon_energy, la_phonon_energy, ta_phonon_energy; // (46, 46)
    array2<double> valley_separation;                                                      // (46, 46)
    array2<int> final_state_valley, impact_final_state;                                    // (46, 123)
    std::array<int, 2> band_extrema{};
    array1<double> quasi_electron_level, quasi_hole_level; // (20)
    std::array<double, 10> energies{};                     // 0.001 .. 5 eV
    std::array<double, 2> thermal_energies{};              // kB T / e0, 2 kB T / e0
    array1<double> energy_minstep;                         // (46)
    int numminstep = 0;
    array1<int> energy_maskv; // (20000)
};

// Fills t for the material of the Monte Carlo position of call c.
void tables_silicon(const mod_montecarlo::montecarlo_call& c, silicon_tables& t);

// The energy grid of every slot from its range energy_max - energy_min: the
// smallest step d = range / 249 * 0.05, bins of 1, 2, 3, 4 and 90 steps in
// blocks of 50 (the grid spans 5000 d), and the bin of every smallest step
// in energy_maskv. A step above 0.005 eV, more than 20000 steps or an empty
// range stops the run naming the slot.
void energy_grid(silicon_tables& t);

} // namespace sq3::montecarlotablessilicon
