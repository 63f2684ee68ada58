// Resonances (quasi-bound states) of one-dimensional quantum clusters.
//
// calc_resonance_1d resamples the potential energy and mass of a window of
// cluster points onto a uniform grid, closes the three-point single-band
// Hamiltonian with outgoing plane waves on both sides and finds a complex
// zero E = E_r + i E_i of its determinant by Newton steps, starting from a
// real energy. The determinant is carried divided by the energy-independent
// product of diag(k)/2, which keeps it inside the double range for long
// windows and leaves f/f' unchanged. Energies eV, masses m0, the uniform
// step in Angstrom, cluster points counted from 1.
//
// get_resonance_1d turns each variant of a bound-state set into one
// resonance (started at its first bound state) and writes energy, width and
// lifetime hbar/Gamma.
#pragma once

#include <complex>
#include <optional>
#include <string>
#include <string_view>

namespace sq3::calc_res_constants {

// Set by every search before the lead factors and the determinant are used.
extern double x_step_res; // uniform step, Angstrom
extern double scale;      // energy scale, 1
extern int dim;           // points of the uniform grid

void reset();

} // namespace sq3::calc_res_constants

namespace sq3::calc_res_comp_square_root {

// Square root with its argument in [-pi/2, 3pi/2): the cut runs along the
// negative imaginary axis, -4 gives 2i.
std::complex<double> c_root(std::complex<double> z);

} // namespace sq3::calc_res_comp_square_root

namespace sq3::calc_res_bound_funcs {

// Lead factor beta = -exp(i k step) of an outgoing wave in a lead of
// potential energy v and mass m, and its energy derivative.
std::complex<double> get_beta(std::complex<double> e, double v, double m);
std::complex<double> get_dbeta(std::complex<double> e, double v, double m);

} // namespace sq3::calc_res_bound_funcs

namespace sq3::mod_calc_resonance_1d {

// Outcome of one search.
struct resonance_result {
    bool found = false;     // false: no single-band data for the carrier
    bool converged = false; // false: 30 Newton steps without meeting the step test
    std::complex<double> e_res{};
};

// Searches the resonance of equation i_sg, variant i_deg of cluster num_qc
// from e_start over the window i_quant_left .. i_quant_right; delta_e is the
// half-width of the determinant table. Writes check_pot.dat and
// check_mass.dat in the working directory, and the optional wave-function
// and determinant files.
resonance_result calc_resonance_1d(int i_res, int num_qc, int i_sg, int i_deg, std::string_view chargec,
                                   double e_start, double delta_e, int i_quant_left, int i_quant_right,
                                   const std::optional<std::string>& func_file = std::nullopt,
                                   const std::optional<std::string>& det_file = std::nullopt);

// Searches that ended at their step limit in this run.
extern int unconverged_searches;

} // namespace sq3::mod_calc_resonance_1d

namespace sq3::mod_resonance_out_1d {

// One resonance per variant of bound-state set set_number; files below
// directory, the sweep step (if any) in the names and rows.
void get_resonance_1d(double voltage_offset, double lever_arm, int set_number, std::string_view directory,
                      std::optional<int> index = std::nullopt);

} // namespace sq3::mod_resonance_out_1d
