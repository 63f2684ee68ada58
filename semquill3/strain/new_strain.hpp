// The newer strain scheme: the results of its box-integration solve that a
// raw strain file keeps, and the set-up steps that a restored strain
// repeats so that strain can be extracted without a calculation. The strain
// solver is not part of this build: reaching the set-up steps stops the run.
#pragma once

#include <array>

namespace sq3::new_strain {

// Reference lattice constants of the solution, Angstrom.
extern std::array<double, 3> latticeconstantsresultv;
// Reference shear strains; eps_off_diag_resm[i][j] is element (i + 1, j + 1).
extern std::array<std::array<double, 3>, 3> eps_off_diag_resm;

// Recomputes the rotation between crystal and calculation axes.
void init_rotm();
// Finds the air clusters (materials without elastic constants).
void init_air_cluster();
// Sets the lattice-constant arrangement of hexagonal materials.
void make_wz_lat_constants();

void reset();

} // namespace sq3::new_strain
