// The reader of the simulation domain: dimension, orientation of the
// simulated axes inside x, y, z, and the borders of the domain.
#pragma once

#include <array>
#include <vector>

namespace sq3 {

// Element d - 1: the lower (index 0) and upper (index 1) border of the domain
// along domain axis d, lower strictly below upper. Owned by the input driver,
// which hands it to the region and grid readers.
using domain_boundaries_type = std::vector<std::array<double, 2>>;

// Reads "$simulation-dimension" and "$domain-coordinates" with the limits of
// "$program_restrictions" from the database, fills module_common_masks and
// the borders, and prints the start-up line of the simulation.
void get_domain_info(domain_boundaries_type& domain_boundaries);

} // namespace sq3
