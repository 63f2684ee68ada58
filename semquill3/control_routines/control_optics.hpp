// The optical-absorption settings of a run ("$optical-absorption"): whether
// and how the absorption is calculated (energy windows of states and
// photons, smoothing, light polarization, k-space symmetry, Fermi levels,
// device thickness). The reader also sets the light source and solar-cell
// values of mod_solar. It runs once, as the last reader of the input.
#pragma once

#include <array>
#include <string>

namespace sq3::control_optics {

extern std::string opticsdirectoryc;
extern bool calculateopticsl;
extern std::string kindabsorptionc; // "inter", "in_cb" or "in_vb"
extern bool readindataforopticsl;   // k points are read in
extern int num_quantum_cluster;
extern double e_min_state; // eV
extern double e_max_state;
extern double e_min_photon;
extern double e_max_photon;
extern bool smoothing_of_curvel;
extern double gamma_damping;
extern int num_energy_gridpoints; // number of energy steps plus one
extern std::array<double, 3> pol_vec_1v;
extern std::array<double, 3> pol_vec_2v;
extern double mag_relation;
extern double phase;
extern bool getfermielectronsl;
extern double fermi_in_el; // eV
extern bool getfermiholesl;
extern double fermi_in_hl; // eV
extern bool getdevicethicknessl;
extern double device_thickness_in;
extern std::string kspacesymmetryc; // "default", "none" or "four-fold"

void reset();

} // namespace sq3::control_optics

namespace sq3::get_control_optics {

// Reads "$optical-absorption" into control_optics and mod_solar, creates the
// destination directory and prints what it set; bad input ends the run with
// a located message.
void get_control_optics();

} // namespace sq3::get_control_optics
