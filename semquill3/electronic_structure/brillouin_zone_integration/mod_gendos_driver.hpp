// The in-plane dispersion of the k.p subbands of a quantum-well cluster and
// their two-dimensional density of states.
//
// The dispersion table energy_km(subband, i, j) [eV] holds the first
// quadrant of the zone: node (i, j) is the wave vector ((i - 1), (j - 1))
// deltak, so node (1, 1) is k = 0. The density of states of each subband is
// that of the triangle method on the energy grid of dos_points values from
// emin to emax: sgdos_m(1, n) the grid, sgdos_m(2, n) the sum over the
// subbands, dos_m(subband, n) each subband.
#pragma once

#include "numerical_library/farray.hpp"

#include <optional>
#include <string_view>

namespace sq3::mod_gendos_driver {

// Fills energy_km for kx = 0 .. numkx, ky = 0 .. numky of cluster num_qc of
// carrier "el" or "hl", from the cluster's k.p states or, with
// readfromfilel, from the raw dispersion file of each subband (whole zone
// -numkx .. numkx by -numky .. numky, kx fastest).
void getenergydispersion(std::string_view chargec, int num_qc, int num_subbands, int numkx, int numky,
                         std::string_view kind_kpc, bool readfromfilel, array3<double>& energy_km);

// The density of states of num_subbands subbands on num_kx by num_ky table
// nodes: lattice "zb" tiles the square zone, "wz" the hexagonal one (with
// momen_to_energy on the table and its gradients).
void gendos_driver(int table_extent, int num_kx, int num_ky, int num_subbands, std::string_view lattice,
                   double deltak, const array3<double>& energy_km, const array4<double>& velocity_km,
                   double emin, double emax, int dos_points, array2<double>& sgdos_m, array2<double>& dos_m);

} // namespace sq3::mod_gendos_driver

namespace sq3::mod_write_dos {

// Writes the summed and per-subband densities of states, raw and per eV and
// m^2 of the square zone section of half-width k_par_max [1/Angstrom], and
// the carrier density per energy, into the directory.
void write_dos(std::string_view chargec, int dos_points, const array2<double>& sgdos_m,
               const array2<double>& dos_m, int num_subbands, double k_par_max, std::string_view directory,
               std::optional<int> file_index = std::nullopt);

} // namespace sq3::mod_write_dos
