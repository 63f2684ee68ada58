#include "MonteCarlo/montecarlo.hpp"

#include "common/stop.hpp"

namespace sq3::mod_montecarlo {

void transportpart(montecarlo_call& /*c*/) {
    not_available("transportpart");
}

} // namespace sq3::mod_montecarlo
