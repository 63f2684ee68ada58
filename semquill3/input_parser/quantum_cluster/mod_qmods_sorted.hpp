// Index lists of the quantum models by band and model type, filled by
// sort_quantum_models: each list holds the numbers of the models of its kind
// in the order of the model list.
#pragma once

#include <vector>

namespace sq3::mod_qmods_sorted {

extern int n_cb_efm; // conduction band, effective mass
extern int n_cb_8kp; // conduction band, 8-band k.p
extern int n_vb_efm; // valence band, effective mass
extern int n_vb_8kp; // valence band, 8-band k.p
extern int n_vb_6kp; // valence band, 6-band k.p
extern int n_vb_4kp; // valence band, 4-band k.p

extern std::vector<int> cb_efm_to_qm_modnum;
extern std::vector<int> cb_8kp_to_qm_modnum;
extern std::vector<int> vb_efm_to_qm_modnum;
extern std::vector<int> vb_8kp_to_qm_modnum;
extern std::vector<int> vb_6kp_to_qm_modnum;
extern std::vector<int> vb_4kp_to_qm_modnum;

// Puts every value of the module back to its value at program start.
void reset();

} // namespace sq3::mod_qmods_sorted
