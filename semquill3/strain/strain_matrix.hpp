// The octant-box strain scheme: continuum elasticity discretised around every
// node of the physical grid, whose 2^d adjoining cells (d = domain
// dimension) are its octant boxes. This file holds the local relations of
// one box: lattice constants, displacement derivatives, strains and stresses
// as linear functions of the nodal displacements.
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

#include <span>
#include <string>

namespace sq3::strain_matrix {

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

// The strain (or displacement gradient) of material grid point n read off
// the solved displacements of the scheme, in crystal axes (crystal true) or
// calculation axes. The extraction comes with the scheme's solver, which
// this build does not contain: calling them stops the run.
matrix3 extract_strain_for_halvard(int n, bool crystal);
matrix3 get_displacement_tensor_halv(int n);

void reset();

} // namespace sq3::strain_matrix
