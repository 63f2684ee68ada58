// Import of data onto the material grid ("$import-data-on-material-grid")
// and the run-wide store of the imported data.
#pragma once

#include "numerical_library/farray.hpp"

#include <vector>

namespace sq3::mod_import_data {

// Static dielectric constants per material grid point (3 columns), row-major.
extern bool import_staticepsilon_datal;
extern std::vector<double> staticepsilon_datam;
// Strain per material grid point (6 columns), row-major.
extern bool import_strain_datal;
extern std::vector<double> strain_datam;
// Electrostatic potential per unknown (1 column).
extern bool import_potential_datal;
extern std::vector<double> potential_datam;
// Generation rates per material grid point (column 1 the rate, in units of
// the density scale per second), (material grid point, column).
extern bool import_generation_datal;
extern array2<double> generation_datam;
// Quasi-Fermi levels of electrons and holes per address (column 1 the level
// in eV); the Fermi-level setters release each after use.
extern bool import_fermi_el_datal, import_fermi_hl_datal;
extern array2<double> fermi_el_datam, fermi_hl_datam;

// Puts every value of the module back to its value at program start.
void reset();

} // namespace sq3::mod_import_data

namespace sq3::read_import_data {

// Clears the import flags. The section "$import-data-on-material-grid" has
// no reader in this build, so it cannot be given; a solar or black-body
// spectrum requested by the optics settings stops the run as not available.
void import_data();

} // namespace sq3::read_import_data
