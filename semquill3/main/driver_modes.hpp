// The simulation modes with logic of their own: the temperature series,
// the potential plus a homogeneous electric field, the electrolyte sweeps,
// the Fermi-level and external-sweep modes and the material table.
#pragma once

namespace sq3::main_program {

// Flow-scheme 11: sixteen steps of falling temperature, then the run ends.
[[noreturn]] void temperature_series(int& sweep_step);
// Flow-schemes 13, 14, 130, 140: one line of the temperature tables.
void temperature_table_step(int scheme, int& sweep_step, int outer_step);
// Flow-schemes 20 and 21.
void potential_with_field(int scheme, int& sweep_step);
// Flow-schemes 30, 32, 33.
void electrolyte_mode(int scheme, int& sweep_step);
// Flow-schemes 702, 703, 704.
void fermi_level_mode(int scheme, int& sweep_step);
// Flow-scheme 710.
void external_sweep_cbr(int& sweep_step);
// Flow-scheme 100.
void outputmaterialparameters();

} // namespace sq3::main_program
