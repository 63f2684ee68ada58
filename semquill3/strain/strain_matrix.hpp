// The octant-box strain scheme: continuum elasticity discretised around every
// node of the physical grid, whose 2^d adjoining cells (d = domain
// dimension, 2 or 3) are its octant boxes. The local relations of one box
// (lattice constants, displacement derivatives, strains, stresses and the
// box's force balance) are in strain_matrix.cpp, the assembly of the whole
// system with its substrate and boundaries in strain_matrix_assembly.cpp,
// the strains and displacements read off the solution in
// strain_matrix_extraction.cpp.
//
// The unknowns w of the system are the nodal displacements with the sign
// that makes the stiffness positive: a box strain reads F (1 - dw/dx) - 1.
// The solver stores the displacements themselves, um = -w (metres).
//
// Nodes (i, j, k), 1 <= i <= n_1 etc.; octant o = 1 + bx + 2 by + 4 bz with
// a bit 1 for the box on the plus side of that axis; s_p(o) = -1 on the
// minus side, +1 on the plus side; h_p(o) the box's spacing along axis p.
//
// Stencil: coefficient vectors are indexed by position s = 3 (g - 1) + c,
// c = 1, 2, 3 the displacement component and g the neighbour group (offset
// from the node):
//   2D  g 1 (0,-1)  2 (-1,0)  3 node  4 (+1,0)  5 (0,+1)  6 (-1,-1)  7 (+1,-1)
//       8 (-1,+1)  9 (+1,+1)
//   3D  g 1 (0,0,-1)  2 (0,-1,0)  3 (-1,0,0)  4 node  5 (+1,0,0)  6 (0,+1,0)
//       7 (0,0,+1)  8 (-1,-1,0)  9 (+1,-1,0)  10 (-1,+1,0)  11 (+1,+1,0)
//       12 (-1,0,-1)  13 (+1,0,-1)  14 (-1,0,+1)  15 (+1,0,+1)  16 (0,-1,-1)
//       17 (0,+1,-1)  18 (0,-1,+1)  19 (0,+1,+1)
// The face stencil uses every group (Lf = 6 d + 6 d (d - 1) + 3 positions:
// 27 in 2D, 57 in 3D), the node stencil of the extraction groups 1 to 2 d + 1
// (Ln = 6 d + 3: 15 or 21).
//
// A strain is a pair (eps, e0): for displacements u(s) at the stencil
// positions it is the sum of eps(s) u(s) minus e0. Voigt order xx, yy, zz,
// yz, xz, xy with engineering shears. Lengths in the internal unit (metres).
#pragma once

#include "numerical_library/farray.hpp"
#include "numerical_library/matrix_view.hpp"
#include "strain/elasticity_matrix.hpp"

#include <array>
#include <span>
#include <string>

