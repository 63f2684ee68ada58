// The alloy-function input: which profile kind and instance each material
// has, the record arrays of every kind, and the records filled by the
// readers of the kinds.
#pragma once

#include <vector>

namespace sq3::module_read_alloy_info {

// Checks the database's list of kinds ("$known-function-names") against the
// program's, gives every material named in "$alloy-function" its kind and
// instance, checks them against what each material model needs
// ("$default-material-models"), reads the records and sets alloypresentl.
// Runs once, after the materials and before the doping input.
void read_alloy_info();

// Calls the reader of each material's kind, for the materials that need a
// profile (element m - 1 for material m); the others end with no profile.
void read_alloy_data(const std::vector<bool>& needs);

} // namespace sq3::module_read_alloy_info
