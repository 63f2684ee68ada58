// Bulk k.p band energies of the material found at one material grid point:
// setup_kpbulk builds the 8x8 bulk k.p Hamiltonian at a wave vector, with
// the local electrostatic potential, the crystal rotation of the material,
// its crystal-field and spin-orbit splittings and its local strain;
// eigenvalues_dim_x_dim diagonalises a block of it.
//
// Basis (fixed): 1 S up, 2 S down, 3-5 X, Y, Z up, 6-8 X, Y, Z down, the
// valence orbitals along the calculation axes. Energies in eV, k in
// 1/Angstrom in calculation axes, the potential in V by address (element
// adr - 1). The 6x6 valence model is the block of rows and columns 3 to 8.
#pragma once

#include "numerical_library/fixed_farray.hpp"

#include <complex>
#include <span>

namespace sq3::kp_bulk {

using complex = std::complex<double>;
// hamiltonM(i, j), column-major.
using hamiltonian8 = fixed_farray<complex, 8, 8>;

// The Hamiltonian of material grid point i at k; a point without k.p
// parameters stops the run before any term is built.
hamiltonian8 setup_kpbulk(int i, double kx, double ky, double kz, std::span<const double> potential);

// The dim eigenvalues (dim from 1 to 8) of the Hermitian dim x dim matrix
// (column-major, leading dimension dim; its lower triangle is read and
// overwritten), highest first. Another order, or a failing LAPACK solve,
// prints three error lines and stops the run.
void eigenvalues_dim_x_dim(int dim, std::span<complex> matrix, std::span<double> eigenvalues);

// The n x n block of rows and columns first .. first + n - 1, column-major.
void copy_block(const hamiltonian8& h, int first, int n, std::span<complex> block);

} // namespace sq3::kp_bulk
