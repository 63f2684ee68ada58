#include "grid_and_geometry/gitter.hpp"

#include "common/stop.hpp"

namespace sq3::gitter {

int num_region_clusters = 0;
int num_materials = 0;

void deallocategrid() {
    not_available("deallocategrid");
}

} // namespace sq3::gitter
