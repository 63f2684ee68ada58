// The material data on the solution unknowns and the fixed limits of the
// material set-up.
//
// Module `physical_data`: every array counts from 1; "unknown" runs over
// 1 .. gitter::lengvecv, "band" over 1 .. max_cond (conduction) or
// 1 .. max_valence (valence). Band-indexed tables are (band, unknown) with
// the band index fastest, so all bands of one unknown are contiguous. Band
// numbers are those of the material, never re-sorted by energy.
//
//   temperaturev  K      lattice temperature of the outer step (>= temp_limit)
//   kbt           eV     k_B T
//   betav         1/J    1/(k_B T)
//   beta_ev_v     1/eV   betav * |q|
//   max_cond, max_valence     largest band counts of any material
//   num_cond_bandsv, num_val_bandsv (unknown)  bands present at the unknown
//   e_cm, e_vm (band, unknown)       J      band edges
//   n_cm, n_vm (band, unknown)       |q| times the effective density of
//                                    states (internal density units)
//   alpha_condm, alpha_valm          nonparabolicity times k_B T
//   epsilonv (unknown)               relative static dielectric constant
//   intrinsicdensityv, dens_intrinsicv (unknown)   filled by the densities
//
// The temperature set-up writes the four scalars; the dielectric, band-edge,
// nonparabolicity and density-of-states set-ups of material_data_block_two
// write the arrays once per outer sweep step. e_cm, e_vm and the band counts
// live from setup_bandedge to deallocatebandedgesetup of the same step.
#pragma once

#include "numerical_library/farray.hpp"

namespace sq3::physical_data {

extern double temperaturev, kbt, betav, beta_ev_v;
extern int max_cond, max_valence;
extern array1<int> num_cond_bandsv, num_val_bandsv;
extern array2<double> e_cm, e_vm;
extern array2<double> n_cm, n_vm;
extern array2<double> alpha_condm, alpha_valm;
extern array1<double> epsilonv;
extern array1<double> intrinsicdensityv, dens_intrinsicv;

void reset();

} // namespace sq3::physical_data

// Caps and defaults of the material set-up, fixed at build time.
namespace sq3::limits {

inline constexpr double temp_limit = 0.1;      // K, lowest lattice temperature
inline constexpr double cond_band_max = 100.0; // eV, start value and upper cap of conduction-band edges
inline constexpr double val_band_max = -100.0; // eV, start value and lower cap of valence-band edges
inline constexpr double e_cb = 100.0;          // eV, a conduction band a material lacks (lastbandl false)
inline constexpr double e_vb = -100.0;         // eV, a valence band a material lacks (lastbandl false)
inline constexpr bool lastbandl = true;        // a lacking band takes the edge of the last band present
inline constexpr double min_precision_sg = 0.001;
inline constexpr double min_precision_kp = 0.001;
inline constexpr int min_iter_itsub_sg = 20;
inline constexpr int min_iter_itsub_kp = 20;
inline constexpr int min_iter_itere_sg = 10;
inline constexpr int min_iter_itere_kp = 10;

} // namespace sq3::limits
