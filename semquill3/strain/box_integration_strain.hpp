// The box-integration strain scheme ("new-strain-routine = yes"): the
// discretised force balance of one node, its share of the extra equations
// of a freestanding structure, and the assembly of the whole system. The
// set-up routines it relies on (reference lattice, node range, air
// clusters) are in new_strain.hpp.
#pragma once

#include "discretization/box_int_routines.hpp"
#include "numerical_library/matrix_view.hpp"

#include <array>

namespace sq3::new_strain {

// The balance of one node: stencil(l, p)(dx, dy, dz), the coefficient of
// displacement component p of the neighbour at the offset in the balance of
// component l; coupling(l, m) of extra unknown m; rhs(l).
struct node_record {
    std::array<std::array<box_int_routines::stencil_r, 3>, 3> stencil{};
    std::array<std::array<double, 6>, 3> coupling{};
    std::array<double, 3> rhs{};
};
// A node's share of one extra equation: the coefficients of the neighbour
// displacements (per component), of the extra unknowns, and its right-hand
// side.
struct extra_record {
    std::array<box_int_routines::stencil_r, 3> displacement{};
    std::array<double, 6> extra{};
    double rhs = 0;
};

// flag(o) = 1 when the diagonal neighbour of octant o exists (periodic
// index 0 standing for the last independent node).
std::array<int, 8> get_internal_octants(int i, int j, int k);
// The built-in strain (A - a)/a of lattice constants a against a_refv, -1
// along an axis whose reference is an unknown of a freestanding structure.
std::array<double, 3> get_eps0_const(const std::array<double, 3>& a);
// Its derivative by the extra unknowns: 1/a(d) for a lattice constant along
// d, 1 for a shear; zero on a substrate.
matrix3 get_eps0_var(const std::array<double, 3>& a);
// The force balance of node (i, j, k): minus the outward integral of the
// stress over its box, sum stencil u + sum coupling x = rhs, with a positive
// stiffness on the diagonal.
node_record discretize_master(int i, int j, int k);
// The node's share of the extra equation of the unknown with index pair
// (p, q): the box integral of sigma(p, q) (over a(p) for a lattice constant).
extra_record discretize_add_eq(int i, int j, int k, int p, int q);
// Real sparse matrix 1 and b_strainv (cleared by the caller) of the whole
// system: the extra rows first, then the node rows; symmetric: only
// elements with column >= row.
void setup_strain_matrix(bool symmetric);

} // namespace sq3::new_strain
