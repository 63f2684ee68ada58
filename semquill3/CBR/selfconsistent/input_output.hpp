// The files of the self-consistent double-gate device. Column files of one
// step NN (two digits) in the CBR output directory: densities, potentials,
// bound states, and per valley the transmissions and lead DOS; the current
// line of the lead chemical potentials and pairwise currents; and the state
// file "save_data_ind" NN ".raw" of the lead LDOS, chemical potentials,
// energy grid and bound states, written and read back in one record order.
#pragma once

#include "numerical_library/farray.hpp"

#include <span>

namespace sq3::field_text {
class text_file;
}

namespace sq3::mod_input_output {

void plot_data(int step);
// Ballistic current per width (A/cm) between chemical potentials mu_a and
// mu_b (eV) of the transmission (valley, energy point); positive when mu_a
// lies above mu_b.
void get_current(double mu_a, double mu_b, std::span<const double> energies,
                 const array2<double>& transmission, double& current);
void write_data_unformatted(int step);
void read_data_unformatted(int step);
// Reads the potential files of the step (and the exchange-correlation ones
// that are switched on) and rebuilds pot_xy.
void read_in_pot(int step);

} // namespace sq3::mod_input_output

namespace sq3::mod_selfconsistent_solution {

// One line: the chemical potentials of the leads, then the currents of the
// pairs (1,2), (1,3), (1,4), (2,3), (2,4), (3,4) as far as the leads exist.
void writecurrent(field_text::text_file& file);

} // namespace sq3::mod_selfconsistent_solution
