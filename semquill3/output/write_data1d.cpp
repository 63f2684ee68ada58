#include "output/write_data1d.hpp"

#include "common/stop.hpp"

namespace sq3::write_data1d {

void output_lengvec(std::span<const double> /*vectorv*/, std::string_view /*filename*/) {
    not_available("output_lengvec");
}

} // namespace sq3::write_data1d
