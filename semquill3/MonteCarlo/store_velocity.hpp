// The subband tables of the Monte Carlo calculation with a tabulated
// dispersion. energy_km(subband, i, j) [eV] holds the energy of a subband at
// the in-plane wave vector ((i - 1), (j - 1)) deltak of the first quadrant,
// node (1, 1) being k = 0; velocity_km(component, subband, i, j) [eV m] its
// gradient along the first (component 1) and second (component 2) index.
#pragma once

#include "numerical_library/farray.hpp"

#include <string_view>

namespace sq3::mod_store_velocity {

// Stops the run naming the routine and the table when the table has fewer
// than `needed` entries along dimension `dimension`.
void require_extent(std::string_view routine, std::string_view table, const array2<double>& a, int dimension,
                    int needed);
void require_extent(std::string_view routine, std::string_view table, const array3<double>& a, int dimension,
                    int needed);
void require_extent(std::string_view routine, std::string_view table, const array4<double>& a, int dimension,
                    int needed);

// Completes the table by mirroring it across the diagonal (entries with the
// first index above the second are taken from their mirror node), fills the
// gradient table on every node of nk1 by nk2 (central differences inside,
// one-sided ones on the first and last row and column) and writes energy and
// velocity along [100] and [110] into the directory.
void store_velocity(int nk1, int nk2, double deltak, int nsub, std::string_view directory,
                    array3<double>& energy_km, array4<double>& velocity_km);

// The sheet density [m^-2] of the gas from the subband densities of states
// on the energy grid (row 1 of sgdos_m) with the Fermi level ef, reference
// energy ev0 and scale c; writes dens_ns.dat into the directory.
double sheet_density(int nsub, int dos_points, const array2<double>& sgdos_m, const array2<double>& dos_m,
                     double ef, double ev0, double c, std::string_view directory);

} // namespace sq3::mod_store_velocity
