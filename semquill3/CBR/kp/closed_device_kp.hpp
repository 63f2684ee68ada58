// Eigenstates of the closed four-band k.p device: the device Hamiltonian
// assembled from the difference star of every grid point, with the
// diagonal blocks of each lead's boundary matrix added at its contact
// points ("neu"), diagonalised densely or read back from the save file of an
// earlier run, and projected onto the contact points for the transmission.
#pragma once

#include "numerical_library/farray.hpp"

namespace sq3::cbr_kp::cbr_method {

// Fills cbr_mod::main_eigenvaluesm (allocated by the driver) and
// main_eigenvectors_cm, each lead's contact_eigenvectorsm, matrices::psim
// (dim_mat, max_num_ev) and a zero matrices::densitymatrixm; writes or reads
// "save_2D_kp.raw" and plots the probability density of the first states.
// Arrays held from an earlier call are released first.
void diagonalize_h0_2d(int size_of_hamiltonian, const array2<double>& pot_xym);

// The summary block: states used, all states, highest eigenvalue used.
void printeigenvalueinfo();

// Writes |psi_a|^2 per cell area (1/cm^2) of eigenstates a = 1 .. count
// (at most the Hamiltonian size) as fields "psi_squared_kp_ev" + three digits.
void plotwavefunctions(int count);

} // namespace sq3::cbr_kp::cbr_method