namespace sq3::strain_matrix {

using voigt6 = std::array<double, 6>;

// Reference lattice constants a and c (internal length unit), set by the
// set-up of the octant-box scheme before any box routine runs.
extern double a_ref, c_ref;
// elasticitymatrix_materialgridm(a, b, p): the elasticity matrix of every
// material grid point rotated into the calculation axes of the scheme; kept
// by the scheme's set-up while the elastic-energy output is on and released
// by the energy step.
extern farray<double, 3> elasticitymatrix_materialgridm;

// Face and node stencil lengths of the domain dimension.
int face_stencil_length();
int node_stencil_length();

// Lattice constants a and c of the material of material grid point p at its
// alloy content, in the internal length unit, and the lattice type "zb" or
// "wz" when asked for; a model number outside 1 to 4 stops.
void get_lattice_const(int p, double& a, double& c, std::string* lattice = nullptr);
// The same for the material point of octant o of node (i, j, k).
void get_lattice_const_ijk_box(int i, int j, int k, int o, double& a, double& c);

// D (Lf entries): the negated derivative of displacement component ii along
// jj, face-centred on the face of box boxnum normal to int_dir. All zero in 1D.
void dui_dxj(int ii, int jj, int int_dir, int boxnum, int i, int j, int k, std::span<double> D);
// D (Ln entries): the negated one-sided derivative from the node towards the
// octant's side.
void dui_dxj_extract(int ii, int jj, int boxnum, int i, int j, int k, std::span<double> D);

// Voigt strain component n_voigt of a box against the reference lattice, on
// the face stencil (eps of Lf entries) or the node stencil (Ln entries).
void set_epsilon(int n_voigt, int int_dir, int boxnum, int i, int j, int k, std::span<double> eps,
                 double& e0);
void set_epsilon_extract(int n_voigt, int boxnum, int i, int j, int k, std::span<double> eps, double& e0);

// Stress component (ii, jj) of a box on its face normal to int_dir from the
// box's elasticity matrix C: S is Lf x 3 (only column jj filled), b has
// three entries (only entry jj filled); the stress is the sum of S(s, jj)
// u(s) minus b(jj).
void set_stress(int ii, int jj, int int_dir, int boxnum, int i, int j, int k,
                const mod_get_elasticity::matrix6& C, matrix_view<double> S, std::span<double, 3> b);

// The force balance of one octant box: K (Lf x 3, K(s, c) the coefficient
// of stencil position s in force component c) and the mismatch force f; the
// force of the box is the sum of K(s, c) u(s) minus f(c). Overwrites both. A
// box whose elasticity matrix is all zero (air) gives zeros without any
// look-up. Reads elasticitymatrix_materialgridm.
void set_box(int boxnum, int i, int j, int k, matrix_view<double> K, std::span<double, 3> f);

// --- the linear system of the scheme ---

// Builds a_ref, c_ref, elasticitymatrix_materialgridm, strain_data::b_strainv
// and real sparse matrix 1 for the nodal displacements of the whole device.
// symmetric: in, the request for upper-triangle storage; out, false when a
// periodic boundary forces the full matrix. The unknowns: three components
// per node, unknown 3 (m - 1) + c for node m = i + n_1 (j - 1) + n_1 n_2 (k - 1).
void define_strain_problem(bool& symmetric);
// The reference lattice of the substrate cluster `number`: the lattice of its
// first material grid point.
void getsubstratelatticeconstants(int number, double& a, double& c);
// The node touches a cell of the substrate cluster `number`: its
// displacements are pinned.
bool strain_dirichlet_to_zero(int i, int j, int k, int number);
// For each octant o of node (i, j, k) the reference node and octant to use,
// list[o - 1] = {x, y, z, octant}: the node itself, or across a periodic
// boundary the node at the opposite end. codes: the boundary code of domain
// axes 1 to 3 ("neu" or "per").
using octant_references = std::array<std::array<int, 4>, 8>;
octant_references get_relevant_octants(int i, int j, int k, const std::array<std::string, 3>& codes);
// strained[o - 1] = 1 when the box of octant o of node (i, j, k) lies inside
// the domain, else 0 (all 0 in 1D).
void get_regions_strained(int i, int j, int k, std::span<int> strained);
// E(:, :, p): the elasticity matrix of every material grid point in
// calculation axes.
void get_elasticity_materialgrid(farray<double, 3>& E);
// The external load of the rows of node (i, j, k): there is none, so zero.
std::array<double, 3> set_right_handside(int i, int j, int k);
// The column of stencil position s seen from reference node (x, y, z), no
// wrap-around.
int get_column(int x, int y, int z, int s);

// --- the solution read off at material grid points ---

// The Voigt strain (calculation axes) of the box in octant o of node (i, j, k).
voigt6 get_eps_for_octant(int i, int j, int k, int o);
// The strain of material grid point n: the mean over the corners that see
// it as an existing box, in crystal axes (crystal true) or calculation axes.
matrix3 extract_strain_for_halvard(int n, bool crystal);
// um(1 .. size of u, i, j, k).
void get_displacementv(int i, int j, int k, std::span<double> u);
// The displacement of cell n: the corner displacements weighted by the
// spacings at each corner, normalised by the sum of the weights.
std::array<double, 3> get_displacementv_on_halv(int n);
// The displacement gradient at cell n, D(c, d) = du_c/dx_d, by differences
// between the neighbouring cells (one-sided at the ends, zero along an axis
// of a single cell).
matrix3 get_displacement_tensor_halv(int n);

void reset();

} // namespace sq3::strain_matrix
