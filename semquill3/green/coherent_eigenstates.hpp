// The eigenstates of the closed, scattering-free NEGF device: the
// single-band Hamiltonian on the nz grid points with the position-dependent
// mass of the first total-energy point (half-point masses between
// neighbours, the point's own mass at the two ends), the electron potential
// energy ex_potentialv - potentialv (eV) and a vanishing wave function
// beyond both ends. Eigenvalues in eV, ascending; eigenvectors of unit norm
// as columns.
//
// Files (below greendirectoryc, whose "schroedinger/" must exist):
// "schroedinger/eigenvalue.dat" (one record of the nz eigenvalues) and
// "schroedinger/eigenvector" + NNN + ".dat" (one record per eigenvector).
#pragma once

#include "green/negf_array.hpp"

namespace sq3::subroutines {

// `states` must be nz x nz; on success it holds the eigenvectors as columns
// and the files are written. A failed diagonalisation is reported, writes
// nothing and leaves `states` as it was; the run goes on.
void solve_schroedinger(negf_array<double, 2>& states);

// c = a^T b a for nz x nz matrices (two matrix products); with a the
// eigenvectors, c(m, n) is the matrix element of b between states m and n.
// `work` (nz x nz) is scratch; the three-argument form makes its own.
void transformation(const negf_array<double, 2>& a, const negf_array<double, 2>& b, negf_array<double, 2>& c,
                    negf_array<double, 2>& work);
void transformation(const negf_array<double, 2>& a, const negf_array<double, 2>& b, negf_array<double, 2>& c);

} // namespace sq3::subroutines
