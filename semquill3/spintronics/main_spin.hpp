// The driver of the two-dimensional spin NEGF mode: one call per sweep step
// of the main simulation, on the device the main simulation has set up.
#pragma once

namespace sq3::green_2d {

// Takes the first two axes of the main grid, the material at grid point 1,
// the conduction-band profile, the temperature and the magnetic field as the
// nx x ny device with its four leads; writes the occupation files and the
// potential; then sweeps the energy grid (repeatedly, with phonon
// scattering, until the density has converged): per energy the lead
// self-energies, the retarded Green's function and its output, the lesser
// integration and the transmissions. Every work array is released at the
// end, so the next call starts afresh.
void green_2d_spin();

} // namespace sq3::green_2d
