#include "grid_and_geometry/gitter.hpp"

#include "common/stop.hpp"

namespace sq3::gitter {

void deallocategrid() {
    not_available("deallocategrid");
}

} // namespace sq3::gitter
