// The start-up import of data from column data files: the quantities of
// "$import-data-on-material-grid" onto their grids (into mod_import_data),
// the solar spectrum and the absorption, reflectivity and transmission
// spectra asked for by "$optical-absorption" (into mod_solar), and the
// black-body spectrum.
#pragma once

#include "numerical_library/farray.hpp"
#include "numerical_library/integration/datamap.hpp"

#include <span>
#include <string>
#include <string_view>

namespace sq3::read_import_data {

// Runs once, after the mesh is generated and before the outer sweep.
void import_data();

// Reads the spectrum of kind "absorption" (1/cm in the file, 1/m in the
// result), "reflection" or "transmission" (fractions) from the two-column
// file (wavelength in nm, value), writes it per wavelength and per photon
// energy into the directory, interpolates it onto the n_target target
// wavelengths (nm; the same as the x of data_xyz_gridv) into result
// (n_target, 1) and writes the interpolated spectrum the same way.
void readinspectrum(std::string_view kindc, std::string_view filename, std::string_view directory,
                    int n_target, std::span<const double> wavelengths,
                    std::span<const datamap::datagrid> data_xyz_gridv, array2<double>& result);

// The file-name suffix of the solar-spectrum files: "_sun" and the integer
// part of the number of suns in four digits.
std::string sun_suffix();

} // namespace sq3::read_import_data
