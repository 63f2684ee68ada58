// Import of a column data file onto the material grid: one coordinate column
// per domain direction, then the value columns, interpolated onto the
// material grid points.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sq3::import_column_data {

// Fills `datam` with one row of `columns` values per material grid point
// (`points` rows) from the file named `filename`, opened as given.
void readindatafromfile(std::optional<std::vector<std::vector<double>>>& datam, int dimension, int columns,
                        int points, const std::string& filename);

} // namespace sq3::import_column_data
