// The strain services of the strain step: the continuum-elasticity solver
// and the elastic energy of the strained structure. The strain writers are
// in profiles (strain_output, displacements); the binary strain files are
// read and written by in_out_unformatted (save_data.hpp).
#pragma once

#include "strain/voigt.hpp"

#include <complex>
#include <span>

namespace sq3::strain_services {

// The strain-minimization calculation (when strain_info::strain_calcl): the
// octant-box system of the whole device set up, solved by "BiCGSTAB" or
// "PCG_Drem", the nodal displacements into strain_data::um (metres) and
// the strain of every material grid point into strain_data::eps_gridm. A
// solve at its iteration limit stops the run; one that returns an error
// code warns and is counted in unconverged_solves. The box-integration
// scheme ("new-strain-routine = yes") is not in this build: it stops.
void calculate_strain();
// Strain solves of the run that ended with an error code of the solver.
extern int unconverged_solves;

// eps_gridm (re)allocated for every material grid point, zero.
void allocateepsilonstraintensor();
// eps_gridm filled from the solved displacements, crystal axes.
void definestrainvoigtcrmaterialgrid();

// y = alpha A x + beta y for the strain matrix A (real sparse matrix 1).
void strain_matvec(double alpha, std::span<const double> x, double beta, std::span<double> y);
// x = b / diag(A).
void psolve_strain(std::span<double> x, std::span<const double> b);
// A x = b by the preconditioned conjugate-gradient package on real (complex)
// sparse matrix 1, a fresh incomplete factorisation each call; symmetric:
// the matrix holds its upper triangle. maxit, tol: limit and target in,
// reached out; info the package's code.
void pcg_drem_r(int n, std::span<double> x, std::span<const double> b, bool symmetric, int& maxit,
                double& tol, int& info);
void pcg_drem_c(int n, std::span<std::complex<double>> x, std::span<const std::complex<double>> b,
                bool symmetric, int& maxit, double& tol, int& info);

// With the elastic-energy output on ("elastic-energy-density" of
// "$output-strain"): the energy density of every material grid point into
// strain_data::elasticenergydensityv, and the total energy of the structure
// and its average density printed. Under the octant-box solver in 2D and
// 3D the energy is evaluated a second time from the scheme's own strains
// and rotated matrices. Without the output nothing is computed.
void calculateelasticenergy();

// The strain of material point n in the calculation axes of the octant-box
// scheme (Voigt form); under the box-integration scheme it stops.
voigt::voigt_vector getstrainvoigtcalcsystem(int n);

} // namespace sq3::strain_services
