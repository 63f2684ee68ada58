// What the superlattice driver carries from its set-up through the k loop
// to its outputs: the model, the Hamiltonian and its arrays (sized from the
// model), the band window, the reference energy and the open files. Bands
// count from 1; band `nfermi` (the valence-band top) carries the label 0.
#pragma once

#include "common/result_stream.hpp"
#include "electronic_structure/TightBinding/Cinchel/hamilton.hpp"
#include "electronic_structure/TightBinding/Cinchel/main_cinchel.hpp"

#include <array>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace sq3::cinchel {

// ZHEEV (all bands) or ZHEEVX (bands lower..upper) on the lower triangle
// of an n x n H, eigenvectors with jobz 'V'. The work arrays are sized from
// n once and kept. A LAPACK failure (INFO /= 0) prints its warning and
// stops the run; ZHEEVX eigenvectors that did not converge are listed and
// counted.
class eigen_solver {
  public:
    explicit eigen_solver(int n);
    // All n eigenvalues into e(1..n), ascending.
    // A failure prints `failure` and INFO and stops the run.
    void zheev(char jobz, farray<complex, 2>& h, std::vector<double>& e,
               const char* failure = "WARNING, lapack failed with ...");
    // Eigenvalues and vectors of bands lower..upper into their own
    // positions of e and h; returns the number of unconverged vectors.
    int zheevx(char jobz, int lower, int upper, farray<complex, 2>& h, std::vector<double>& e);

  private:
    int n_;
    std::vector<double> rwork_;
    std::vector<complex> work_;
};

struct superlattice_run {
    cinchel_arguments args;
    std::string ham_mode; // first 6 characters of the Hamiltonian mode, trimmed
    cinchel_model m;
    search_range range;
    std::vector<pair_stars> stars;
    std::unique_ptr<tb_hamiltonian> ham;
    int n = 0;   // dimension of H
    int nsu = 0; // spin-free dimension, nbasis nstates
    int nfermi = 0;
    int lower = 1, upper = 1; // band window
    bool zheevx = false;      // the solver computes the window only
    std::string solver;

    farray<complex, 2> zham; // H(k), then the eigenvectors
    farray<complex, 3> zderiv1, zderiv2, zmomentum_matrix;
    std::vector<double> e;              // eigenvalues, 1..n
    std::vector<double> e_window_shift; // E(b) - E_ref, b = lower..upper
    double eref = 0.0;
    double kabs = 0.0;                          // |kc| of the present k point
    std::vector<double> spectrum_a, spectrum_b; // k points 2 and 3 of a three-vector run
    bool signed_length = false;                 // path value of the band files: signed |kc|, else the k index

    result_stream u12, u14, u16, u21, u22, u23;
    result_stream u24, u25, u26;          // layer densities
    std::vector<result_stream> psi_files; // coefficients of bands 1..2N

    int label(int b) const { return b - nfermi; }
};

// The first 6 characters of a mode text, trimmed.
std::string first6(const std::string& s);

// The set-up steps both drivers share: the echo of the settings (debug level
// above 1; `files` the state, input and k-vector files and the three matrix
// files; the last line of the echo is the driver's own), and the input, the
// lattice and the stars read and built into r.m, r.range and r.stars.
void echo_settings(const superlattice_run& r, const std::string files[6], const std::string& other_label,
                   int other_value);
void read_input(superlattice_run& r);
// The three lines naming the Hamiltonian and derivative files (files 4 to 6).
void print_matrix_file_names(const std::string files[6]);

// The header format of the Hamiltonian file: the "full" form or the lower
// triangle form.
const char* hamiltonian_file_header(bool full);

// Band-structure records, the k-point summary and the spin splittings of
// k point m > 0.
void band_outputs(superlattice_run& r, int mk, const vec3& k, const vec3& kc);

// Option 2: the files and headings of the layer densities, and the analysis
// at a Gamma point.
void open_wave_function_files(superlattice_run& r);
void wave_functions_at_gamma(superlattice_run& r);

// Option 3: the momentum matrix and the g-tensor at a Gamma point.
void g_tensor_at_gamma(superlattice_run& r);

// The g-tensor of the Kramers doublet b0, b0 + 1 of a spin-resolved H of
// dimension n (eigenvectors Z, eigenvalues E in eV, momentum matrix P in
// eV Angstrom over all n bands): the Zeeman matrices, the free and total
// tensors and the eigenvalues of the total one are printed and returned.
// Row i of a tensor is the field direction, column the Pauli component,
// in the pseudo-spin basis of the doublet that makes the total tensor
// symmetric (whatever basis of the doublet the solver returned; the
// eigenvalues are the signed principal values).
// `psi_label` is the doublet's label in the heading. A band degenerate
// with the doublet, or a total tensor without the doublet's symmetry,
// stops the run.
using real33 = std::array<std::array<double, 3>, 3>;
struct g_tensors {
    real33 free{}, total{};
    std::array<double, 3> eigenvalues{};
};
g_tensors g_tensor(int n, int b0, int psi_label, const farray<complex, 2>& Z, const std::vector<double>& E,
                   const farray<complex, 3>& P, double eps);

} // namespace sq3::cinchel
