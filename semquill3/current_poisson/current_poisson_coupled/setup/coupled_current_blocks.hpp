// What the current block asks of the current blocks of the coupled
// current-Poisson Jacobian: the fixed-value rows of a contact node in block
// whichmatrix (1 .. 4) in 1D, in 2D/3D and with the anisotropic 3D method,
// the anisotropic matrix of one carrier, and the anisotropic current of one
// octant of a node.
//
// Not part of this build: a call ends the run.
#pragma once

#include <string_view>
#include <vector>

namespace sq3::setup_currentmatrix1d {
[[noreturn]] void dirichlet_coupled1d(int i, int j, int k, double value, int whichmatrix);
}

namespace sq3::setup_currentmatrix3d {
[[noreturn]] void dirichlet_coupled(int i, int j, int k, double value, int whichmatrix);
}

namespace sq3::setup_currentmatrix3d_aniso {
[[noreturn]] void dirichlet_coupled3d_aniso(int i, int j, int k, double value, int whichmatrix);
// Builds block `block` of module current_3d in mode "matrix" or "diffEF".
[[noreturn]] void currentmatrix_for_coupled_aniso(int block, std::string_view chargec,
                                                  std::string_view modec);
// The current components of octant oct of node (i, j, k).
[[noreturn]] std::vector<double> extract_current_aniso(int i, int j, int k, int oct,
                                                       std::string_view chargec);
} // namespace sq3::setup_currentmatrix3d_aniso
