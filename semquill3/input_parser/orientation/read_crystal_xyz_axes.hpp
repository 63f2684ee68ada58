// The Cartesian axes fixed to the crystal, cx, cy and cz, of each crystal
// class as the material database defines them: "miller-direction-of-cx" ...
// of "$zb-restrictions" and "$wz-restrictions" give their lattice
// directions, "direction-cosines" the metric and "lattice-constants-for-cxyz"
// the lengths that scale the three lattice components.
#pragma once

#include "numerical_library/matrix_view.hpp"

namespace sq3::mod_read_crystal_xyz_axes {

// Column i of each result (i = 1, 2, 3 for cx, cy, cz) is the unit vector of
// that axis in lattice coordinates, so that the matrix takes Cartesian
// crystal coordinates to components along the unit lattice vectors. Ends the
// run on any inconsistency of the database.
void read_crystal_xyz_axes(matrix3& zincblende_axes, matrix3& wurtzite_axes);

} // namespace sq3::mod_read_crystal_xyz_axes
