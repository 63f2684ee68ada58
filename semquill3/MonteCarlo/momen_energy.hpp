// Energy, velocity and wave vector of a carrier in a subband with a
// tabulated dispersion (first quadrant, node (1, 1) at k = 0, spacing deltak
// [1/m]; the dispersion is even in kx and ky). Wave vectors in 1/m, energies
// in eV, velocities in m/s. The tables are those of mod_store_velocity.
#pragma once

#include "numerical_library/farray.hpp"

namespace sq3::mod_momen_to_energy {

// The energy of subband iband at (kx, ky): the first-order values at the
// four nodes of the cell, weighted bilinearly; beyond the last cell of
// num_kx nodes the last cell's data are extended.
double momen_to_energy(int iband, int num_kx, double kx, double ky, double deltak,
                       const array3<double>& energy_km, const array4<double>& velocity_km);

struct velocity {
    double vx = 0.0;
    double vy = 0.0;
};
// The in-plane velocity: the bilinear interpolation of the gradient table,
// times -e0/hbar, each component with the sign of its wave vector (0 on the
// axis). The wave vector must lie inside the table.
velocity momen_to_velocity(int iband, double kx, double ky, double deltak, const array4<double>& velocity_km);

} // namespace sq3::mod_momen_to_energy

namespace sq3::mod_energy_to_momen {

struct wave_vector {
    double kx = 0.0;
    double ky = 0.0;
};
// A wave vector (kx, ky >= 0) at which the subband has the energy
// particle_energy, drawn among the cells that bracket it (the first one of
// each row, at most 100); two draws per trial point, three for the choice.
// An energy above the DOS window is lowered to its maximum - 0.01 eV, also
// in the caller's variable. Without a bracketing cell the node nearest in
// energy is taken.
wave_vector energy_to_momen(int subband, int num_kx, int num_ky, double& particle_energy, double deltak,
                            int dos_points, const array2<double>& dos_m, const array2<double>& sgdos_m,
                            const array3<double>& energy_km, const array4<double>& velocity_km);

} // namespace sq3::mod_energy_to_momen
