/*
 * Holds the settings of the strain model and registers reset() with run_state, which puts back the
 * values they start with.
 */
#include "input_parser/strain_and_substrate/strain_minimization_model.hpp"

#include "common/run_state.hpp"

namespace sq3::strain_minimization_model {

int substrate_cluster = 0;
bool defvolumecorl = false;
bool grownonsubstratel = true;
bool inputsubstratestrainl = false;
bool inputsubstratestressl = false;
bool substratestressorstrainl = false;
matrix3 strain_epsilon_substratem{};
matrix3 stress_sigma_substratem{};
std::string boundary_cond_x, boundary_cond_y, boundary_cond_z;

void reset() {
    substrate_cluster = 0;
    defvolumecorl = false;
    // True, unlike the other flags: without input the structure counts as grown on an unstrained
    // substrate.
    grownonsubstratel = true;
    inputsubstratestrainl = inputsubstratestressl = substratestressorstrainl = false;
    strain_epsilon_substratem = {};
    stress_sigma_substratem = {};
    boundary_cond_x.clear();
    boundary_cond_y.clear();
    boundary_cond_z.clear();
}

namespace {
const run_state::registrar registered{reset};
}

} // namespace sq3::strain_minimization_model
