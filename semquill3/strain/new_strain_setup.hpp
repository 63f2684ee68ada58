// Set-up steps of the newer strain scheme that a restored strain repeats.
// The strain solver is not part of this build: reaching them stops the run.
#pragma once

namespace sq3::new_strain_setup {

// Recomputes the rotation between crystal and calculation axes.
void init_rotm();
// Finds the air clusters (materials without elastic constants).
void init_air_cluster();
// Sets the lattice-constant arrangement of hexagonal materials.
void make_wz_lat_constants();

} // namespace sq3::new_strain_setup
