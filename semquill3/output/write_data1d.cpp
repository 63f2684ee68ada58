#include "output/write_data1d.hpp"

#include "common/stop.hpp"

namespace sq3::write_data1d {

void output_lengvec(std::span<const double> /*vectorv*/, std::string_view /*filename*/) {
    not_available("output_lengvec");
}

void write_vectors(std::string_view /*filename*/, matrix_view<const double> /*matrixm*/,
                   std::span<const std::string> /*headercv*/, std::optional<double> /*x_start*/,
                   std::optional<double> /*x_end*/) {
    not_available("write_vectors");
}

} // namespace sq3::write_data1d
