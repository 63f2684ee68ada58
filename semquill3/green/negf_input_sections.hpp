// The sections of the NEGF input, each read by walking its entries (a later
// entry overrides an earlier one). `line` is the input line that the
// reader's hint blocks report; one call of input_start shares it between
// its sections.
#pragma once

namespace sq3::input_driver_mod::sections {

// "$global-parameters-NEGF": grids and numerics, switches, directories (which
// are created), drift and slope at the contacts, checkpoints and threads.
void global_parameters(int& line);
// After the sections of a voltage are read (the scattering switches
// included): the grid counts of "$global-parameters-NEGF" against the
// memory of every array they size; too large, the run stops at their line.
void check_memory();
// The keys of "$global-parameters-NEGF" that the damping re-read takes again.
void global_parameters_again(int& line);
// "$damping-parameters"; the settings read reports the triples and warns.
void damping_parameters(int& line, bool report);
// "$scattering-mechanisms".
void scattering_mechanisms(int& line);
void scattering_mechanisms_again(int& line);
// "$contact-type"; raises numerical_constants::c_nz to cover the averaging ranges.
void contact_type(int& line);
void contact_type_again(int& line);
// The nine device-profile sections into the profiles the NEGF driver has allocated.
void device_profiles(int& line);
// The input line of the "$potential-profile" entry that set the external
// potential at NEGF point `point` in the last profiles read; 0 when none did.
int potential_line(int point);
// Likewise the line of the "$doping-function-NEGF" entry of the doping there.
int doping_line(int point);

} // namespace sq3::input_driver_mod::sections
