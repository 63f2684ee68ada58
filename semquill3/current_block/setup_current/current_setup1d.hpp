// The one-dimensional discretization of the current-continuity equation of
// one carrier for its quasi-Fermi potential (the level divided by |q|, V):
// the face quantities between two neighbouring nodes and the assembly of the
// whole matrix with its right-hand side into the store of module current.
//
// The current through a face is the face conductivity times the difference
// of the two potentials over the cell length; the face conductivity is the
// mean of the magnitudes of the two end densities (charge densities,
// C/m^3), raised to the transport model's minimum density times |q|, times
// the cell mobility (m^2/Vs). Row a of the matrix balances the current
// leaving the box of address a against the recombination integrated over
// the box (-R for electrons, +R for holes), or at the two domain ends the
// prescribed boundary current. Contact rows are set afterwards
// (set_dirichlet_current).
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace sq3::current_functions1d {

// Face of node i: oct 1 the face to the left neighbour (cell i - 1, cell 1
// at node 1), oct 2 the face to the right neighbour (cell i). Mode "matrix":
// koeffv(1), (2) = -sigma/h, +sigma/h (oct 1) or koeffv(3), (4) = +sigma/h,
// -sigma/h (oct 2), the coefficients of the left and right end addresses;
// with `conductivity` given only sigma is returned and koeffv stays zero.
// Mode "diffEF": the derivatives of the face current with respect to the
// potential at the two ends, (F2 - F1) mu/2 dn/dphi / h, without floor.
// koeffv(5) is always 0. j and k are not used.
void set_cur_differential1d(int i, int j, int k, int oct, std::string_view chargec, std::string_view modec,
                            std::array<double, 5>& koeffv, double* conductivity = nullptr);

// The face conductivity sigma (mode "matrix").
double differential(int i, int j, int k, int oct, std::string_view chargec, std::string_view modec);

} // namespace sq3::current_functions1d

namespace sq3::current_setup1d {

// Builds the store of module current for carrier "el" or "hl": lengvecv - 1
// elements, diagonal, right-hand side and row positions. The store must be
// released (deallocate_current) before; an allocated store ends the run.
void currentmatrix1d(std::string_view chargec);

} // namespace sq3::current_setup1d
