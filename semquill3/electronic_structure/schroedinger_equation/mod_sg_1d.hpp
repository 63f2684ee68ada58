// Direct eigensolves of quantum-cluster Hamiltonians and the one-dimensional
// single-band solver.
//
// geteigenvectorsstandard diagonalises a Hermitian Hamiltonian held as a full
// N x N complex matrix or in LAPACK upper band storage (KD+1 rows, the
// diagonal in the last row) with a LAPACK driver named by the solver setting,
// and returns the wanted part of the spectrum: the lowest ("bottom") or
// highest ("top") num_ev states, an index range ("number") or an energy
// window ("energy"). Eigenvalues in eV, ascending; eigenvector j in column j.
// The banded drivers solve H x = E B x with B = diag(normV).
//
// sg_1d solves -(hbar^2/2m0) d/dx (1/m) d/dx psi + V psi = E psi on a
// non-uniform grid of N nodes: hv(i) and effective_massV(i) belong to the
// interval from node i to node i+1 (Angstrom, m0), V to the nodes (eV). The
// box-integrated system is scaled to a standard Hermitian problem. Without
// periodic boundaries its matrix is tridiagonal and the wanted pairs come
// from a tridiagonal solver by index; with "per" the wrap corners make it
// dense. Electrons come back ascending, holes (masses negated, so that the
// hole ground state is the highest eigenvalue) descending; the wave functions
// are normalised on the grid (half cells at both ends).
#pragma once

#include "numerical_library/farray.hpp"

#include <complex>
#include <span>
#include <string_view>

namespace sq3::mod_sg_1d {

void geteigenvectorsstandard(int N, int num_ev, std::string_view ev_location_in_spectrumC,
                             std::string_view SchroedingerEvSolvC, std::string_view SchroedingerkpDiscrC,
                             bool complexL, bool feast_detailsL, double Emin, double Emax, int i_min_ev,
                             int i_max_ev, std::string_view IntervalC,
                             const farray<std::complex<double>, 2>& HamiltonianMatrixM,
                             std::span<const double> normV, int matrix_id, int& num_ev_found,
                             std::span<double> eigenvaluesV, farray<std::complex<double>, 2>& eigenvectorsM);

// Stops the run when ev(i-1) > ev(i) for some i = 2 .. min(n, size(ev)).
void checkeigenvalueorder(std::span<const double> ev, int n);

// The energy window of an interval solve, anchored at the band edge: the
// lowest potential energy for electrons, the highest for holes (eV). An
// unknown carrier leaves Emin and Emax as they came in.
void geteminemaxforevspectrum(std::string_view chargeC, double edge, double& Emin, double& Emax);

void sg_1d(int matrix_id, int N, std::span<const double> hv, std::span<const double> potentialenergyv,
           std::span<const double> effective_massV, int num_ev, std::string_view bndC,
           std::string_view chargeC, double k_bloch, bool complexL, std::string_view SchroedingerEvSolvC,
           bool feast_detailsL, std::span<double> eigenvaluesV,
           farray<std::complex<double>, 2>& eigenfunctionsM);
// The same solve with the real parts of the states: the tridiagonal solve
// writes them without a complex copy, bit for bit the real parts the
// complex form gives (and with its checks); the dense and FEAST solves go
// through the complex form.
void sg_1d(int matrix_id, int N, std::span<const double> hv, std::span<const double> potentialenergyv,
           std::span<const double> effective_massV, int num_ev, std::string_view bndC,
           std::string_view chargeC, double k_bloch, bool complexL, std::string_view SchroedingerEvSolvC,
           bool feast_detailsL, std::span<double> eigenvaluesV, farray<double, 2>& eigenfunctionsM);

} // namespace sq3::mod_sg_1d
