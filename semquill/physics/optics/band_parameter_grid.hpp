// The material parameters of the optical momentum operator per cell of a solver's subgrid: the kinetic
// tensor M (x 1..Nx, y 1..Ny, z 1..Nz, row 1..3, column 1..3; eV nm^2) and the k.p parameter record P (x,
// y, z, 0..14; entries in the order of the material database's k.p records, scaled by hbar^2 / 2 m0
// except the two Kane momenta 9 and 10, which are eV nm already; entry 14 stays 0). Cells at the upper end
// of a direction (index N) stay zero.
#pragma once

#include "numerics/array.hpp"

namespace semquill {

class Database;
class Structure;
class Subgrid;

// Band type: 1, 2, 4, 8, 16, 32 single band (M from the inverse masses, P zero), 56 kp6, 57 kp8 (M =
// hbar^2 / 2 m0 times the identity).
void computeBandParameterGrid(const Database& database, const Structure& structure, const Subgrid& subgrid,
                              int bandType, Array<double>& M, Array<double>& P);

} // namespace semquill
