/*
 * Holds the ion table and its presence flag, and hands run_state the function that clears both
 * together.
 */
#include "bio/mod_ion_content.hpp"

#include "common/run_state.hpp"

namespace sq3::mod_ion_content {

bool ion_presentl = false;

void reset() {
    ion_presentl = false;
    mod_params_ion::params_ion.clear();
}

namespace {
const run_state::registrar registered{reset};
}

} // namespace sq3::mod_ion_content

namespace sq3::mod_params_ion {
std::vector<mod_ion_content::type_of_ion> params_ion;
}
