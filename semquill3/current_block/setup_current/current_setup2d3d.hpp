// The box-integrated current-continuity equation of one carrier on a 2D or
// 3D grid, assembled into the store of module current.
//
// Not part of this build: a call ends the run.
#pragma once

#include <string_view>

namespace sq3::current_setup2d3d {

[[noreturn]] void currentmatrix2d3d(std::string_view chargec);

} // namespace sq3::current_setup2d3d
