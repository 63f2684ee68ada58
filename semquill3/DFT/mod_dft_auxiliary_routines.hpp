// What the many-body dot calculations need of the quantum solvers and the
// grid: the lowest states of one carrier in one quantum cluster for a given
// potential, their densities on the whole grid, grid integrals, and the
// choice of a state by its centre of mass along the third axis.
//
// Squared wave functions psi_sqm: one row per one-particle state (1 .. N),
// one column per local point of the cluster (1 .. gitter::dim_qrv(iqc)),
// |psi|^2 of the solver's normalised states times 1e30 (a particle density
// in m^-3); an unallocated matrix counts as unset. Grid vectors hold one
// value per unknown (1 .. gitter::lengvecv). Carrier "el" or "hl"; model
// "sg_1b", "kp_8b", "kp_6b" or "kp_4b"; spin treatment "LDA" (each orbital
// taken twice) or "LSD" (once).
#pragma once

#include "numerical_library/farray.hpp"

#include <span>
#include <string>
#include <string_view>

namespace sq3::mod_dft_auxiliary_routines {

// Fills psi_sqm (N rows) and eigenvaluev (N values, eV) with the lowest
// states of the carrier in potential phiv (V); psim, when given (allocated),
// receives the wave functions of the single-band path.
void solve_eigenvalue_problem(int iqc, std::span<const double> phiv, std::string_view chargec, int n,
                              std::string_view modec, array2<double>& psi_sqm, std::span<double> eigenvaluev,
                              std::string_view lda_lsd_c, array2<double>* psim = nullptr);

// option 1: the density of states 1 .. n together; option 2: that of state n.
void get_density(int option, int iqc, int n, const array2<double>& psi_sqm, array1<double>& particledensityv);

// Sum over the physical grid points of dV f densv.
double calc_integral(std::span<const double> f, std::span<const double> densv);

// Centre of each of the n states along the third axis, in grid-plane indices.
void calc_center_of_mass(int iqc, int n, const array2<double>& psi_sqm, std::span<double> com);

// The first state whose centre lies in the upper ("up") or lower (any other
// selector) half of the cluster, 0 when none does.
int which_ev(int iqc, int n, const array2<double>& psi_sqm, std::string_view selector);

// The file-name prefix of a wave function of the many-body dot: tag (its
// first two characters), "_", the carrier, "_ev_", the state and "_ind",
// the index, numbers three digits wide (se_el_ev_003_ind012).
std::string wavefunction_prefix(std::string_view chargec, std::string_view tag, int iev, int ind);

// Writes single-band state iev of cluster iqc through the state writer
// under that prefix.
void wavefunction_out2(std::string_view chargec, std::string_view tag, int iev, int iqc, int ind);
// Writes states 1 .. n under the prefix tag2 "_" carrier "_" tag1 "_ev_" i.
void wavefunction_out(std::string_view chargec, std::string_view tag1, std::string_view tag2, int n, int iqc);

} // namespace sq3::mod_dft_auxiliary_routines
