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
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace sq3::mod_sg_1d {

//
// The drivers of the whole spectrum ("lapack", "laband") compute only the
// states the caller keeps: with fewer value slots than N the window of
// num_ev states, with `beside` the states next to a separation energy (see
// there); the index window of "LAPACK-ZHEEVX" likewise. Where the band of
// the matrix (the banded one scaled by B^(-1/2)) is narrow enough that its
// solve costs less, the band is reduced to tridiagonal form and each pair
// found by inverse iteration on the band; otherwise the dense standard
// problem is reduced once and only the pairs of the window are formed, in
// real arithmetic when every entry is real. The eigenvalues are those of
// the driver named within rounding, and each level comes with the same
// space of states: a nondegenerate state is the driver's up to its phase,
// the states of a degenerate level (a Kramers pair) are an orthonormal
// basis of its space, which need not be the basis the driver gives (that
// basis changes with the BLAS kernel too). What a run writes per level,
// sums over the level's copies, is the driver's.

// The states a caller keeps of a whole-spectrum solve when it reads them
// from one side of a separation energy: the `count` lowest eigenvalues at or
// above `energy` (above) or the `count` highest at or below it (eV, as the
// eigenvalues are returned). The solve then computes those states and the
// next one on each side, and returns them as a window: eigenvaluesV(1 .. m)
// ascending, their vectors in columns 1 .. m, num_ev_found = m; the caller
// makes the final choice with the returned eigenvalues. The other drivers
// ignore it.
struct states_beside {
    double energy = 0;
    bool above = true;
    int count = 0;
};

// The input controls that a stop of the contour solver ("FEASTd") names in
// the line it adds after the return code's lines: those that set its energy
// window and the one that chooses the eigensolver, as the caller's input
// names them (quoted); and, for the stop of a solver that cannot take the
// problem, the line that says where the input chooses it (none without).
// With `window_place`, the stop on a window that holds as many states as
// the solver's subspace or more adds one more line: where the input sets
// that window (window_cutoff_place, window_entries_place).
struct feast_controls {
    std::string_view window, solver;
    std::string (*solver_origin)(std::string_view solver) = nullptr;
    std::function<std::string()> window_place = {};
};
// That line for the single-band solver of one dimension, whose problem is
// complex for a superlattice.
std::string single_band_solver_origin(std::string_view solver);
// The windows of the quantum models, anchored at the band edge.
inline constexpr std::string_view cutoff_controls =
    "'schroedinger-chearn-el-cutoff' (electrons) / 'schroedinger-chearn-hl-cutoff' (holes)";
inline const feast_controls single_band_controls{cutoff_controls, "'schroedinger-1band-ev-solv'",
                                                 single_band_solver_origin};
inline const feast_controls kp_controls{cutoff_controls, "'schroedinger-kp-ev-solv'"};

void geteigenvectorsstandard(int N, int num_ev, std::string_view ev_location_in_spectrumC,
                             std::string_view SchroedingerEvSolvC, std::string_view SchroedingerkpDiscrC,
                             bool complexL, bool feast_detailsL, double Emin, double Emax, int i_min_ev,
                             int i_max_ev, std::string_view IntervalC,
                             const farray<std::complex<double>, 2>& HamiltonianMatrixM,
                             std::span<const double> normV, int matrix_id, int& num_ev_found,
                             std::span<double> eigenvaluesV, farray<std::complex<double>, 2>& eigenvectorsM,
                             const states_beside* beside = nullptr,
                             const feast_controls& controls = {cutoff_controls,
                                                               "'schroedinger-1band-ev-solv' / "
                                                               "'schroedinger-kp-ev-solv'"});

// What geteigenvectorsstandard allocates for a solve beside the matrix it is
// given, for the memory checks before a dense or banded solve: its bytes
// and what they are, for `solver` as the input names it ("lapack",
// "laband", "LAPACK-ZHEEVX", ...), an order-N problem of half bandwidth kd
// (N - 1 for a matrix that fills), `kept` states kept (N: all of them; an
// index window, or the states beside an energy and one more at each end)
// and complex (else real) entries. The path it takes decides: the band and
// its factor and the kept vectors of a band solve; the copy that the dense
// reduction or the driver overwrites, the vectors and the workspace; a real
// problem's real copy. FEASTd's own arrays are not counted.
struct solve_memory {
    double bytes = 0;
    std::string arrays;
};
solve_memory solve_memory_of(std::string_view solver, int N, int kd, int kept, bool complex);

// After a solve that found fewer states than asked for: the line that gives
// the counts it serves, 1 .. found.
void found_states_line(int found);

// Stops the run when ev(i-1) > ev(i) for some i = 2 .. min(n, size(ev)).
void checkeigenvalueorder(std::span<const double> ev, int n);

// The energy window of an interval solve, anchored at the band edge: the
// lowest potential energy for electrons, the highest for holes (eV). An
// unknown carrier leaves Emin and Emax as they came in.
void geteminemaxforevspectrum(std::string_view chargeC, double edge, double& Emin, double& Emax);
// After a stop of the Chebyshev-filtered solver on its cutoff (the window's
// far end, eV): the line that says where the cutoff comes from (the band
// edge and the cutoff setting of the carrier, with its line) and what it
// must hold (the `count` states asked for).
void place_filter_cutoff(std::string_view chargeC, double edge, double cutoff, int count);
// The line that says where the input sets the contour solver's window
// [Emin, Emax] (eV, the states' energies): anchored at one end (electrons
// Emin, holes Emax), the cutoff setting of the carrier with its line; or
// the two entries `low` and `high` of the section `keyword` with their
// lines.
std::string window_cutoff_place(std::string_view chargeC, double Emin, double Emax);
std::string window_entries_place(std::string_view keyword, std::string_view low, std::string_view high,
                                 double Emin, double Emax);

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
