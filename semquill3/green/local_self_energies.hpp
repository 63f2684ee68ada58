// Module `self_energies`: the local (diagonal in z) scattering
// self-energies. Each integrates the local Green's function G(z, z) over the
// in-plane energies below the total energy (trapezoid rule, an interval
// holding E taken whole) and adds a real factor times it to the diagonal
// band of selfrt4 / selflt4 at every Ez point below E.
//
// Inelastic acoustic phonons: deformation-potential scattering with acoustic
// phonons of finite energy. The local (diagonal) Green's function, integrated
// over the in-plane energy, is averaged over a window of total energies one
// maximum acoustic phonon energy E_D' = hbar v_s pi / a below and above each
// state and added to the diagonal band of selfrt4 / selflt4 (the last E and
// Ez points receive nothing). Prints the Debye quantities of the material and
// rewrites "ab_indexV.dat" and "em_indexV.dat" (the window ends) in
// greendirectorytestdebugc.
#pragma once

namespace sq3::self_energies {

void lesserselfenergyinelasticacousticphonons();

// Elastic acoustic phonons (equipartition limit): the factor
// kappa artificial_acoustic / (4 pi kineticm(1, E) delta^2).
void ac_ela_selfl();

// Alloy disorder: the factor 2 V_cell x (1 - x) dV^2 / (4 pi kineticm(1, E)
// delta^3) of each grid point, V_cell the primitive-cell volume.
void alloy_ela_scattering();

} // namespace sq3::self_energies
