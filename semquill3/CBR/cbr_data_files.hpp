// The prepared CBR state of the main region in a binary file, so that a later
// run with "read-in-CBR-states" restores it instead of computing it: the
// contact maps, the lead masses, mode energies and projections, the equation
// maps, the contact counts and spacings and the closed-device eigenvalues
// (not the eigenvectors, lead modes, lead potentials or chemical potentials).
//
// The file is a sequence of records framed by their lengths (raw_records),
// named cbr_directoryc + "Save_CBR_data" + "1D"/"2D"/"3D" + "_" + the
// three-digit data set (when one is given) + ".raw". It has no header: the
// reader needs the arrays of allocate_cbr of the same input, and a record
// whose length differs from the array it goes into stops the run naming the
// file and the record.
#pragma once

#include <optional>
#include <string>

namespace sq3::calc_cbr_states_mod {

std::string cbr_data_filename(std::optional<int> data_set);
void save_cbr_data(std::optional<int> data_set = std::nullopt);
void read_cbr_data(std::optional<int> data_set = std::nullopt);

} // namespace sq3::calc_cbr_states_mod
