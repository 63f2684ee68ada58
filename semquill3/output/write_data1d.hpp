// Column files of quantities defined on the unknowns of a one-dimensional
// device.
#pragma once

#include "numerical_library/matrix_view.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sq3::write_data1d {

// Writes one value per address, with the position of the address first.
void output_lengvec(std::span<const double> vectorv, std::string_view filename);

// Writes one column file over the unknowns: matrixm(column, unknown), an
// optional header item per column (position column first) and an optional
// x range in internal length units.
void write_vectors(std::string_view filename, matrix_view<const double> matrixm,
                   std::span<const std::string> headercv = {}, std::optional<double> x_start = {},
                   std::optional<double> x_end = {});

} // namespace sq3::write_data1d
