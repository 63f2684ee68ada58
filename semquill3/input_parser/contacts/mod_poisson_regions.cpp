/*
 * Holds the table of contacts and its read flag, and registers the reset that returns both to
 * their start.
 */
#include "input_parser/contacts/mod_poisson_regions.hpp"

#include "common/run_state.hpp"

namespace sq3::mod_poisson_regions {

std::vector<pois_info> poisson_regions;
bool poisson_regions_allocated = false;

void reset() {
    poisson_regions.clear();
    poisson_regions_allocated = false;
}

namespace {
const run_state::registrar registered{reset};
}

} // namespace sq3::mod_poisson_regions
