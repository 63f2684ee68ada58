// Hamiltonian of one single-band equation of a two- or three-dimensional
// quantum cluster with a scalar effective mass at every material point: a
// 5-point (2D) or 7-point (3D) finite-difference stencil on the non-uniform
// grid, every row multiplied by the box measure of its node so that the
// matrix is Hermitian, with the Bloch vector K (1/Angstrom) as k-linear and
// k-quadratic terms and a magnetic field as Peierls phases on the couplings.
// The upper triangle goes to sparse matrix `id` (complex when psi_complexl(),
// else real); diag_sgv receives 1/sqrt(box measure) per row and the
// reference energy the lowest ("el") or highest ("hl") potential energy.
//
// Octant o of a node is the cell on the +x side when bit 0 of o-1 is set,
// +y for bit 1, +z for bit 2.
#pragma once

#include "numerical_library/farray.hpp"

#include <span>
#include <string>
#include <string_view>

namespace sq3::mod_setup_sg {

void setup_sg(int id, int dim, int num_qc, int num_sg, int num_deg, std::string_view chargeC,
              std::span<const double> phiV, double K1, double K2, double K3,
              std::span<const std::string> boundaryCV, std::span<double> diag_sgv, double& reference_energy);

// mass_sgm(i_qc, octant, direction) of the cluster's points: the masses of
// the cells around each point, the octants outside the cluster's bounding
// box filled from their mirror octants inside it.
array3<double> write_sg_masses(int dim, int num_qc, int num_sg, int num_deg, std::string_view chargeC);

} // namespace sq3::mod_setup_sg
