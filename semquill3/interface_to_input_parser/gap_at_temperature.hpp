// The lattice temperature against the band gaps of the device's materials.
// With the Varshni law on, a conduction band falls by alpha T^2 / (T + beta)
// with the temperature, and a temperature high enough puts it below the
// valence band: every result of such a run is meaningless. The gap of a
// material here is its lowest conduction-band energy less its highest
// valence-band energy at its alloy content (eV).
#pragma once

namespace sq3::gap_at_temperature {

// Stops at the line of "lattice-temperature" when, at the temperature of the
// run or at the last one of its temperature sweep, a material of the material
// grid has a gap of 0 or below that is positive at 0 K; the message names the
// material and the temperature below which its gap stays open. Nothing is
// checked without the Varshni law. Needs the material grid.
void check_gaps();

} // namespace sq3::gap_at_temperature
