// The closed-device eigenstates of the built-in 3D CBR device: the
// seven-point Hamiltonian of its 21 x 21 x 21 points (erg) held as seven
// diagonals, its matrix-free product, the 100 lowest states by the ARPACK
// driver, and the eigenstate file.
#pragma once

#include "numerical_library/farray.hpp"
#include "numerical_library/lapack_interface.hpp"

#include <complex>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace sq3::matrix_cbr3d {

// Row i couples to column i -/+ 1 (x), i -/+ sd1 (y), i -/+ sd2 (z).
extern array1<double> diag, l1_diag, r1_diag, l2_diag, r2_diag, l3_diag, r3_diag;
extern int sd1, sd2;

void reset();

} // namespace sq3::matrix_cbr3d

namespace sq3::device_constants3d {

// Closed-device states the 3D CBR uses.
extern int max_num_ev_cbr;

void reset();

} // namespace sq3::device_constants3d

namespace sq3::mod_cbr_routine3d {

// States computed and stored.
inline constexpr int num_states = 100;

// The diagonals of module matrix from the potential and the contact marks.
void build_hamiltonian3d();
// evecs (points x 100, column n state n) and evals (100, erg, ascending) of
// the closed device: hard walls on all faces, the contact planes lowered by
// t0 on the diagonal. Fewer than 100 converged states end the run.
void calc_eigenvalues3d(array2<double>& evecs, std::span<double> evals);
// Ends the run when fewer states converged than were asked for.
void check_converged(int asked, int converged);
// y = H x over the n rows, d the main diagonal; flag is not read.
void matvec_3d(int n, std::span<const double> d, std::span<const double> x, int flag, std::span<double> y);

// directory + "save_eigenstates" [+ ind in 3 digits] + ".raw": 100, the
// point count, evecs, evals.
void save_eigenstates(const array2<double>& evecs, std::span<const double> evals, std::string_view directory,
                      std::optional<int> ind = std::nullopt);
// Reads such a file; another state or point count stops.
void read_eigenstates(array2<double>& evecs, std::span<double> evals, std::string_view directory,
                      std::optional<int> ind = std::nullopt);

// The transmission between the two "wire" leads at the 100 energies of the
// example by the CBR in the space of all lead modes; writes
// "Transmission_CBR" + ind (3 digits) + ".dat". The lead modes, the
// closed-device states and their file come first (sweep_step numbers them).
void cbr_routine3d_projected(int ind, int sweep_step);
// T12 between leads of either model at the same energies by the Woodbury
// form of the contact-space Green's function (only an inverse of the order
// of the lead modes); writes "Transmission_CBR" + ind (3 digits) + ".dat".
void cbr_routine3d_woodbury(int ind, int sweep_step);

// Work arrays of woodbury_gr12, shaped on first use and kept over a loop.
struct woodbury_work {
    array2<std::complex<double>> ug, amm, y;
    std::vector<lapack_int> pivots;
};
// The block gr(B1, B2) (p1 x p2) of the contact-space Green's function
// gr = (I - g0 U V)^-1 g0 = g0 + g0 U (I - V g0 U)^-1 V g0 on the contact
// rows of lead 1 (the first p1) and lead 2 (the next p2): one LU of the
// order of the lead modes (U: dim_space x dim_modes, V: dim_modes x
// dim_space, both block-diagonal with lead 1's m1 modes first) instead of
// one of the contact space.
void woodbury_gr12(int p1, int p2, int m1, const array2<std::complex<double>>& g0,
                   const array2<std::complex<double>>& u, const array2<std::complex<double>>& v,
                   woodbury_work& w, array2<std::complex<double>>& gr12);

} // namespace sq3::mod_cbr_routine3d
