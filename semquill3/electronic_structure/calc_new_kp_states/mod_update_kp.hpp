// The multi-band k.p state update of one quantum cluster and carrier at the
// current potential: the separation energy between the carrier's states and
// the other carrier's, the zone-centre solve of every boundary variant, the
// k range and k-parallel sampling derived from it (1D and 2D devices), and
// the solves at every further pair of k-parallel and superlattice vector.
// The results go into the cluster's record of the k.p state store
// (quantum_solutions::kpchargev): eigenvalues (eV) and spinors per
// (boundary variant, superlattice vector, k-parallel point), the separation
// edge, the k range and the k-parallel sample.
//
// A cluster with the boundary kind "mix" has two boundary variants: it is
// solved with Dirichlet ("dir", variant 1) and with Neumann ("neu", variant
// 2) conditions in the mixed directions, each spinor scaled by 1/sqrt(2).
// k vectors in 1/Angstrom; carrier "el" or "hl".
#pragma once

#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::mod_update_kp {

// Refreshes the record of cluster num_qc for the carrier; phiv is the
// potential (V, one value per address). A cluster without a k.p model
// returns at once. Leaves discretize_kp_box::e_pot_shift as the separation
// step set it, and the sparse and linked-list tables with the single id 1.
void update_kp(int num_qc, std::span<const double> phiv, std::string_view chargec);

// Boundary variant dim_boundary (1 or 2) of the kinds of the simulated
// directions: every "mix" becomes "dir" (1) or "neu" (2).
void convertmixedboundarycondition(int dim_boundary, std::span<std::string> boundary_conditions);

// The potential of the k.p assembly (pass_over_mod::phi_kpv), a copy of
// phiv published while the object lives and withdrawn when it ends,
// however the update ends.
class potential_copy {
  public:
    explicit potential_copy(std::span<const double> phiv);
    ~potential_copy();
    potential_copy(const potential_copy&) = delete;
    potential_copy& operator=(const potential_copy&) = delete;

  private:
    std::vector<double> copy_;
};

// The k-parallel sample of a quantum well's record for the k range range_k
// (1/Angstrom): the points, weights, grid map and spacing.
void fill_k_parallel1d(quantum_solutions::kp_solution& rec, double range_k);

// The entry of a k.p update of cluster num_qc at potential phiv: the
// cluster number and the potential's size are checked (each stops); kp is
// false for a cluster without a k.p model, else solver and kind hold the
// k.p eigensolver of the simulation dimension and the cluster's model.
struct kp_entry {
    bool kp = false;
    std::string solver, kind;
};
kp_entry kp_update_entry(int num_qc, std::span<const double> phiv);

// The matrix form a k.p eigensolver needs: "lapack" (dense), "iterat"
// (sparse) or "laband" (banded); an unknown solver stops the run.
std::string matrix_form(std::string_view solver);

// The sparse-matrix and linked-list tables anew with the ids first .. last.
void recreate_tables(int first, int last);

// The wave-vector line of a solve (1/Angstrom) in the form of the
// simulation dimension; in 3D the zone centre prints nothing.
void print_k_vector(double kx, double ky, double kz, bool zone_centre);

} // namespace sq3::mod_update_kp
