// Two complete calculations of a three-dimensional quantum dot, entry
// points for a driver: the Kohn-Sham local-spin-density ground state of a
// few electrons and holes (spin up and spin down each), self-consistent or
// to first order in the interaction, and the exciton of one electron-hole
// pair, directly or self-consistently.
//
// Both replace the run-wide potential potentials::phiv by their external
// potential (background charges and the applied field, V/m) and append one
// line per calculation to the results file of the many-body dot,
// "many_body_dot_results.dat" in the output directory (the first line of a
// run creates it anew). Every Kohn-Sham total energy of the self-consistent
// mode also goes as one line to "many_body_dot_energy_log.dat". Energies in
// eV. The caller prepares the grid, the quantum clusters and their models,
// and no Poisson problem may be in use.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace sq3::mod_many_body_quantum_dot3d {

using field_vector = std::array<double, 3>;

// The file names, relative to the output directory.
inline constexpr const char* results_file_name = "many_body_dot_results.dat";
inline constexpr const char* energy_log_name = "many_body_dot_energy_log.dat";

// What a calculation ends with: its energies and whether every solve and
// the self-consistent loop converged.
struct many_body_result {
    double e_total = 0.0;
    double e_single_particle = 0.0;
    double e_binding = 0.0;
    double e_h = 0.0, e_x = 0.0, e_c = 0.0; // perturbative mode only
    double overlap_squared = 0.0;           // self-consistent exciton only
    int passes = 0;                         // passes of the self-consistent loop
    bool converged = true;                  // the loop met "exciton-residual"
    int unconverged_poisson_solves = 0;
};

// num_qc: the quantum cluster of the dot; the four counts of occupied
// states (below 1: none); damping in [0, 1].
many_body_result calc_many_body_state_lsd(int num_qc, int num_el_up, int num_el_down, int num_hl_up,
                                          int num_hl_down, const field_vector& e_fieldv,
                                          bool self_consistentl, double damping);

// num_el, num_hl: states computed per solve; el_wellc, hl_wellc: "up" for
// the upper half of the dot along z, any other text the lower half.
many_body_result calc_exciton(int num_qc, int num_el, int num_hl, const field_vector& e_fieldv,
                              bool self_consistentl, std::string_view el_wellc, std::string_view hl_wellc,
                              double damping, int file_index);

} // namespace sq3::mod_many_body_quantum_dot3d
