// Carries a displacement field given on a one-dimensional grid over to the
// atoms of the supercell: each atom's three displacement components are
// interpolated linearly between the two grid points that bracket its
// position along the grid axis. Grid, positions and displacements in Angstrom.
#pragma once

#include "electronic_structure/TightBinding/lacewright/vectors.hpp"

#include <span>

namespace sq3::lacewright {

// result(j) = displacement at atoms(j), from field(k) given at grid(k). The
// grid must increase strictly (else the run stops naming the two points);
// an atom below the first or above the last grid point takes that end
// point's displacement. `result` has one element per atom.
void linear_interp_1d(std::span<const double> grid, std::span<const vec3<double>> field,
                      std::span<const double> atoms, std::span<vec3<double>> result);

} // namespace sq3::lacewright
