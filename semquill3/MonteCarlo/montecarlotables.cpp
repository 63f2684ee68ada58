#include "MonteCarlo/montecarlotables.hpp"

#include "common/stop.hpp"

namespace sq3::montecarlotables {

void tables(mod_montecarlo::montecarlo_call& /*c*/) {
    not_available("tables");
}

} // namespace sq3::montecarlotables
