// Hamiltonian of one single-band equation of a quantum cluster with a full
// inverse-mass tensor, by finite differences, in one of three forms:
// "iterat" (upper triangle in sparse matrix `id`), "lapack" (full matrix)
// or "laband" (LAPACK upper band storage with kd superdiagonals). The dense
// forms are handed over in lapack_mat::lapack_fullm. One pass buffers the
// elements in the matrix-element list `id`; two passes count first and then
// store directly; both size the target exactly.
#pragma once

#include "numerical_library/farray.hpp"

#include <complex>
#include <span>
#include <string>
#include <string_view>

namespace sq3::lapack_mat {

// The dense matrix of the last single-band assembly; its user releases it.
extern farray<std::complex<double>, 2> lapack_fullm;
void reset();

} // namespace sq3::lapack_mat

namespace sq3::mod_setup_sg_mat {

// The Arnoldi shift (eV) that setup_sg_matrix adds to the diagonal of every
// point under box integration when the single-band solver of the dimension
// is "arpack"; 0 otherwise. On the scaled operator D A D it is
// shift D_i^2 on diagonal i: every level of that operator lies higher by
// the share of it that its state carries, which the solve's caller takes off.
double arnoldi_shift();

void setup_sg_matrix(int id, int num_qc, int num_sg, int num_deg, std::string_view chargeC,
                     std::span<const double> phiV, double k1, double k2, double k3,
                     std::span<const std::string> boundaryCV, std::string_view matrix_formC, bool printl,
                     std::span<double> diag_sgv, double& reference_energy);

} // namespace sq3::mod_setup_sg_mat
