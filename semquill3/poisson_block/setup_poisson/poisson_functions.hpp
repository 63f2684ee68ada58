// Look-ups of the Poisson matrix assembly, node by node: the field on a
// boundary face of the domain, the permittivity seen from a node, and where
// a node lies relative to the contacts.
#pragma once

#include "numerical_library/farray.hpp"

#include <span>
#include <string>
#include <string_view>

namespace sq3::poisson_functions {

// The prescribed field (V/m) on part `whichinterface` of the boundary face of
// node (i, j, k) in the plane `ch`: "x", "y", "z" in 2D/3D (normal to domain
// axis 1, 2, 3), "l" or "r" (left, right end) in 1D; 0 unless the face
// carries a field. Needs the planes of the present Poisson problem.
double boundary_value(char ch, int i, int j, int k, int whichinterface);

// The absolute permittivity (As/Vm) at the node's own address (octant 0) or
// at its address seen from octant 1 .. 2^dim.
double epsilon_poisson(int octant, int i, int j, int k);

// Where node (i, j, k) lies relative to the contacts of "Poisson" (the
// present Poisson clusters) or "Current" (the current contacts):
//   positionc    "in" (free domain), "on" (border of a contact, or an end of
//                a 1D domain with contacts), "ot" (inside a contact);
//   free_octantv per octant 1 free, 0 in a contact (2^dim entries);
//   bndval_octm  (2^dim, dim): the value that the contact across axis d
//                imposes on free octant o (see the rules in the source).
// O(1) per node: the cells' contacts come from the map built with the contacts.
void irregular_boundary(std::string_view poisson_or_currentc, int i, int j, int k, std::string& positionc,
                        std::span<int> free_octantv, array2<double>& bndval_octm);
// The same with the position as a value, for the assemblies that ask at
// every node.
enum class node_position { in, on, ot };
node_position irregular_boundary_at(std::string_view poisson_or_currentc, int i, int j, int k,
                                    std::span<int> free_octantv, array2<double>& bndval_octm);

} // namespace sq3::poisson_functions
