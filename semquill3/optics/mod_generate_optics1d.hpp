// The optical absorption of one quantum cluster of a one-dimensional device:
// the run-wide values the absorption calculation shares (optics1d), the check
// of the optics input at every device set-up and the reading of the
// specification records of the state files an earlier run wrote.
#pragma once

#include <string>
#include <string_view>

namespace sq3::optics1d {

extern int numberofthreadsforoutput; // number of per-thread spinor files
extern std::string kind_kp_opticsc;  // k.p model size of the cluster: "6x6" or "8x8"
extern int num_k_points1d;           // k-parallel points to calculate
extern double k_max_optics;          // largest k-parallel [1/Angstrom]
extern int max_num_el1d;             // electron eigenvalues kept per k point
extern int max_num_hl1d;             // hole eigenvalues kept per k point

void reset();

} // namespace sq3::optics1d

namespace sq3::mod_generate_optics1d {

// Names of the two specification files in the optics directory.
inline constexpr std::string_view eigenvalues_el_file = "optics_out_eigenvalues_el1D.txt";
inline constexpr std::string_view eigenvalues_hl_file = "optics_out_eigenvalues_hl1D.txt";

// The spinor file of carrier "el" or "hl" written by thread `thread`.
std::string spinor_file_name(std::string_view carrier, int thread);

// With optics switched on: the device must be one-dimensional and the optics
// cluster must use a k.p model the absorption can use; with states read
// back, the specification and spinor files must exist. Every failure stops
// the run after its message lines.
void checkoptics();

// Reads the specification records of both eigenvalue files in `directory`
// into optics1d and control_optics (the hole file's records 1 to 7 remain in
// effect), tells the state store the numbers of eigenvalues, and prints what
// it read. A record that cannot be read stops the run naming file, line and
// value.
void read_specifications1d(std::string_view directory);

} // namespace sq3::mod_generate_optics1d
