// The simulated axes of the alloy tests, set directly in the run-wide masks.
#pragma once

#include "input_parser/common_input_parser/module_common_masks.hpp"

#include <string>

// Simulates the axes named, e.g. "x", "xz", "xyz", in that order.
inline void simulate(const std::string& axes) {
    namespace masks = sq3::module_common_masks;
    masks::simulation_orientation = {0, 0, 0};
    masks::mask_xyz_to_domain = {0, 0, 0};
    masks::mask_domain_to_xyz.clear();
    int d = 0;
    for (const char a : axes) {
        const int i = a - 'x';
        masks::simulation_orientation[i] = 1;
        masks::mask_xyz_to_domain[i] = ++d;
        masks::mask_domain_to_xyz.push_back(i + 1);
    }
    masks::domain_dimension = d;
}
