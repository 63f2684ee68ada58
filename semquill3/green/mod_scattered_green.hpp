// The driver of the one-dimensional NEGF mode (flow-schemes 40 and 41),
// which the program driver calls after it has solved the main device.
//
// One NEGF run: the set-up reads the NEGF settings, prints the constants
// taken from the main simulation, allocates the run-wide state of
// global_variables, reads the device profiles, replaces those the input
// asks for by the main simulation's, writes them into the structure
// directory, opens the current-voltage file and sets the contacts'
// chemical potentials; then the voltage sweep iterates the Green's
// functions, self-energies and potential at every bias point.
#pragma once

#include "common/result_stream.hpp"
#include <cstdint>
#include <fstream>
#include <string>

namespace sq3::mod_scattered_green {

// `input_filename` and `filename_given` as the main input driver had them;
// they are passed on to every reading of the NEGF input.
void scattered_green(const std::string& input_filename, bool filename_given);

// The set-up before the voltage sweep. Afterwards `voltage` is muv(1) -
// muv(2) (eV), every array of the run is allocated, the Green's functions
// and self-energies are zero and the current-voltage file is open.
void setup(const std::string& input_filename, bool filename_given, double& voltage);
// The voltage sweep with its self-consistency loops and the end of the run.
void negf_voltage_loop(const std::string& input_filename, bool filename_given, double& voltage);

// Steps of the set-up, in the order it calls them.
// kappa, beta and eta of global_variables from the constants and delta.
void scattering_prefactors();
// "zb" when the lattice constants a and c agree within 1e-13 Angstrom, else "wz".
void choose_crystal_type();
// Every array of the run, by the switches of the settings read; a request
// the system refuses stops the run with the message of its group.
void allocate_arrays();
// The profiles the input asks to take from the main simulation.
void take_profiles_from_main();
// The profile files of the structure directory (and the "_old" ones).
void write_profile_files();
// The effective mass must be constant over the two end points of each
// lead and equal in both; otherwise the run stops.
void check_lead_masses();
// Opens the current-voltage file and creates the output files that the
// iteration appends to.
void create_output_files();

// The chemical potentials of contacts i1 and i2 of the main simulation (eV)
// and bias = mu2 - mu1; no contacts give zeros, other than two stop the run.
void determinechempots_and_bias(int i1, int i2, double& mu1, double& mu2, double& bias);
// Planck's constant in eV s.
double getplanckconstant_evs();
// At debug level 2 and above: the diagonals of the lesser and retarded
// Green's functions as fields in the test-debug directory.
void furtheroutput();

// Closes the current-voltage file and releases every array of the run.
void release_run();

// The current-voltage file, open from the set-up to the end of the run.
extern result_stream iv_characteristics;
// The clocks at the start of the present NEGF run (CPU seconds, wall ticks).
extern double start_cpu_seconds;
extern std::int64_t start_wall_ticks;

} // namespace sq3::mod_scattered_green
