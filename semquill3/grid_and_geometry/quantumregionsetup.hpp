// Grids of the quantum clusters. The clusters are given as sets of material
// points (cells); here each gets its nodes and addresses on the physical
// grid, numbered locally, with the inverse tables, the list of its material
// points, the local index of every material at its nodes and the box volume
// of every local node. The points of voltage-controlled ohmic and Schottky
// contacts leave the clusters first: no Schroedinger equation is solved there.
#pragma once

#include "grid_and_geometry/gitter.hpp"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sq3::quantumregionsetup {

// Builds every quantum-cluster map of the grid store and prints a summary
// per cluster; once per run, at the first step of the outer sweep.
void setup_quantumregion();

// The steps of setup_quantumregion after the checks for no or deactivated
// clusters, in the order it calls them.
void remove_contact_points();
void build_quantum_cluster_maps();

// Length, area or volume of the cluster from its bounding box; with a
// box-integration method the boundary words ("per", "dir", "neu" per
// direction) close the box. With print true the sum of the box volumes of
// the cluster's nodes is printed as well.
double getquclustervolume(int num_qc, bool print = false,
                          std::optional<std::string_view> method = std::nullopt,
                          std::span<const std::string> boundary_words = {});

// Spacing that closes the cluster periodically along a direction: the mean of
// its first and last spacing inside the cluster.
double get_h_periodic_outside(int num_qc, int direction);

// Smallest and largest node indices of the cluster: imin, imax, jmin, jmax,
// kmin, kmax.
std::array<int, 6> getquregionboundarypoints(int num_qc, bool print);
// The same box as node coordinates (internal length unit): xmin, xmax, ymin,
// ymax, zmin, zmax.
std::array<double, 6> getquregionboundaries(int num_qc);

// Debug file of the box volumes of a one-dimensional cluster.
void output_norm_sg(int num_qc, const gitter::norm& qc);

} // namespace sq3::quantumregionsetup
