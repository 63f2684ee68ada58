// The k.p Hamiltonian matrix of a quantum cluster at one wave vector, and the
// table of k.p models with the matrix sizes that follow from it.
//
// Bands are numbered 1..8 in the 8-band basis; a model uses the contiguous
// range first..last of it. Row (and column) of grid point p (local number in
// its quantum cluster, from 1) and band b is (p - 1) * N + (b - first + 1),
// so the bands of one point are consecutive. "1x1" is the single-band model.
//
// The assembled matrix is Hermitian with a real diagonal; its rows are V
// times the operator, V the measure of the row's point, and the weight of
// every row (1/sqrt of that measure) comes with it in diagv: the eigenvalues
// are those of diag(diagv) H diag(diagv). Forms:
//   "iterat"  the upper triangle in the sparse matrix `id` of the sparse
//             store, allocated here with exactly the number of off-diagonal
//             elements stored (it must be free at the call and stays
//             allocated for the caller);
//   "lapack"  matrixM (dim x dim): the upper triangle; under
//             "finitedifference1D" the whole Hermitian matrix;
//   "laband"  matrixM (kd + 1 x dim) in LAPACK upper band storage,
//             kd = matrixM.extent(1) - 1 superdiagonals.
// The numeric control discretize-only-once chooses one pass (the elements
// go through the matrix-element list `id`) or two (count, then store).
#pragma once

#include "electronic_structure/setup_kp_hamiltonian/discretize_kp.hpp"
#include "numerical_library/farray.hpp"

#include <array>
#include <complex>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::mod_setup_kp_mat {

struct kp_type_info {
    int N = 0;     // number of bands
    int first = 0; // first band in the 8-band basis
    int last = 0;  // last band
};

// "1x1", "4x4", "6x6" or "8x8"; any other name stops the run.
kp_type_info get_kp_type_info(std::string_view band_kpC);

// Matrix row of band b at point p of a model.
inline int kp_row(const kp_type_info& t, int p, int b) {
    return (p - 1) * t.N + (b - t.first + 1);
}

// Order of the k.p matrix of quantum cluster num_qc: bands of its model times
// its points; with jobC "opt" always 8 bands. A cluster without k.p models
// and any other jobC stop the run.
int get_dim_kp_matrix(int num_qc);
int get_dim_kp_matrix(int num_qc, std::string_view jobC);

// Adds to counter the entries of the block (8x8, the model's band range)
// that would be stored: "diagonal" those above the diagonal of a point's
// own block, "off_diag" all of a coupling block. An entry is present when
// its real or imaginary part is not zero.
void count_matrix(std::int64_t& counter, const mod_discretize_kp::kp_block& block, std::string_view band_kpC,
                  std::string_view modeC);

// What an assembly builds: "ham" the Hamiltonian, or "opt" the derivative
// of the Hamiltonian with respect to k along `direction` (calculation axes;
// box integration only), the optical operator with all 8 bands.
struct kp_job {
    std::string jobC = "ham";
    std::array<double, 3> direction{};
};

// The matrix of cluster num_qc at (kx, ky, kz) (1/Angstrom, calculation
// axes) with the boundary words ("dir", "neu" or "per") of its directions.
// printl enables the progress lines. diagv gets one weight per row; matrixM
// is allocated for the dense forms and released under "iterat".
void setup_kp_matrix(int id, int num_qc, double kx, double ky, double kz,
                     std::span<const std::string> boundary, std::string_view matrix_formC, bool printl,
                     farray<std::complex<double>, 2>& matrixM, std::vector<double>& diagv,
                     const kp_job& job = {});

// The Arnoldi shift that the assembly of an "arpack" solve adds, and where:
// on the diagonal of the bands `on_band` names and, under finite differences
// (all but the 1D scheme), on every coupling of such a band to itself at a
// neighbouring point. The solver's values carry its share; the branch takes
// that off after the solve. Every other solver gets no shift.
struct arnoldi_shift_pattern {
    double shift = 0;       // eV; 0: the assembly adds none
    bool box = false;       // box integration: the bands 6 to 8
    bool couplings = false; // the same-band couplings of neighbouring points carry it too
    int first = 0;          // the model's first band
    bool on_band(int b) const { return box ? b >= 6 : (b == first || (b >= 3 && b <= 5)); }
    // Whether the assembly adds the shift to band b's own entries.
    bool shifts(int b) const { return shift != 0.0 && on_band(b); }
};
// The Arnoldi shift, and where, that the last assembly of sparse matrix `id`
// added: a shift of 0 where it added none (or no assembly made that matrix).
arnoldi_shift_pattern assembled_arnoldi_shift(int id);

// Before a dense k.p matrix of (bands x points)^2 complex values is made
// (`arrays` naming it): when the solve does not fit beside what the run
// holds, the run stops naming the points of quantum cluster num_qc, the
// largest count whose solve fits, and the nodes of the grid that give the
// points. The solve is `solve_copies` matrices of that size (this one and
// those the solve still makes) and, with `solve` given, what the named
// driver allocates beside them for the states it keeps.
struct dense_kp_solve {
    std::string_view solver; // as the input names it: "lapack", "LAPACK-ZHEEVX"
    int states = 0;          // the states of the carrier the solve keeps
    bool narrow = false;     // a one-dimensional cluster without a periodic axis: half band width 2 bands - 1
};
void check_dense_kp_memory(int num_qc, int points, int bands, int solve_copies, std::string_view arrays,
                           const dense_kp_solve* solve = nullptr);
// The states that the solves of cluster num_qc keep: the largest count of
// its carriers' k.p states, 0 where it has none.
int kp_states_of_cluster(int num_qc);
// The dense solve's scaled copy of the Hamiltonian on this thread: its
// storage stays from one solve to the next (allocate refills it in place),
// so the solves of a k grid map no fresh pages, and a copy of the size of
// the next solve is held already.
farray<std::complex<double>, 2>& dense_solve_copy();

// The boundary words of an assembly: "dir" and "neu" pass, "per" passes
// with a warning when warn_periodic, any other word prints the direction
// (after error_label) and stops. After the warning of direction d (from 1),
// `after_warning` (when given) says what the assembly does along it.
void check_boundary_words(std::span<const std::string> boundary, int dim, bool warn_periodic,
                          std::string_view error_label = " Direction #",
                          const std::function<void(int)>& after_warning = {});

// The dump of a dense matrix at high debug levels: stem + "_" + form +
// "_real.mtx" and "_imag.mtx", one line per row of m.
void write_dense_matrix_dump(const std::string& stem, std::string_view form,
                             const farray<std::complex<double>, 2>& m);

} // namespace sq3::mod_setup_kp_mat
