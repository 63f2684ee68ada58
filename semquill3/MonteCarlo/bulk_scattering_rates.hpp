// The scattering rates of the bulk bands (slots 1-3 conduction valleys, 4-6
// hole bands) that the table generator adds to its cumulative table: polar
// optical phonon emission and absorption, Brooks-Herring ionized impurity
// scattering (every slot) and elastic acoustic phonon scattering. Each adds
// its columns, records their final band and writes its table file in the
// Monte Carlo output directory.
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
    double mass_density = 0.0;                                                      // [kg/m^3]
    double sound_velocity = 0.0;                                                    // [m/s]
    double epsilon_po = 0.0;  // effective polar dielectric constant
    double n_po = 0.0;        // Bose occupation of the polar phonon
    double rhoimp = 0.0;      // impurity density [1e18 cm^-3]; its modulus is used
    double temperature = 0.0; // lattice temperature [K]
};

// The middle of energy bin k of slot i [eV].
double bin_energy(const silicon_tables& t, int i, int k);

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

} // namespace sq3::montecarlotablessilicon
