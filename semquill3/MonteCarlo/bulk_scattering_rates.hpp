// The scattering rates of the bulk bands (slots 1-3 conduction valleys, 4-6
// hole bands) that the table generator adds to its cumulative table: polar
// optical phonon emission and absorption, Brooks-Herring ionized impurity
// scattering (every slot), elastic acoustic phonon scattering and TA phonon
// absorption among the hole bands. Each adds its columns and records their
// final band; all but the TA rate write a table file in the Monte Carlo
// output directory.
//
// Units: energies in eV, masses in m0, rates in 1/fs.
#pragma once

#include "MonteCarlo/montecarlotablessilicon.hpp"

#include <string_view>

namespace sq3::montecarlotablessilicon {

// The mechanism data the generator sets up and these rates read.
struct bulk_rate_data {
    array2<double> polar_couplingm{{num_bands_max, num_bands_max}};                 // 1 where coupled, else 0
    array2<double> acoustic_deformation_potentialm{{num_bands_max, num_bands_max}}; // [eV]
    // Intervalley phonons: the number of equivalent final valleys Z(i, j) and
    // the TA deformation potential [eV/m], which the generator leaves at 0
    // for every pair of hole bands.
    array2<double> final_valley_numberm{{num_bands_max, num_bands_max}};
    array2<double> ta_deformation_potentialm{{num_bands_max, num_bands_max}};
    double mass_density = 0.0;   // [kg/m^3]
    double sound_velocity = 0.0; // [m/s]
    double epsilon_po = 0.0;     // effective polar dielectric constant
    double n_po = 0.0;           // Bose occupation of the polar phonon
    double rhoimp = 0.0;         // impurity density [1e18 cm^-3]; its modulus is used
    double temperature = 0.0;    // lattice temperature [K]
};

// The middle of energy bin k of slot i [eV].
double bin_energy(const silicon_tables& t, int i, int k);

// Bose occupation of a phonon of energy hw [eV] at the temperature [K].
double phonon_occupation(double hw, double temperature);

// Whether the final wave vector of energy ef [eV] in hole band j,
// sqrt(ef (1 + alpha ef) / momentum_to_energy), stays within ten
// reciprocal lattice lengths; hole-band phonon rates beyond it are 0.
bool within_ten_zones(const silicon_tables& t, int j, double ef);

// Polar optical phonon emission ("PhEmission", columns 1-3, base max(j-1,1))
// or absorption ("Absorption", columns 5-7, base 4-6) among the conduction
// valleys and among the hole bands.
void totscattprobpolaropticphonon(std::string_view process, const bulk_rate_data& d, silicon_tables& t);

// Ionized impurities within every slot: column 4 from column 3.
void totscattprobionizedimp(const bulk_rate_data& d, silicon_tables& t);

// Acoustic phonons among the conduction valleys ("cb") or the hole bands
// ("vb"): columns first + j (base first + j - 1), first the running column
// count, which it leaves unchanged.
void totscattprobacousticscatt(std::string_view band, int first, const bulk_rate_data& d, silicon_tables& t);

// Intervalley TA phonon absorption among the hole bands, into the
// nonparabolic density of states of the final band: columns 28 + jj (base
// 27 + jj), jj the final hole band 1..3; no table file. The generator does
// not call it (its dispersion switch never selects it).
void totscattprobtaphabsorpvb(const bulk_rate_data& d, silicon_tables& t);

} // namespace sq3::montecarlotablessilicon
