#include "strain/strain_services.hpp"

#include "common/stop.hpp"
#include "output/control_output.hpp"

namespace sq3::strain_services {

void calculate_strain() {
    not_available("calculate_strain");
}

void calculateelasticenergy() {
    if (!control_output::elasticenergydensityout_l) return;
    not_available("calculateelasticenergy");
}

} // namespace sq3::strain_services
