/*
 * Defines the six index lists and their counts, which start empty and zero and return to that
 * state together through the reset registered with run_state.
 */
#include "input_parser/quantum_cluster/mod_qmods_sorted.hpp"

#include "common/run_state.hpp"

namespace sq3::mod_qmods_sorted {

int n_cb_efm = 0;
int n_cb_8kp = 0;
int n_vb_efm = 0;
int n_vb_8kp = 0;
int n_vb_6kp = 0;
int n_vb_4kp = 0;

std::vector<int> cb_efm_to_qm_modnum;
std::vector<int> cb_8kp_to_qm_modnum;
std::vector<int> vb_efm_to_qm_modnum;
std::vector<int> vb_8kp_to_qm_modnum;
std::vector<int> vb_6kp_to_qm_modnum;
std::vector<int> vb_4kp_to_qm_modnum;

void reset() {
    // The counts go to zero along with the lists, because each count stands for the length of its
    // list.
    n_cb_efm = n_cb_8kp = n_vb_efm = n_vb_8kp = n_vb_6kp = n_vb_4kp = 0;
    for (auto* v : {&cb_efm_to_qm_modnum, &cb_8kp_to_qm_modnum, &vb_efm_to_qm_modnum, &vb_8kp_to_qm_modnum,
                    &vb_6kp_to_qm_modnum, &vb_4kp_to_qm_modnum})
        v->clear();
}

const run_state::registrar registered{reset};

} // namespace sq3::mod_qmods_sorted
