// The quantum regions of "$quantum-regions": their numbers, priorities and
// shapes, checked against the database's base geometries and the domain.
#pragma once

#include "input_parser/common_input_parser/get_domain_info.hpp"

#include <vector>

namespace sq3::mod_check_quantum_regions {

// Reads and checks every "$quantum-regions" entry and returns the priority
// of every quantum region, element r - 1 for region r (empty without the
// block). The region numbers are exactly 1 to the number of entries; any
// violation ends the run with its message.
void check_quantum_regions(const domain_boundaries_type& domain_borders,
                           std::vector<int>& quantum_region_priorities);

} // namespace sq3::mod_check_quantum_regions
