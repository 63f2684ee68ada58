// The lattice temperature against the band gaps of the device's materials.
// With the Varshni law on, a conduction band falls by alpha T^2 / (T + beta)
// with the temperature, and a temperature high enough puts it below the
// valence band: every result of such a run is meaningless. The gap of a
// material here is the one the program computes and prints: its lowest
// conduction-band energy less its valence-band maximum, which lies above the
// valence-band energy (band 1) by Delta_so/3 in a zincblende crystal and by
// the highest edge of the crystal-field and spin-orbit splittings
// Delta_1 .. Delta_3 in a wurtzite one, at its alloy content (eV).
#pragma once

namespace sq3::gap_at_temperature {

// Stops at the line of "lattice-temperature" when, at the temperature of the
// run or at any step of its temperature sweep, a material of the material
// grid has a gap of 0 or below that is positive at 0 K. The message names,
// of all such materials, the one that closes its gap at the lowest
// temperature, and that temperature, stated so that it is itself accepted.
// Nothing is checked without the Varshni law. Needs the material grid.
void check_gaps();

} // namespace sq3::gap_at_temperature
