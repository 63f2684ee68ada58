#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"

#include "common/run_state.hpp"
#include "control_routines/control_magnetic.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/getcontrols.hpp"
#include "control_routines/superlattice.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"

namespace sq3::quantum_solutions {

std::array<kp_solution_charge, 2> kpchargev;
std::array<sg_solution_charge, 2> sgchargev;

void reset() {
    for (auto& k : kpchargev)
        k.qcv.clear();
    for (auto& s : sgchargev)
        s.qcv.clear();
}

const run_state::registrar registered{reset};

} // namespace sq3::quantum_solutions

namespace sq3::quantum_models {

std::vector<quantum_reg_info> def_quantum_modelsm;

bool psi_complexl() {
    return magnetic_field::magneticl || superlattice::superlatticel() || control_numeric::boxintegrationl ||
           getcontrols::getschroedmassanisotropicl(module_common_masks::domain_dimension);
}

void reset() {
    def_quantum_modelsm.clear();
}

const run_state::registrar registered{reset};

} // namespace sq3::quantum_models
