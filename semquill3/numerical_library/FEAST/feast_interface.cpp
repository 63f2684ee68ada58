#include "numerical_library/FEAST/feast_interface.hpp"

#include "common/stop.hpp"

namespace sq3::feast {

void feastinit(fpm_array&) {
    not_available("feastinit");
}

} // namespace sq3::feast
