/*
 * Stops the run as not available whenever the material grid is requested.
 */
#include "output/profile_output.hpp"

#include "common/stop.hpp"

namespace sq3::profile_output {

void material_grid_out(std::string_view /*directory*/) {
    not_available("material_grid_out");
}

} // namespace sq3::profile_output
