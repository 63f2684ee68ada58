// The geometry of the effective-mass tensor at one minimum m of band b: the
// principal axes (row i holds axis i in crystal axes) and the full tensor in
// simulation axes, M_xyz = R T^T diag(m1, m2, m3) T R^T, with R the
// material's rotation from crystal to simulation axes.
#pragma once

#include "input_parser/band_parameters/band_parameters_common.hpp"

#include <array>

namespace sq3 {

using matrix3x3 = std::array<std::array<double, 3>, 3>;

// A ternary mixes the axes of its end binaries linearly; since such a mix is
// not orthonormal unless both give the same axes, end binaries with different
// axes for the minimum stop the run.
matrix3x3 cb_trans_matrix_mass(int n, int b, int m, const band_parameters::alloy_content& x);
matrix3x3 vb_trans_matrix_mass(int n, int b, int m, const band_parameters::alloy_content& x);

matrix3x3 cb_mxyz(int n, int b, int m, const band_parameters::alloy_content& x);
matrix3x3 vb_mxyz(int n, int b, int m, const band_parameters::alloy_content& x);

} // namespace sq3
