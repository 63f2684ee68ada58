// The right-hand side b(phi) of the Poisson equation of a 2D or 3D device,
// formed from charge densities and the weights of the assembled store.
#pragma once

#include "numerical_library/farray.hpp"

#include <span>

namespace sq3::mod_right_hand_side_poisson2d3d {

// rhov: charge density per address (or its derivative); sigmam(segment, mp):
// interface charge per unit area of every multiple point (4 segments in 2D, 12
// in 3D); s_x/s_y/s_z(segment, side, a, b): sheet charges on the domain faces,
// shaped like the boundary face areas of the store (s_z unused in 2D).
// mode 0 adds the fixed part bv and the polarization charges; any other mode
// gives the derivative form (only the terms proportional to the densities).
void righthandside_poisson(std::span<const double> rhov, const array2<double>& sigmam,
                           const array4<double>& s_x, const array4<double>& s_y, const array4<double>& s_z,
                           int mode, std::span<double> b);

} // namespace sq3::mod_right_hand_side_poisson2d3d
