// The boundary conditions of the present Poisson problem, made from the
// contacts by define_poisson_clusters before every problem and released with
// it.
//
// Poisson clusters: one record per contact that enters the equation, in the
// order voltage-controlled ohmic, voltage-controlled Schottky, Dirichlet,
// Neumann (each group in the order of the contact inquiries); the index of a
// record is the contact's internal boundary-condition number. kind_point:
//   1  a flux (Neumann field in V/m; an ohmic contact in the built-in phase, 0)
//   2  Dirichlet: potential times phi0
//   3  ohmic or Schottky: applied voltage times phi0
//   4  Schottky in the built-in phase: barrier times e0 / |q|
// Kinds 2 to 4 fix the potential. bndvalv(1) holds the value; (2), (3) are 0.
//
// Boundary planes, normal to domain axis d: poissonbnd_?m(side, a, b, face),
// side 1 through the first node of the axis and 2 through the last, (a, b)
// the node's indices along the other two axes in increasing order, face the
// part of the node's box face in the plane (1..2 in 2D, 1..4 in 3D). Code 1:
// the face carries the field of bndval_?m. The z planes exist in 3D only.
#pragma once

#include "grid_and_geometry/cell_owner_map.hpp"
#include "numerical_library/farray.hpp"

#include <array>
#include <vector>

namespace sq3::poisson {

struct poisson_cluster {
    int poisson_cluster_number = 0;
    int num_points = 0;
    std::vector<int> grid_pointsv; // material grid point numbers, in the region cluster's order
    int kind_point = 0;
    std::array<double, 3> bndvalv{};
};

extern std::vector<poisson_cluster> poisson_clusterm; // element c - 1: record c
extern int num_poisson_clusters;
// The record (1 .. num_poisson_clusters) of every material grid point, 0
// outside the contacts; rebuilt with the records.
extern cell_owner_map poisson_contact_cells;

extern array4<int> poissonbnd_xm, poissonbnd_ym, poissonbnd_zm;
extern array4<double> bndval_xm, bndval_ym, bndval_zm;
// Periodic flag of each domain axis, refilled by the matrix assembly.
extern std::array<bool, 3> periodiclv;

// The assembled problem A phi = b(phi) over the unknowns 1 .. lengvecv.
// A is symmetric: its diagonal, and each off-diagonal pair once as element
// k = (row, column, value) with column > row, rows in increasing order;
// the elements of row a are at matrixposv(a) .. matrixposv(a + 1) - 1.
// Elements of value 0 may stand in the list (fixed nodes, contact cells).
extern array1<double> diagv;
extern int nummaelemente;
extern array2<int> matrixindicesm; // (k, 1) row, (k, 2) column
extern array1<double> matrixwertev;
extern array1<int> matrixposv;
// Charge-independent part of b: boundary fluxes, fixed values and the
// couplings to fixed unknowns.
extern array1<double> bv;
// Weights by which charge densities enter b: the control volume of an
// ordinary unknown (0 at fixed and contact unknowns and at multiple points),
// the octant volumes of every multiple point (skarhom(octant, point)), and in
// 2D/3D the areas of the inner faces (skasigmam) and of the boundary faces
// (ska_bnd_?m) that weight sheet charges.
extern array1<double> rho_singlepointv;
extern array2<double> skarhom;
extern array2<double> skasigmam;
extern array4<double> ska_bnd_xm, ska_bnd_ym, ska_bnd_zm;

inline poisson_cluster& cluster(int c) {
    return at1(poisson_clusterm, c);
}

void reset();

} // namespace sq3::poisson

namespace sq3::poisson_1d {

// Left (1) and right (2) end of a one-dimensional domain.
extern std::array<int, 2> poissonbnd1dv;
extern std::array<double, 2> bndval1dv; // V/m
extern bool periodic1dl;
// Weight of the interface sheet charge of every multiple point (1 after
// assembly, 0 at a fixed point) and of the sheet charge at either end.
extern array1<double> skasigma1d_v;
extern std::array<double, 2> bnd_sigma1dv;

void reset();

} // namespace sq3::poisson_1d
