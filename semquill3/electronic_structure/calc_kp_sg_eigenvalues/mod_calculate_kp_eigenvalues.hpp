// The k.p eigenvalue driver of one quantum cluster, one carrier and one k
// point, and the eigenvalue listings on standard output that it shares with
// the single-band driver and their callers.
//
// calculate_kp_eigenvalues takes the k.p Hamiltonian as the state update has
// assembled it (the sparse matrix `id` for the iterative solvers, a full or
// LAPACK band matrix for the dense and banded ones, and the row weights
// diagV: the eigenvalues are those of diag(diagV) H diag(diagV)), picks the
// part of the spectrum that belongs to the carrier with respect to the
// separation energy E_separate, solves with the solver that the numerical
// controls name for the simulation dimension and stores the states.
//
// Vocabulary. kp_dim is the number of bands of the model, f and l its first
// and last band in the 8-band basis ("8x8": 8, 1, 8; "6x6": 6, 3, 8; "4x4":
// 4, 3, 6); N = kp_dim * dim_qc is the order of the matrix, and entry i of a
// vector of length N is band c = i - (j - 1) kp_dim of grid point
// j = (i - 1) / kp_dim + 1. Energies in eV. spinorM(f + c - 1, j, m) is band
// c at point j of state m, the components outside f..l are zero; electrons
// come out ascending, holes descending (state 1 the highest hole state).
// Every state is normalised with the weights of the discretization.
//
// The listings: the header line names the boundary conditions of the solve,
// one word per simulation direction ("dir", "neu", "per"), written at their
// full length and joined by blanks: " Eigenvalues (dir per):".
#pragma once

#include "numerical_library/farray.hpp"

#include <complex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::mod_calculate_kp_eigenvalues {

// The first min(num_ev, 100) values in index order or, with reverse, the
// last ones from num_ev down (at most 100), so that a descending list reads
// ascending.
void printeigenvaluestoscreen(std::span<const std::string> names, int num_ev,
                              std::span<const double> eigenvaluesV,
                              std::optional<bool> reverse = std::nullopt);

// All values in index order, (1000(" ", EN22.12)).
void printeigenvaluestoscreen2(std::span<const std::string> names, std::span<const double> eigenvaluesV);

using cplx = std::complex<double>;

// One solve. kp_matrixM: N x N (the upper triangle, or the whole Hermitian
// matrix) for "lapack", "LAPACK-ZHEEVX", "FEASTd"; B x N in LAPACK upper band
// storage for "laband", "LAPACK-ZHBGVX"; not read by the iterative solvers,
// which free the sparse matrix `id` before they return. eigenvaluesV holds
// num_ev values, spinorM is (8, dim_qc, num_ev); on entry spinorM may hold
// start vectors of an iterative solver. print_detailsL prints the model, the
// settings and the matrix order. Every failure ends the run.
void calculate_kp_eigenvalues(int id, int dim_qc, int num_qc, int num_ev, double E_separate,
                              std::string_view chargeC, std::string_view kind_kpC,
                              std::span<const std::string> boundary_conditionsC, bool print_detailsL,
                              const farray<cplx, 2>& kp_matrixM, std::span<const double> diagV,
                              std::span<double> eigenvaluesV, farray<cplx, 3>& spinorM);

// The wanted part of the spectrum: "bottom", "bottom-interior", "top" or
// "top-interior" (see kp_spectrum_location).
struct index_window {
    int i_min = 0, i_max = 0;
};
// Eigenvalue numbers (ascending order, 1 .. N) of n wanted states. The
// conduction states of an 8-band matrix are its top quarter, so the interior
// windows start at (N/8)*6; with brokengap they reach further into the gap.
index_window kp_index_window(std::string_view location, int N, int n, bool brokengap);
// The window of the index-window drivers: kp_index_window with one state
// more on the carrier's far side (above for electrons, below for holes)
// where the spectrum has one, which tells whether the count of states cuts
// a degenerate level.
index_window kp_solve_window(std::string_view chargeC, std::string_view location, int N, int n,
                             bool brokengap);

// "bottom" for electrons with full-band density, else "top-interior";
// holes: "bottom-interior" for an 8-band model without full-band density,
// else "top". Any other carrier stops the run.
std::string kp_spectrum_location(std::string_view chargeC, int kp_dim, bool fullbanddensity);

// What every solver branch shares: the settings of the dimension, the
// window and the weights of the norm, the arguments of the call.
struct kp_solve {
    int id = 0, dim_qc = 0, num_qc = 0, num_ev = 0;
    double E_separate = 0;
    std::string chargeC, kind_kpC;
    std::span<const std::string> boundary;
    bool print_detailsL = false;
    int kp_dim = 0, first = 0, last = 0, N = 0;
    int maxit = 0, moreev = 0;
    double residual = 0;
    std::string solver;         // SchroedingerEvSolvC, trimmed
    std::string discretization; // SchroedingerkpDiscrC, trimmed
    std::string location;       // ev_location_in_spectrumC
    std::string interval;       // IntervalC: "energy" or "number"
    double Emin = 0, Emax = 0;  // energy window of "FEASTd" and "chearn"
    int n = 0;                  // states the solver computes
    index_window window;
    std::vector<double> normv; // weights of the norm, one per row
    std::span<const double> diagV;
};

// The store step: state m (1-based) with eigenvalue E from the work vector
// v (length N). With `scaled` v is multiplied by diagV first; with
// `normalise` it is divided by its norm with the weights normv. Returns
// false, storing nothing further than the eigenvalue, when that norm is
// zero to rounding (at most 1e-12 of the vector's length times the root
// of the largest weight of a row, its scaling by diagV included): the
// branch decides how to stop.
bool store_kp_state(const kp_solve& s, int m, std::span<cplx> v, double E, bool scaled, bool normalise,
                    std::span<double> eigenvaluesV, farray<cplx, 3>& spinorM);

// The iterative branches: the matrix is the sparse matrix s.id, which they
// free. "it_jam" and "chearn" serve the 6x6 and 4x4 hole models only.
void kp_branch_arpack(const kp_solve& s, std::span<double> eigenvaluesV, farray<cplx, 3>& spinorM);
void kp_branch_davidson(const kp_solve& s, std::span<double> eigenvaluesV, farray<cplx, 3>& spinorM);
void kp_branch_it_jam(const kp_solve& s, std::span<double> eigenvaluesV, farray<cplx, 3>& spinorM);
void kp_branch_chearn(const kp_solve& s, std::span<double> eigenvaluesV, farray<cplx, 3>& spinorM);

} // namespace sq3::mod_calculate_kp_eigenvalues
