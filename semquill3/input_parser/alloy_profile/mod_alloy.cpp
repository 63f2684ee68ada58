/*
 * Returns the one-element list 0.0 when f is 0; any other f ends in not_available.
 */
#include "input_parser/alloy_profile/mod_alloy.hpp"

#include "common/stop.hpp"

namespace sq3::mod_alloy {

std::vector<double> alloy(int f, int, std::span<const double>) {
    if (f == 0) return {0.0};
    not_available("alloy");
}

} // namespace sq3::mod_alloy
