// The band gaps of the device's materials at the temperatures of the run.
// The gap of a material here is its lowest conduction-band energy (with the
// Varshni shift alpha T^2 / (T + beta) where the law is on) less its
// valence-band maximum, at its alloy content (eV): the heavy and light holes,
// Delta_so/3 above the valence-band energy (band 1), in a zincblende crystal
// with a spin-orbit splitting of 0 or more, the split-off band, -2 Delta_so/3
// above it, with a negative one, and the highest edge of the crystal-field
// and spin-orbit splittings Delta_1 .. Delta_3 in a wurtzite one. A gap of 0
// or below leaves the run no band gap: every result of it is meaningless.
#pragma once

namespace sq3::gap_at_temperature {

// Stops when, at the temperature of the run or at the end of its
// temperature sweep, a material of the material grid has a gap of 0 or
// below. Of all such materials it names the one that closes its gap at the
// lowest temperature: a gap that is closed at 0 K as well first, stopping on
// its values (the lines of the input or the database that give them);
// otherwise at the line of "lattice-temperature", with the temperature
// below which the gaps are open, stated so that it is itself accepted, and
// the values. Needs the material grid. With "broken-gap" set the input
// allows a conduction band below the valence band, so nothing is checked:
// the k.p set-up takes such a gap with its warning. Nor is anything checked
// where the run's k.p models are hole models of 4 or 6 bands only: their
// set-up takes a closed gap with its own warning and goes on.
void check_gaps();

} // namespace sq3::gap_at_temperature
