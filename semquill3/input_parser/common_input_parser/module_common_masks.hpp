// Which of the x, y and z axes the simulation covers, and the translation
// between the simulated ("domain") axes and x, y, z. Domain axes are the
// simulated axes numbered 1 to domain_dimension in ascending x, y, z order.
// Filled once by get_domain_info; read everywhere afterwards.
#pragma once

#include <vector>

namespace sq3::module_common_masks {

// Number of simulated axes, 1, 2 or 3; 0 until the domain has been read.
extern int domain_dimension;
// Three entries for x, y, z: 1 when the axis is simulated, else 0.
extern std::vector<int> simulation_orientation;
// Element d - 1: the axis (1 = x, 2 = y, 3 = z) that domain axis d lies along.
extern std::vector<int> mask_domain_to_xyz;
// Element a - 1: the domain axis of axis a (1 = x, 2 = y, 3 = z), 0 when a is not simulated.
extern std::vector<int> mask_xyz_to_domain;

// Puts the module back to its start (used between runs in tests).
void reset();

} // namespace sq3::module_common_masks
