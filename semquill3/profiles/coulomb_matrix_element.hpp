// Excitons and biexcitons of a quantum dot (quantum cluster 1 of a 3D
// device) at an output step: the Hartree iteration of one electron and one
// hole (or two of each) in the potentials of their partners, from linear
// Poisson solves of the carriers' charges, with the Coulomb matrix elements,
// the exciton energy, the interband elements of the pair and the spinor
// composition of k.p states; or, instead, the states of one carrier in the
// potential of the ionised dopants, or the damped electron-hole screening
// iteration. Also the six-valley transformation of valley amplitudes.
//
// Energies in eV (meV in the correction lines), potentials in V, the
// electric field labelled V/m. Result files go to the given directory; the
// potential fields to the band-structure directory.
#pragma once

#include "numerical_library/farray.hpp"

#include <array>
#include <complex>
#include <optional>
#include <ostream>
#include <string_view>

namespace sq3::out_routines3d {

// One call per output step and hole equation j (the position of the valence
// band in the output list). step: the sweep index, or -1 / absent without
// one (the result files are then rewritten, else appended to).
void coulomb_matrix_element(std::string_view directory, std::optional<int> step, double lever_arm,
                            double voltage_offset, int j, bool calc_excitonL);

// The values one report of the Hartree iteration prints and records.
struct exciton_report_values {
    int k = 1; // iteration
    bool biexciton = false;
    bool single_band = true; // modeC "sg_1b"; false for the two k.p modes
    double delta_el = 0, delta_hl = 0, delta_el_pot = 0, delta_hl_pot = 0;
    double e_el = 0, e_hl = 0, e_el0 = 0, e_hl0 = 0;
    double mat_el = 0, mat_hl = 0, mat_elel = 0, mat_hlhl = 0;
    double field = 0;              // V/m
    std::array<double, 4> inter{}; // real parts of the interband elements
};
struct exciton_report_result {
    double energy = 0;   // E_ex or E_biex
    double delta_ex = 0; // additional binding energy, eV
};
// Prints the report lines and writes the record (after the title in
// iteration 1) to the result file.
exciton_report_result exciton_report(const exciton_report_values& v, std::ostream& file);

// The states of one carrier in the potential of the ionised dopants, added
// to phiv ("donor": electrons, "acceptor": holes).
void impurityscreening();

// The damped iteration of an uncharged pair in its own potential.
void el_hl_screening(std::string_view directory, std::optional<int> step, int j, bool calc_excitonL);

// b(1:6, i) = T a(1:6, i) for i = 1 .. b.extent(2), T the orthogonal table of
// the symmetric and odd combinations of three pairs of opposite valleys
// (1, 2), (3, 4), (5, 6); rows of b past 6 are zero.
void valleyorbitinteraction(const array2<std::complex<double>>& a, array2<std::complex<double>>& b);

} // namespace sq3::out_routines3d
