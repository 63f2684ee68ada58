// Finite-difference discretization of the multi-band k.p operator at one
// node of a quantum cluster: 8x8 coefficient blocks of the node and its 18
// stencil neighbours, the neighbours' local numbers in the cluster and the
// scale factor of the node's rows.
//
// Stencil positions m = 1..19 and their offsets (x, y, z):
//    1 (0,0,-1)   2 (0,-1,0)   3 (-1,0,0)   4 the node   5 (+1,0,0)
//    6 (0,+1,0)   7 (0,0,+1)   8 (-1,-1,0)  9 (+1,-1,0) 10 (-1,+1,0)
//   11 (+1,+1,0) 12 (-1,0,-1) 13 (+1,0,-1) 14 (-1,0,+1) 15 (+1,0,+1)
//   16 (0,-1,-1) 17 (0,+1,-1) 18 (0,-1,+1) 19 (0,+1,+1)
// Band order of every block, whatever the k.p model: 1 S up, 2 S down,
// 3-5 X, Y, Z up, 6-8 X, Y, Z down, the orbitals along the simulation axes.
// Block (b, c) of position m couples band b of the node to band c of the
// neighbour at m. A model uses a contiguous band range of it.
//
// Along a simulated axis a the wave-vector component k_a stands for
// k_a - i d/da; the number k_a given by the caller is the offset (a
// superlattice or k-parallel component). Every block is V times the
// operator, V the product over the simulated axes of the sum of the two
// spacings at the node (Angstrom); the scale factor is 1/sqrt(V).
// Wave vectors in 1/Angstrom along the simulation axes, energies in eV.
//
// Forms of the first-order terms, such that the operator is the bulk one:
// a term linear in a simulated k_i with the coefficient block A (k_i on the
// left of A) enters as (k_i - i d_i) A + A^H (k_i - i d_i). By default its
// derivatives are central differences and the coupling to a neighbour takes
// A on the face between the two in both parts, so that the operator of a
// mirror-symmetric structure is mirror-symmetric; with one-sided
// differences ("schroedinger-kp-first-order-differences = one-sided") the
// first part takes A on the faces, the second A at the node. The k.p
// momentum block T (Hermitian) enters with A = T/2; a product k_i k_j with
// k_j a number (an axis that is not simulated) enters with A = k_j B, B
// the coefficient of k_i k_j with k_i on the left.
//
// No state between calls: the rotation and strain tables of the node live
// in the call, so that threaded assemblies may call it at the same time.
#pragma once

#include "electronic_structure/auxiliaries_to_extract_info/extract_kp_parameters.hpp"
#include "electronic_structure/rotate_hamiltonian/update_rotation.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "numerical_library/fixed_farray.hpp"

#include <array>
#include <complex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sq3::mod_discretize_kp {

using complex = std::complex<double>;
using kp_block = fixed_farray<complex, 8, 8>;
// Blocks of the 19 stencil positions (at1 by position).
using kp_stencil = std::array<kp_block, 19>;
using par_vector = extract_kp_parameters::par_vector;

// Offset (x, y, z) of stencil position m (at1): the node stencil of the box
// discretisations.
inline constexpr const auto& stencil_offsets = structure_functions::stencil_groups_3d;

struct fd_point {
    kp_stencil blocks{};
    std::array<int, 19> neighbours{}; // local number in the cluster, 0 for none
    double scale = 0;                 // 1 / sqrt(V)
};

// Node iqr of cluster num_qc at the wave vector (kx, ky, kz); boundary holds
// "dir", "neu" or "per" per simulated direction.
fd_point get_differential_kp(int iqr, int num_qc, double kx, double ky, double kz,
                             std::span<const std::string> boundary);

// Neumann sides of a node (lower and upper side of x, y, z: a side whose
// neighbour is missing on a "neu" axis) and the periodic axes.
struct boundary_flags {
    std::array<bool, 6> neuvl{};
    std::array<bool, 3> periodic{};
};
// Another word than "dir", "per", "neu" prints the direction and the words
// and stops the run.
boundary_flags getboundaryconditionsquantum(int num_qc, int i, int j, int k,
                                            std::span<const std::string> boundary);
// Stops after five lines when both sides of one axis are Neumann sides.
void check_neumann_sides(int i, int j, int k, const std::array<bool, 6>& neuvl);

// Spacings (Angstrom) to the lower and upper neighbour of node iqr along
// direction d inside its cluster, closed periodically across a "per" end and
// mirrored at the cluster's upper end; the node's x index and the indices
// taken as its neighbours along d.
struct neighbour_spacings {
    double h_minus = 0, h_plus = 0;
    int i_phys = 0, lower = 0, upper = 0;
};
neighbour_spacings get_h_i_min_and_h_i(int num_qc, int iqr, int d, std::span<const std::string> boundary);
// Entry iqr: the mean of the two x spacings of node iqr of a 1D cluster of n nodes.
std::vector<double> get_hv1d(int num_qc, int n, std::span<const std::string> boundary);

// The parameter sets of one node: its own vector (band edges shifted by the
// potential), the six faces in stencil order (1 z lower, 2 y lower, 3 x
// lower, 4 x upper, 5 y upper, 6 z upper) and the octants.
struct node_sets {
    par_vector point{};
    std::array<par_vector, 6> faces{};
    extract_kp_parameters::octant_parameters octants;
};

// The summed blocks of all terms at node (i, j, k): hv = lower and upper
// spacing of x, y, z (Angstrom), neuvl the Neumann sides. Sets the rotation
// and strain tables of the node into t first.
kp_stencil discretize_kp(int i, int j, int k, double kx, double ky, double kz,
                         const std::array<double, 6>& hv, const node_sets& sets,
                         const std::array<bool, 6>& neuvl, mod_update_rotation::kp_rotation_tables& t);

// The 8x8 block of one term of the operator for the coefficient vector c:
// num_diff 1 kxkx, 2 kyky, 3 kzkz, 4 kxky, 5 kxkz, 6 kykz (the part with the
// first axis on the left: the symmetric part halved, the valence N terms as
// they stand, so that B + B^H is the coefficient of the product in the bulk
// Hamiltonian), 7 constant, 8 kx, 9 ky, 10 kz. With ec_ev_strainl (only the
// constant term passes it, true) the band edges and the strain are added.
kp_block put_together(int num_diff, const par_vector& c, const mod_update_rotation::kp_rotation_tables& t,
                      std::optional<bool> ec_ev_strainl = std::nullopt);

} // namespace sq3::mod_discretize_kp
