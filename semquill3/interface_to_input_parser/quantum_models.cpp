/*
 * Defines the global tables of quantum models and separation energies, which start empty, and
 * registers for each namespace a reset function with run_state that returns its tables to that
 * state.
 */
#include "interface_to_input_parser/quantum_models.hpp"

#include "common/run_state.hpp"

namespace sq3::quantum_models {

std::vector<quantum_reg_info> def_quantum_modelsm;

void reset() {
    def_quantum_modelsm.clear();
}

namespace {
const run_state::registrar registered{reset};
} // namespace

} // namespace sq3::quantum_models

namespace sq3::quantum_solutions {

std::array<sg_solution_charge, 2> sgchargev;
std::array<kp_solution_charge, 2> kpchargev;

void reset() {
    sgchargev = {};
    kpchargev = {};
}

namespace {
const run_state::registrar registered{reset};
} // namespace

} // namespace sq3::quantum_solutions
