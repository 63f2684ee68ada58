// The state selection of the quantum-state recombination rates: at every
// update of the recombination rates, for rate r, the conduction-band and
// the valence-band state of its quantum region whose positions among the
// states localised in the rate's window are the wanted ones, and their
// occupation-weighted probability profiles on the region's local points
// (mod_quant_recombination::quant_rec). One-dimensional runs only.
#pragma once

namespace sq3::mod_calc_quant_recombination {

// Refills both profiles of rate `rate` (1 .. number_of_rates) from the
// first single-band equation of each carrier of the rate's quantum region;
// writes a line per localised state and the norm of the last state looked
// at. Nothing happens during the classical phase or outside one dimension.
// A quantum region that is no quantum cluster of the device, or a window
// end whose nearest material grid point lies outside the region, ends the
// run naming the rate.
void get_quantum_rec_states(int rate);

} // namespace sq3::mod_calc_quant_recombination
