#include "output/out_avs.hpp"

#include "common/stop.hpp"

namespace sq3::out_avs {

void write_vector_avs(std::span<const double> /*vecv*/, int /*resolution*/, std::string_view /*labelc*/,
                      std::string_view /*filenamec*/, std::string_view /*directoryc*/) {
    not_available("write_vector_avs");
}

void write1dvector_ijk(std::span<const double> /*x_coordv*/, std::span<const double> /*vectorv*/,
                       std::string_view /*header*/, std::string_view /*filename*/,
                       std::string_view /*directory*/) {
    not_available("write1dvector_ijk");
}

} // namespace sq3::out_avs
