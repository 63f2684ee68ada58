// Band-edge energies of a material (eV): the band shift, and the conduction-
// and valence-band energies with the band shift included. Conduction bands
// follow the Varshni law at the lattice temperature when the numeric control
// "varshni-parameters-on" is set; valence bands and the band shift do not
// depend on temperature. Ternaries interpolate their end binaries with bowing,
// the Varshni shift applied to each end binary before the interpolation.
#pragma once

#include "input_parser/band_parameters/band_parameters_common.hpp"

namespace sq3 {

double band_shift(int material_number, const band_parameters::alloy_content& alloyc);
double cb_energy(int material_number, int band_number, const band_parameters::alloy_content& alloyc);
double vb_energy(int material_number, int band_number, const band_parameters::alloy_content& alloyc);

} // namespace sq3
