// Superlattice K values of one periodic axis and the k-parallel samples of
// the k.p states of a quantum well (1D) or wire (2D).
//
// K values are in 1/Angstrom; the period L of an axis is the sum of the grid
// spacings (metres, converted to Angstrom) of the quantum cluster along it,
// closed by the spacing with which the discretisation couples the cluster's
// last node to its first. WhichPointsC selects the interval:
// "AllPoint" [-pi/L, pi/L] (an odd count, so that K = 0 is one of them),
// "positive" [0, pi/L], "negative" [-pi/L, 0], both ends included.
#pragma once

#include "electronic_structure/brillouin_zone_integration/mod_get_dim_2d_bz.hpp"

#include <span>
#include <string_view>

namespace sq3::k_parallel_points {

// The period (Angstrom) of periodic axis `axis` (1 x, 2 y, 3 z) of the
// Hamiltonian of kind model_kindc ("sg" single-band or "kp" k.p) that the
// run solves on quantum cluster num_qc: the cluster's nodes along the axis,
// their spacings and the spacing over which the matrix couples the
// cluster's last node to its first. Box integration closes it over the
// spacing that follows the last node (the grid's last spacing where the
// cluster ends on the grid's last node); finite differences over the mean
// of the cluster's first and last spacing. The K values, their printed L
// and the dispersion files all take it, so that the zone edge is that of
// the matrix on any spacing and for a cluster that fills only a stretch of the
// domain.
double period_of_axis(std::string_view model_kindc, int num_qc, int axis);

// model_kindc "sg" or "kp"; directionc "x", "y" or "z". One value clears the
// superlattice flag of the axis and prints nothing; otherwise the period
// (period_of_axis of cluster num_qc) and the values are printed.
void get_k_sl_points(std::string_view model_kindc, int num_qc, int num_K_i, std::string_view directionc,
                     std::string_view WhichPointsC, std::span<double> k_slV);

// The k-parallel sample of a quantum well (see mod_get_dim_2d_bz).
mod_get_dim_2d_bz::bz_sample get_k_parallel1d(int max_num_kp_par, int num_kp_par_x, int num_kp_par_y,
                                              int BrillouinZoneSymmetry, double k_par_max,
                                              std::span<double> kxV, std::span<double> kyV,
                                              std::span<double> weightV,
                                              mod_get_dim_2d_bz::k_xy_map& k_xy_iM);
// N points from 0 to k_par_max along a wire, weights 1; returns the spacing.
double get_k_parallel2d(int N, double k_par_max, std::span<double> kV, std::span<double> weightV);

} // namespace sq3::k_parallel_points
