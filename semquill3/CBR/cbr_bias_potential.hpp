// Analytic bias potentials of the CBR voltage sweep on the whole grid (one
// value per unknown; every unknown of an interface multiple point gets its
// node's value). Node positions are measured from the first node of each
// axis, in nm.
#pragma once

#include <span>

namespace sq3::calc_cbr_states_mod {

// 0 before the plane z = zi, a linear drop to v (V) between zi and
// zf = (device length along z) - z_off (nm), v behind it; inside the drop a
// lateral term f (kV/cm) along the direction at angle alpha (rad, from x) in
// the x-y plane, centred on the device. zi >= zf (no drop region) stops.
void calc_cbr_phi_bias(std::span<double> phi, double zi, double z_off, double f, double v, double alpha);

// In the planes i1 .. i2 along z: f (kV/cm) times the distance to plane
// i2 + 1 (V); other planes keep their values. Needs 1 <= i1 <= i2 < n_3.
void calc_cbr_pot(std::span<double> phi, int i1, int i2, double f);

} // namespace sq3::calc_cbr_states_mod
