#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"

#include "common/run_state.hpp"

namespace sq3::quantum_solutions {

std::array<kp_solution_charge, 2> kpchargev;

void reset() {
    for (auto& k : kpchargev)
        k.qcv.clear();
}

const run_state::registrar registered{reset};

} // namespace sq3::quantum_solutions

namespace sq3::quantum_models {

std::vector<quantum_reg_info> def_quantum_modelsm;

void reset() {
    def_quantum_modelsm.clear();
}

const run_state::registrar registered{reset};

} // namespace sq3::quantum_models
