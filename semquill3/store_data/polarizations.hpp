// Bound polarization charges of the crystal on the physical grid, C/m^2,
// rebuilt once per outer sweep step by setup_pyroelectricity and
// setup_piezoelectricity (material_data_block_four) and then edited next to
// contacts. The Poisson right-hand sides, the charge sums and the density
// outputs read them. Each kind (pyro: spontaneous, piezo: strain-induced)
// has the same three arrays; all indices count from 1.
//
//   background_pyrov(u), background_piezov(u)   u = 1 .. gitter::lengvecv
//       per unknown: the sum over the node's octant faces inside one
//       material of (P_A - P_B) * face area / box volume (the polarization
//       varying inside a material, e.g. a graded alloy); 0 where nothing
//       arrives. Only the node's first unknown receives it.
//   interface_pyrov(f, m), interface_piezov(f, m)
//       f = 1 .. n_if octant faces of a node (1 in 1D, 4 in 2D, 12 in 3D;
//       the face table of getinterfacemapping: octants A (lower side) and B
//       and the normal axis), m = 1 .. gitter::num_mult_points: P_A - P_B
//       where the two octants hold different materials, 0 elsewhere. Not
//       weighted by the face area; readers weight each face themselves.
//   boundary_pyro1dv(e), boundary_piezo1dv(e)   e = 1 (left), 2 (right)
//       1D only: the charge at the two domain ends; zero and unchanged in
//       2D and 3D.
//
// The bound charge across a face normal to an axis is P(lower side) -
// P(upper side), i.e. -div P.
#pragma once

#include "numerical_library/farray.hpp"

namespace sq3::polarizations {

extern array1<double> background_pyrov, background_piezov;
extern array2<double> interface_pyrov, interface_piezov;
extern array1<double> boundary_pyro1dv, boundary_piezo1dv;

void reset();

} // namespace sq3::polarizations
