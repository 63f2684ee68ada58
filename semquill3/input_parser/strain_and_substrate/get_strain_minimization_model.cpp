#include "input_parser/strain_and_substrate/get_strain_minimization_model.hpp"

#include "common/stop.hpp"

namespace sq3::get_strain_minimization_model {

void getstrainminimizationmodelinput() {
    // The crystal-orientation input is not part of this build yet.
    not_available("getstrainminimizationmodelinput");
}

} // namespace sq3::get_strain_minimization_model
