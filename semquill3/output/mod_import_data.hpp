// The run-wide store of the data imported at start-up from column data files
// ("$import-data-on-material-grid"): per quantity a flag, true once it was
// imported, and its array (point, column), both counted from 1. The points
// are those of the quantity's grid: the material grid points for the static
// dielectric constants (3 columns: xx, yy, zz), the strain (6 columns: xx,
// yy, zz, xy, xz, yz) and the generation rate (1 column, in units of the
// density scale per second); the unknowns of the physical grid for the
// electrostatic potential (V) and the quasi-Fermi levels of electrons and
// holes (eV), 1 column each. An array is allocated only while its quantity
// is imported; values are stored as the interpolation gives them.
#pragma once

#include "numerical_library/farray.hpp"

#include <span>
#include <string>
#include <string_view>

namespace sq3::mod_import_data {

// Value of "source-directory": the directory the file names are joined to.
extern std::string source_directoryc;

extern bool import_staticepsilon_datal;
extern bool import_strain_datal;
extern bool import_potential_datal;
extern bool import_fermi_el_datal;
extern bool import_fermi_hl_datal;
extern bool import_generation_datal;

extern array2<double> staticepsilon_datam;
extern array2<double> strain_datam;
extern array2<double> potential_datam;
extern array2<double> fermi_el_datam;
extern array2<double> fermi_hl_datam;
extern array2<double> generation_datam;

// The quasi-Fermi level of carrier "el" or "hl" as the Fermi-level set-up
// takes it: whether it was imported (the flag stays set after the release),
// column 1 of its array, one value in eV per unknown of the physical grid
// (empty once released), and the release of the array. Another carrier stops
// the run.
bool fermi_level_imported(std::string_view chargec);
std::span<const double> imported_fermi_level(std::string_view chargec);
void release_fermi_level(std::string_view chargec);

// Puts every value of the module back to its value at program start.
void reset();

} // namespace sq3::mod_import_data
