#include "current_block/setup_current/current_setup2d3d.hpp"

#include "common/stop.hpp"

namespace sq3::current_setup2d3d {

void currentmatrix2d3d(std::string_view) {
    not_available("currentmatrix2d3d");
}

} // namespace sq3::current_setup2d3d
