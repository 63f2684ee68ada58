// Field files over the unknowns and tables over coordinate vectors.
#pragma once

#include <span>
#include <string_view>

namespace sq3::out_avs {

// Writes one value per address as a field file in the directory.
void write_vector_avs(std::span<const double> vecv, int resolution, std::string_view labelc,
                      std::string_view filenamec, std::string_view directoryc);

// Writes one column file: the header line, then the abscissa and the value per line.
void write1dvector_ijk(std::span<const double> x_coordv, std::span<const double> vectorv,
                       std::string_view header, std::string_view filename, std::string_view directory);

} // namespace sq3::out_avs
