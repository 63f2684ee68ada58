// The four-band k.p Hamiltonian of the valence band for the two-dimensional
// CBR device and its finite-difference form.
//
// The bulk Hamiltonian is H(kx, ky) = h0 + hx kx + hy ky + hxx kx^2
// + hxy kx ky + hyy ky^2 (k in 1/Angstrom, H in eV, hole energies: kinetic
// terms positive for gamma1 > 0). Bands 1..4 are Jz = +3/2, +1/2, -1/2, -3/2
// (heavy, light, light, heavy hole). All matrices count from 1.
#pragma once

#include "numerical_library/farray.hpp"

#include <array>
#include <complex>
#include <string_view>

namespace sq3::cbr_kp::matrices {

using cplx = std::complex<double>;

// Coefficient matrices (num_bands, num_bands), allocated by the driver.
extern array2<cplx> h0, hx, hy, hxx, hxy, hyy;
// Closed-device density matrix (max_num_ev, max_num_ev) and eigenvectors on
// the contact points (dim_mat, max_num_ev), allocated by the closed-device
// diagonalisation.
extern array2<cplx> densitymatrixm, psim;

// Allocates the six coefficient matrices as zero n x n matrices.
void allocate_coefficient_matrices(int n);
void deallocate_coefficient_matrices();

// Orientation x = [100], y = [010]: fills the six coefficient matrices
// (allocated 4 x 4) for the fixed wave vector kz (1/Angstrom) and the
// Luttinger parameters.
void setup_matrices_4band(double kz, double gamma1, double gamma2, double gamma3);
// Orientation x = [100], y = [011]: the same Hamiltonian with k[010] =
// (ky + kz)/sqrt(2) and k[001] = (ky - kz)/sqrt(2).
void setup_matrices_4band_100_011(double kz, double gamma1, double gamma2, double gamma3);

// The nine-point star of grid point (ix, iy) of an nx x ny grid (spacing
// constants::delta_x in both directions): neighbours(pos) is the grid index
// of star position pos (0 outside the grid), blocks(pos, b, b') its 4 x 4
// coupling block. Positions run row by row from the upper left, (ix-1,
// iy+1), (ix, iy+1), (ix+1, iy+1), ..., (ix+1, iy-1); position 5 is the point
// itself and carries potential(ix, iy) on its diagonal. Points beyond the
// grid are a hard wall.
void setup_diff_star(int ix, int iy, int nx, int ny, std::array<int, 9>& neighbours, array3<cplx>& blocks,
                     const array2<double>& potential, std::string_view mapping);

// H((p-1) nb + b, (q-1) nb + b') = A(p, q, b, b') for the four-index device
// Hamiltonian A(n, n, nb, nb); H must be allocated (n nb, n nb).
void convert4darraysto2darray(int n, int num_bands, const array4<cplx>& a, array2<cplx>& h);

} // namespace sq3::cbr_kp::matrices
