// The single-band state update of one quantum cluster and carrier, and the
// look-up and solve-or-skip decision of a stored k vector that the state
// updates share.
//
// update_sg walks the Schroedinger equations of the carrier in the cluster,
// their degeneracy entries and superlattice K vectors, solves or skips each
// K vector, and writes eigenvalues (eV), wave functions, the separation
// energy (eV, kept in energy_max) and the averaged in-plane masses into the
// single-band state store (quantum_solutions::sgchargev). Carrier "el" or
// "hl"; charge index 1 electrons, 2 holes; K vectors in 1/Angstrom.
#pragma once

#include "numerical_library/farray.hpp"

#include <span>
#include <string_view>

namespace sq3::mod_update_sg {

// Recomputes the single-band states of cluster num_qc for the potential phiv
// (V, one value per address). Matrices are built in sparse slot 0, which is
// created anew for every equation; on return the linked-list and complex
// sparse tables hold slot 1 again, the real table slot 0.
void update_sg(int num_qc, std::span<const double> phiv, std::string_view chargec);

// The potential energy (eV) of each octant (row) of each cluster point
// (column) for equation num_sg: band edge / |q| - phi. In 1D the band of the
// equation, in 2D and 3D the lowest conduction (highest valence) edge of
// every material; octants outside the cluster take the inside value (1D) or
// the volume-weighted average of the inside octants (2D, 3D).
void prepare_det_edge(std::string_view chargec, int num_qc, int num_grid, int num_sg,
                      std::span<const double> phiv, array2<double>& bandedgepotentialm);

struct k_vector {
    double kx = 0.0, ky = 0.0, kz = 0.0;
};

// Components of superlattice vector K and k-parallel point kpar of the store
// of kind "sg" (equation num_sg) or "kp"; the kind may carry trailing blanks.
k_vector get_kxkykz_values_of_k_vector(std::string_view schroedingerc, int charge, int num_qc, int num_sg,
                                       int K, int kpar);

// Whether the states at (kx, ky, kz) are solved: "sg" by the superlattice
// rule alone, "kp" also by the domain dimension and the k-parallel
// dispersion selection of the output controls.
bool decidetocalculate_k_vector(std::string_view schroedingerc, int charge, int num_qc, double kx, double ky,
                                double kz);

} // namespace sq3::mod_update_sg
