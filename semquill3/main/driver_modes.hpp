// The simulation modes with logic of their own: the temperature series,
// the potential plus a homogeneous electric field, the electrolyte sweeps,
// the Fermi-level and external-sweep modes and the material table.
#pragma once

#include <span>

namespace sq3::main_program {

// Flow-scheme 11: sixteen steps of falling temperature, then the run ends.
[[noreturn]] void temperature_series(int& sweep_step);
// Flow-schemes 13, 14, 130, 140: one line of the temperature tables.
void temperature_table_step(int scheme, int& sweep_step, int outer_step);
// Flow-schemes 20 and 21.
void potential_with_field(int scheme, int& sweep_step);
// Releases the field-free potential and band edges of flow-schemes 20 and
// 21 at the end of an outer step, so the next one takes them anew.
void release_field_free_copies();
// Flow-schemes 30, 32, 33; dens_outv is the integrated-density store of
// the outer step.
void electrolyte_mode(int scheme, int& sweep_step, std::span<double> dens_outv);
// The proton concentration of interface state `state` (none when 0) and the
// concentrations of the last four ion species from the pH.
void set_ion_concentrations(int state, double ph);
// Flow-schemes 702, 703, 704.
void fermi_level_mode(int scheme, int& sweep_step);
// Flow-scheme 710.
void external_sweep_cbr(int& sweep_step);
// The present voltage of the first swept contact of voltage sweep 1; the
// run stops with a message naming the scheme when there is none.
double first_swept_voltage(int scheme);
// Flow-scheme 100.
void outputmaterialparameters();

} // namespace sq3::main_program
