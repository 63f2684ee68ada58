// The strain services of the strain step: the continuum-elasticity solver
// and the elastic energy of the strained structure. The strain writers are
// in profiles (strain_output, displacements); the binary strain files are
// read and written by in_out_unformatted (save_data.hpp).
#pragma once

#include "optics/voigt.hpp"

namespace sq3::strain_services {

// The continuum-elasticity strain solver; this build does not contain it:
// calling it stops the run.
void calculate_strain();

// With the elastic-energy output on ("elastic-energy-density" of
// "$output-strain"): the energy density of every material grid point into
// strain_data::elasticenergydensityv, and the total energy of the structure
// and its average density printed. Under the octant-box solver in 2D and
// 3D the energy is evaluated a second time from the scheme's own strains
// and rotated matrices. Without the output nothing is computed.
void calculateelasticenergy();

// The strain of material point n in the calculation axes of the octant-box
// scheme (Voigt form); under the box-integration scheme it stops.
voigt::voigt_vector getstrainvoigtcalcsystem(int n);

} // namespace sq3::strain_services
