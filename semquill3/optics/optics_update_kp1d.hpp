// The k.p states of the optics cluster of a one-dimensional device on the
// whole k-parallel grid of its optics.
//
// optics_update_kp1d solves the cluster's k.p Hamiltonian once at the zone
// centre to learn how many electron and hole states lie in the optics
// energy window (optics1d::e_min_states1d .. e_max_states1d, eV), sizes the
// state store from that, builds the k-parallel grid (1/Angstrom) and solves
// every grid point. Per point the eigenvalues and state counts stay in the
// store and the spinors go to the per-thread spinor files of the optics
// directory; the eigenvalue files and the k-point table follow the last
// point. With states read back the solves are skipped and the eigenvalue
// files of the earlier run are read instead.
//
// Spinors hold 8 components per node in the 8-band basis (S up, S down, X,
// Y, Z up, X, Y, Z down): an 8-band state fills 1-8, a 6-band state 3-8, a
// 4-band state 3-6. Electrons come ascending, holes from the highest down.
#pragma once

#include "numerical_library/farray.hpp"

#include <complex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::mod_optics_update_kp1d {

// The states of one solve: n_el electron and n_hl hole states in the first
// slots of N each; spinors (8, nodes, N).
struct optics_states {
    int n_el = 0, n_hl = 0;
    std::vector<double> eigenvalue_elv, eigenvalue_hlv;
    farray<std::complex<double>, 3> spinor_elm, spinor_hlm;
    // The solver's copy of the matrix, its vector block, values and row
    // weights: refilled at every point, their storage kept.
    farray<std::complex<double>, 2> matrix_copy, vectors;
    std::vector<double> eigvalv, normv;
    // Slots for n_points nodes of a model of N = bands x n_points rows.
    void size_for(int n_points, int N);
};

// One solve of the assembled matrix (dense N x N upper triangle, or LAPACK
// band storage with N columns) with the row weights diagv: every state in
// [e_min, e_max] (both ends included), split into electron-like and
// hole-like by the weight of the conduction components (8x8; a 6x6 state
// is a hole). Stops on a model other than 8x8, 6x6, 4x4, on a solver that
// is not dense or banded, on a matrix of the wrong order, and on a 4x4 model
// once a state is found.
void optics_calculate_kp_eigenvalues(int thread, int n_points, int num_qc, double e_max, double e_min,
                                     std::string_view kind_kp, std::span<const std::string> boundary,
                                     bool verbose, const farray<std::complex<double>, 2>& matrix,
                                     std::span<const double> diagv, optics_states& states);

// The states of cluster num_qc at potential phiv (V, one value per address).
// A cluster without a k.p model returns at once.
void optics_update_kp1d(int num_qc, std::span<const double> phiv);

} // namespace sq3::mod_optics_update_kp1d
