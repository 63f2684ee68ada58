#include "green/scattering_rate.hpp"

#include "common/stop.hpp"
#include "green/global_variables.hpp"

namespace sq3::subroutines {

void scattering_rate() {
    if (global_variables::ballisticl) return;
    not_available("scattering_rate");
}

} // namespace sq3::subroutines
