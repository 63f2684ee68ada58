/*
 * Defines the shared axis masks and hands run_state a reset that returns them to dimension 0 and
 * empty vectors, their state at program start.
 */
#include "input_parser/common_input_parser/module_common_masks.hpp"

#include "common/run_state.hpp"

namespace sq3::module_common_masks {

int domain_dimension = 0;
std::vector<int> simulation_orientation;
std::vector<int> mask_domain_to_xyz;
std::vector<int> mask_xyz_to_domain;

void reset() {
    domain_dimension = 0;
    simulation_orientation.clear();
    mask_domain_to_xyz.clear();
    mask_xyz_to_domain.clear();
}

const run_state::registrar registered{reset};

} // namespace sq3::module_common_masks
