/*
 * Defines the run-wide stores of quantum states and quantum models; each namespace hands its reset
 * to run_state through a static registrar, so a store added here must also be emptied in that
 * reset.
 */
#include "store_data/quantum/quantum_solutions.hpp"

#include "common/run_state.hpp"

namespace sq3::quantum_solutions {

std::vector<kp_carrier> kpchargev;
std::vector<sg_carrier> sgchargev;

void reset() {
    kpchargev.clear();
    sgchargev.clear();
}

namespace {
const run_state::registrar registered{reset};
}

} // namespace sq3::quantum_solutions

namespace sq3::quantum_models {

std::vector<quantum_model> def_quantum_modelsm;
bool psi_complex = false;

bool check_if_any_kp(int q) {
    // Clusters count from 1: with two models, q = 0 and q = 3 give false instead of reading
    // outside the vector.
    if (q < 1 || q > static_cast<int>(def_quantum_modelsm.size())) return false;
    const quantum_model& m = def_quantum_modelsm[static_cast<std::size_t>(q - 1)];
    return m.kp_electrons || m.kp_holes;
}

bool psi_complexl() {
    return psi_complex;
}

void reset() {
    def_quantum_modelsm.clear();
    psi_complex = false;
}

namespace {
const run_state::registrar registered{reset};
}

} // namespace sq3::quantum_models
