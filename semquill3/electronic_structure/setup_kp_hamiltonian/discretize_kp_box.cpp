#include "electronic_structure/setup_kp_hamiltonian/discretize_kp_box.hpp"

#include "common/run_state.hpp"

namespace sq3::discretize_kp_box {

double e_pot_shift = 0.0;

void reset() {
    e_pot_shift = 0.0;
}

namespace {
const run_state::registrar registered{reset};
}

} // namespace sq3::discretize_kp_box
