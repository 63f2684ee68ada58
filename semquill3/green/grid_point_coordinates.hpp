// Module `subroutines`, the positions of the NEGF grid points.
#pragma once

namespace sq3::subroutines {

// numerical_constants::x_coordv(i) = (i - 1/2) delta / 10 for i = 1..nz:
// the centre of the i-th of nz cells of width delta (Angstrom), in nm.
// x_coordv must be allocated with nz elements.
void setgridpointcoordinates_nm();

} // namespace sq3::subroutines
