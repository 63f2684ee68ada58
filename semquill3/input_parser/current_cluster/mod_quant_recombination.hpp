// The generation processes between a valence-band and a conduction-band
// quantum state of one quantum region of a 1D device, as
// "$quantumstate-recombination-rates" gives them: one record per rate, read
// once by get_quant_recombination_input and not changed afterwards except
// for the two profiles, which each update of the recombination rates
// refills (get_quantum_rec_states).
//
// Rate r is element r - 1 of quant_rec (read through at1). Window ends in
// nm; a profile is the occupation-weighted probability of the selected
// state on the local points 1 .. N of the quantum region (array1 from 1),
// non-negative and summing to 1, or all zero when no state was selected.
#pragma once

#include "numerical_library/farray.hpp"

#include <vector>

namespace sq3 {

struct quant_rec_type {
    int quantum_region = 0; // quantum region (and cluster) whose states are used
    double x_left = 0.0;    // window, nm
    double x_right = 0.0;
    double threshold_frac = 0;  // part of a state's profile inside the window that makes it localised
    int vb_eigenstate = 0;      // position of the wanted state among the localised hole states
    int cb_eigenstate = 0;      // the same among the localised electron states
    double netto_gen_rate = 0;  // net generation rate, passed on unchanged
    array1<double> profile_elv; // allocated at the first state selection
    array1<double> profile_hlv;
};

} // namespace sq3

namespace sq3::mod_quant_recombination {

// The number of rates; 0 without the block, when quant_rec holds one record of zeros.
extern int number_of_rates;
extern std::vector<quant_rec_type> quant_rec;

void reset();

} // namespace sq3::mod_quant_recombination

namespace sq3::mod_get_quant_recombination {

// Reads "$quantumstate-recombination-rates": the entries that carry
// "rate-number" must number 1, 2, 3 ... in input order and give every other
// specifier; the first violation ends the run with its message.
void get_quant_recombination_input();

} // namespace sq3::mod_get_quant_recombination
