#include "densities/auxiliaries/kp_densities.hpp"

#include "common/stop.hpp"

namespace sq3::kp_densities {

kp_density kp_dens(std::string_view, int, int, int, double, std::string_view, int) {
    not_available("kp_dens");
}

} // namespace sq3::kp_densities
