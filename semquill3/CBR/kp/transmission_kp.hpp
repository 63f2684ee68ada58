// Ballistic transmission, density of states and density-matrix update of
// the four-band k.p device at one energy, by contact block reduction: the
// closed device enters through its first max_num_ev eigenstates on the
// contact space (matrices::psim), the leads through their self-energies.
#pragma once

#include "numerical_library/farray.hpp"

#include <complex>
#include <span>

namespace sq3::cbr_kp::cbr_method {

// T (one entry per lead pair (1,2), (1,3), ..., (L-1,L)) and dos at energy
// (eV) with the integration weight de (eV); ntot is the Hamiltonian size.
// Adds de times the spectral density of the energy to densitymatrixm when
// the energy lies below the Fermi level and the density is requested.
void cbr_transmission2d(double energy, double de, int ntot, std::span<double> t, double& dos);

// R = B Gamma B^H for n x n matrices.
void b_gamma_b_equation24(int n, const array2<std::complex<double>>& b,
                          const array2<std::complex<double>>& gamma, array2<std::complex<double>>& r);

} // namespace sq3::cbr_kp::cbr_method
