#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"

#include "common/run_state.hpp"

namespace sq3::quantum_solutions {

std::array<kp_solution_charge, 2> kpchargev;
std::array<sg_solution_charge, 2> sgchargev;

void reset() {
    kpchargev = {};
    sgchargev = {};
}

namespace {
const run_state::registrar registered{reset};
} // namespace

} // namespace sq3::quantum_solutions

namespace sq3::quantum_models {

std::vector<quantum_reg_info> def_quantum_modelsm;

void reset() {
    def_quantum_modelsm.clear();
}

namespace {
const run_state::registrar registered{reset};
} // namespace

} // namespace sq3::quantum_models
