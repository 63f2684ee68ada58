// The light generation of a solar cell at start-up: light enters at the first
// node of one axis; for every material point along that axis and every solar
// wavelength the absorbed photon flux gives a generation rate, which,
// integrated over the spectrum, becomes the light generation at every
// material grid point (mod_solar::generationratelightmatgridv). The step also
// integrates the generation over the depth and writes the quantum
// efficiencies, spectral responses, photon fluxes and generation profiles
// into the optics directory.
#pragma once

namespace sq3::light_generation {

// Needs the solar spectrum and the absorption spectrum on its wavelengths.
void calculate_light_generation();

} // namespace sq3::light_generation
