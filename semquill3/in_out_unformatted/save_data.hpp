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

} // namespace sq3::save_data_unformatted

namespace sq3::read_in_unformatted {

// Reads the potentials file when potl (restoring the stored contact
// voltages), then the Fermi-level file when fermil. Every record is checked
// against the layout and every stored count against the current array.
void read_potentials(std::string_view directory, bool potl, bool fermil, std::optional<int> index = {});

} // namespace sq3::read_in_unformatted

namespace sq3::set_poisson_cluster_voltage {

// Store value into the n-th contact of the kind (ohmic and Schottky counted
// among the voltage-controlled ones).
void set_voltage_for_dirichlet(int n, double value);
void set_voltage_for_mixed(int n, double value);
void set_voltage_for_ohmic(int n, double value);
void set_voltage_for_schottky(int n, double value);

} // namespace sq3::set_poisson_cluster_voltage
