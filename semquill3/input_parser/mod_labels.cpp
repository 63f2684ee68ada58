/*
 * Holds the warning switch and registers the function that restores its default.
 */
#include "input_parser/mod_labels.hpp"

#include "common/run_state.hpp"

namespace sq3::mod_labels {

bool warningflagl = true;

void reset() {
    warningflagl = true;
}

const run_state::registrar registered{reset};

} // namespace sq3::mod_labels
