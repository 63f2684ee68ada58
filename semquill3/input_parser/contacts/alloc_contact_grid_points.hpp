// Lookup data of the Dirichlet and Neumann contacts on the material grid
// (semquill3_alt only; nothing of the program calls it yet).
//
// Contact i of a kind is the i-th contact of that boundary-condition type in
// Poisson cluster order (contact_inquiries.hpp); point numbers are those of
// the material grid, 1 .. N with N the product of grid_size. The tables are
// copies of the contact values at the time of the call.
#pragma once

#include "numerical_library/farray.hpp"

namespace sq3::mod_dirichlet_num_on_grid {

extern farray<double, 1> voltages;              // 1 .. D: the potential of Dirichlet contact i (V)
extern farray<int, 1> dirichlet_number_on_grid; // 1 .. N: the Dirichlet contact of point p, 0 for none

void reset();

} // namespace sq3::mod_dirichlet_num_on_grid

namespace sq3::mod_neumann_num_on_grid {

extern farray<double, 1> fields;              // 1 .. M + 1: the field of Neumann contact i (V/m), then 0
extern farray<int, 1> neumann_number_on_grid; // 1 .. N: the Neumann contact of point p, M + 1 at a point
                                              // of a Dirichlet contact only, 0 elsewhere

void reset();

} // namespace sq3::mod_neumann_num_on_grid

namespace sq3::mod_alloc_dirichlet_grid_points {
// Fills `voltages` and `dirichlet_number_on_grid`; a point of several
// Dirichlet contacts gets the highest number. Once per run: a second call
// stops at the array that is already there.
void alloc_dirichlet_grid_points();
} // namespace sq3::mod_alloc_dirichlet_grid_points

namespace sq3::mod_alloc_neumann_grid_points {
// Fills `fields` and `neumann_number_on_grid`: first M + 1 at every point of
// a Dirichlet contact, then the Neumann numbers, so that a Neumann contact
// wins at a shared point and the highest Neumann number among several.
void alloc_neumann_grid_points();
} // namespace sq3::mod_alloc_neumann_grid_points
