// The simulation dimension as text, and the flow control of a run: the
// simulation mode, the strain model and the restart inputs that read back
// the binary state files of an earlier run.
#pragma once

#include <string>

namespace sq3::dimension {

extern std::string dimensionc; // "1D", "2D" or "3D"

// Puts every value of the module back to its value at program start.
void reset();

} // namespace sq3::dimension

namespace sq3::flow_control {

extern int control_scheme;           // "flow-scheme"
extern int control_scheme_line;      // input line of "flow-scheme"; 0 before it is read
extern std::string raw_directory_in; // where raw files are read back from
extern bool raw_pot_inl;
extern bool raw_fermi_inl;
extern bool raw_kp_eigenstates_inl;
extern int raw_sweep_index; // -1: not given
// The strain model: at most one of these is true.
extern bool no_strain_l;         // "zero-strain-amorphous"
extern bool homogeneous_strain;  // "homogeneous-strain"
extern bool strain_minimization; // "strain-minimization"
extern bool raw_strain_inl;      // "raw-strain-in"
extern bool hydrostatic_strain;  // "hydrostatic-strain"
// The value of "strain-calculation" as given; empty until read.
extern std::string strain_calculation_model;

// Puts every value of the module back to its value at program start.
void reset();

} // namespace sq3::flow_control

namespace sq3::get_flow_control {

// Sets dimension::dimensionc from the domain dimension.
void set_dimension();

// Reads "$simulation-flow-control" into flow_control. Each entry of the
// block is read in turn and overrides the earlier ones.
void get_flow_control_input();

// Returns when the database lists the strain model under
// "$strain-calculation-models"; ends the run otherwise.
void check_strain_calc_models(std::string_view name);

} // namespace sq3::get_flow_control
