// Lowest (electrons) or highest (holes) eigenstates of one single-band
// Schroedinger equation: one quantum cluster, carrier, equation, degeneracy
// and k vector. Eigenvalues in eV; wave function j in column j, normalised.
//
// Electrons come back ascending, holes descending (state 1 is the lowest
// electron or the highest hole state). One-dimensional clusters without box
// integration take the one-dimensional path (calculate_sg1d), whose
// coefficients come from getparametersforschroedinger: a potential energy per
// cluster point (eV), a mass per cell (m0) and a cell length (Angstrom);
// cell i lies between cluster points i and i+1. Two- and three-dimensional
// clusters are assembled by the Hamiltonian assembly and solved by the dense
// and banded eigensolve or an iterative solver.
#pragma once

#include "numerical_library/farray.hpp"

#include <atomic>
#include <complex>
#include <span>
#include <string>
#include <string_view>

namespace sq3::normalization_factors {

// One scaling factor per point of the quantum cluster of the current solve:
// allocated and released by the single-band eigenvalue driver around each
// solve, filled by the single-band assembly, handed to the solvers as their
// scaling vector.
extern array1<double> diag_sgv;

void reset();

} // namespace sq3::normalization_factors

namespace sq3::mod_calculate_sg_eigenvalues {

// Iterative eigen solves of the run that left wanted pairs unconverged
// (ARPACK, Jacobi-Davidson); reported at the end of the run. Counted by the
// solves of every thread.
extern std::atomic<int> unconverged_solves;

// The line after the lines of an ARPACK run that failed: the states it was
// asked for, the wanted ones and the `more` of the setting `more_setting`
// ("schroedinger-1band-more-ev" or "schroedinger-kp-more-ev") with its
// place in the input, and the settings that give it a larger basis or
// more iterations (`iterations_setting`).
void arpack_request_place(int asked, int wanted, int more, std::string_view more_setting,
                          std::string_view iterations_setting);

void calculate_sg_eigenvalues(int id, int dim_qc, int num_qc, int num_sg, int num_deg, int num_ev,
                              std::string_view chargeC, std::span<const double> phiV, double kx, double ky,
                              double kz, std::span<const std::string> boundary_conditionsC,
                              std::span<double> eigenvaluesV,
                              farray<std::complex<double>, 2>& eigenfunctionsM);
// The same with the real parts of the states: the one-dimensional path
// forms them without a complex copy; the other paths solve in complex.
void calculate_sg_eigenvalues(int id, int dim_qc, int num_qc, int num_sg, int num_deg, int num_ev,
                              std::string_view chargeC, std::span<const double> phiV, double kx, double ky,
                              double kz, std::span<const std::string> boundary_conditionsC,
                              std::span<double> eigenvaluesV, farray<double, 2>& eigenfunctionsM);

// The one-dimensional path: coefficients, boundary word, optional debug
// file (debug level above 3), sg_1d, listing and the degeneracy's scale;
// into complex states or their real parts.
void calculate_sg1d(int id, int num_qc, int num_sg, int num_deg, std::string_view chargeC,
                    std::span<const double> phiV, double kx, int num_ev, int dim_qc,
                    std::string_view SchroedingerEvSolvC, std::span<double> eigenvaluesV,
                    farray<std::complex<double>, 2>& eigenfunctionsM);
void calculate_sg1d(int id, int num_qc, int num_sg, int num_deg, std::string_view chargeC,
                    std::span<const double> phiV, double kx, int num_ev, int dim_qc,
                    std::string_view SchroedingerEvSolvC, std::span<double> eigenvaluesV,
                    farray<double, 2>& eigenfunctionsM);

// Potential energy (eV) of equation num_sg at point i_qc of the cluster.
double getpotential(int num_qc, int num_sg, std::string_view chargeC, int i_qc, std::span<const double> phiV);

// One dimension: per cluster point (row) and octant (column 1 the cell on
// the left, 2 on the right) whether that cell belongs to the cluster (1) and
// its mass (m0). Both arrays dim_qc x 2, cleared first.
void mapmassesonoctants(int num_qc, int num_sg, int num_deg, std::string_view chargeC,
                        farray<char, 2>& octants_for_masseslm, farray<double, 2>& mapmasses_on_octantsm);

void getparametersforschroedinger(int dim_qc, int num_qc, int num_sg, int num_deg, std::string_view chargeC,
                                  std::span<const double> phiV, std::span<double> potentialenergyv,
                                  std::span<double> massv, std::span<double> hv);

namespace detail {

// Step of getparametersforschroedinger: the mass of cell i from the right
// octant of point i and the left octant of point i + 1 (the mean when both
// lie in the cluster); neither stops the run with a report.
void cell_masses(const farray<char, 2>& octants_for_masseslm, const farray<double, 2>& mapmasses_on_octantsm,
                 std::span<double> massv);

} // namespace detail

} // namespace sq3::mod_calculate_sg_eigenvalues
