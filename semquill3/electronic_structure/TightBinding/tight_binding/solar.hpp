// Planck's black-body spectrum at the lattice temperature, written for
// comparison with an imported solar spectrum: the spectral energy density,
// irradiance and radiance per wavelength (100 nm to 6000 nm, 1475 points)
// and per photon energy, into the optics output directory.
#pragma once

#include "numerical_library/farray.hpp"

#include <string_view>

// The arrays of the black-body spectrum; they exist only while
// calculateblackbodyspectrum runs.
namespace sq3::mod_blackbody {

extern int blackbodygridpoints;
extern array1<double> blackbodywavelengthv;   // m while computed, nm afterwards
extern array1<double> blackbodyenergyv;       // eV, ascending
extern array1<double> blackbodyspectrumv;     // energy density per wavelength
extern array1<double> blackbodyspectrum_ev_v; // energy density per photon energy, J/(m^3 eV)

void reset();

} // namespace sq3::mod_blackbody

namespace sq3::solar {

// Planck's spectral energy density per unit wavelength, 8 pi h c / lambda^5
// / (exp(h c / (lambda k T)) - 1), in J/m^4, of the wavelength lambda (m) at
// the temperature (K). A wavelength that is not positive stops the run.
double blackbodyspectralenergydensity(double lambda, double temperature);

// The irradiance (c u / 4, "irradiance") or the radiance (c u / (4 pi),
// "radiance") of the spectral energy density u, in its spectral unit.
// Another kind stops the run.
double convertspectralenergydensity(std::string_view kindc, double u);

// Computes the spectrum at the lattice temperature, prints the total
// irradiance from both grids and writes the six spectrum files.
void calculateblackbodyspectrum();

} // namespace sq3::solar
