#include "grid_and_geometry/generate_mesh.hpp"

#include "common/stop.hpp"

namespace sq3::generate_mesh_module {

void generate_mesh() {
    not_available("generate_mesh");
}

} // namespace sq3::generate_mesh_module
