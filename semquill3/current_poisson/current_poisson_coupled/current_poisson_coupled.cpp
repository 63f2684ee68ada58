#include "current_poisson/current_poisson_coupled/current_poisson_coupled.hpp"

#include "common/stop.hpp"

namespace sq3::mod_current_poisson_coupled {

void current_poisson_coupled(bool, bool, bool) {
    not_available("current_poisson_coupled");
}

} // namespace sq3::mod_current_poisson_coupled
