// Unit labels for column headers and screen prints, and conversions of
// temperature and of photon energy and wavelength. The photon conversions use
// the Planck constant, the speed of light and the electron charge read from
// the database, so they serve only after the constants have been read.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sq3 {

// The label of a current for the simulation dimension (1, 2 or 3) and the
// length unit "cm" or "m": "[A/cm^2]", "[A/m]", "[A]", ... (the length unit
// is not examined in 3D). Anything else ends the run.
std::string unitcurrent(int dim, std::string_view lengthc);

// The unit of a material parameter of the database ("eV", "m0", "GPa", ...;
// blank for dimensionless ones). With brackets "()" or "[]" the unit is put
// between them, so a dimensionless parameter gives "()" or "[]". An unknown
// name (compared case-sensitively) or other brackets end the run.
std::string unit(std::string_view material_parameterc,
                 std::optional<std::string_view> bracketsc = std::nullopt);

double kelvin2celsius(double t);
double celsius2fahrenheit(double t);

// Photon energy (eV) to wavelength (micrometres) and back; 0 gives 0.
double photonenergy2wavelength(double x);
double photonwavelength2energy(double x);

// The first n wavelengths (nm) with their values become photon energies
// with the same values, in reversed order, so that an increasing wavelength
// grid gives an increasing energy grid. n <= 0 does nothing; the four
// arrays hold at least n elements.
void convertwavelength_to_energygrid(int n, std::span<const double> wavelengths,
                                     std::span<const double> values, std::span<double> energies,
                                     std::span<double> energy_values);

} // namespace sq3
