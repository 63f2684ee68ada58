/*
 * Holds the run's quantum-model list and registers the reset that empties it with run_state.
 */
#include "input_parser/quantum_cluster/mod_qm_models.hpp"

#include "common/run_state.hpp"

namespace sq3::mod_qm_models {

std::vector<type_qm_model> qm_models;

void reset() {
    qm_models.clear();
}

const run_state::registrar registered{reset};

} // namespace sq3::mod_qm_models
