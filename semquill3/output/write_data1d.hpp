// Column files of quantities defined on the unknowns of a one-dimensional
// device.
#pragma once

#include <span>
#include <string_view>

namespace sq3::write_data1d {

// Writes one value per address, with the position of the address first.
void output_lengvec(std::span<const double> vectorv, std::string_view filename);

} // namespace sq3::write_data1d
