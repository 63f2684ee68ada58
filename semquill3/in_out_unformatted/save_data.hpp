// Raw state files: binary record files (see raw_records.hpp) from which a
// later run restores potentials, quasi-Fermi levels, quantum states and
// strain. A file name is the directory (joined with a separator when it
// has none), the stem, the dimension tag "1D", "2D" or "3D", with a sweep
// index "_ind" and three digits, and ".raw".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sq3::save_data {

// Stems of the raw state files, blank-padded to their widths.
extern std::string potential_filec;  // 22 characters
extern std::string fermi_filec;      // 21
extern std::string kp_states_filec;  // 14
extern std::string sg_filec;         // 24
extern std::string strain_filec;     // 18
extern std::string strain_file_epsc; // 22
// Which potential arrays belong to the stored state; set from the file a
// run restores.
extern bool builtinpotential_cll;
extern bool builtinpotentiall;
extern bool phivl;

void reset();

// directory + stem + dimension tag [+ "_ind" + three digits] + ".raw"; an
// index outside 0 .. 999 stops the run.
std::string raw_filename(std::string_view directory, std::string_view stem, std::optional<int> index = {});

} // namespace sq3::save_data

namespace sq3::save_data_unformatted {

// Writes the potentials file when potl, then the Fermi-level file when fermil.
void save_potentials(std::string_view directory, bool potl, bool fermil, std::optional<int> index = {});
// Writes the strain of the run: per material point the strain tensor in
// Voigt form (1D, older scheme), or the displacements and results of the
// newer scheme, or the strain entries (older scheme, 2D and 3D).
void save_strain(std::string_view directory, std::optional<int> index = {});
// The k.p states of the clusters that use k.p (nothing without such a cluster).
void save_kp(std::string_view directory, std::optional<int> index = {});
// The spinors of three-dimensional k.p states: the file directory +
// "raw_kp_spinor" [+ "_ind" + three digits] + ".raw", written by raw_kp_out3d.
void save_raw_kp_states(std::string_view directory, std::optional<int> index = {});
void raw_kp_out3d(std::string_view filename);
// The single-band states, in the working directory.
void save_schroedinger();

} // namespace sq3::save_data_unformatted

namespace sq3::read_in_unformatted {

// Reads the potentials file when potl (restoring the stored contact
// voltages), then the Fermi-level file when fermil. Every record is checked
// against the layout and every stored count against the current array.
void read_potentials(std::string_view directory, bool potl, bool fermil, std::optional<int> index = {});
// Reads the strain file of the current scheme when readl; the arrays it
// fills must not exist yet.
void read_strain(std::string_view directory, bool readl, std::optional<int> index = {});
// Reads the k.p states into the current store. The stored presence of every
// list and table, the numbers of eigenvalues, boundary variants and
// k-parallel points and every table size must agree with the current run;
// the k-point map of a quantum well takes the shape of the stored
// half-widths, and the optics' tables of a run whose optics solve the
// states again take the stored number of eigenvalues. The spacing of the
// k-parallel sampling, which the file does not hold, is taken from the
// stored points.
void read_kp(std::string_view directory, std::optional<int> index = {});
// Reads the single-band states into the current store; the complex flag,
// the numbers of equations, the table extents and the grid points of every
// cluster must agree with the current run.
void read_schroedinger();

} // namespace sq3::read_in_unformatted

namespace sq3::set_poisson_cluster_voltage {

// Store value into the n-th contact of the kind (ohmic and Schottky counted
// among the voltage-controlled ones).
void set_voltage_for_dirichlet(int n, double value);
void set_voltage_for_mixed(int n, double value);
void set_voltage_for_ohmic(int n, double value);
void set_voltage_for_schottky(int n, double value);

} // namespace sq3::set_poisson_cluster_voltage
