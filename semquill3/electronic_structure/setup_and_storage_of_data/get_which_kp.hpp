// Which k.p model a quantum cluster uses, decided from the model names of
// the bands of its materials (def_quantum_modelsm): the first material
// decides, every later material that uses k.p must agree. Every stage that
// must know whether a cluster is treated with k.p asks these functions.
#pragma once

#include <string>

namespace sq3::mod_setup_kp_parameters {

struct which_kp {
    int kpl = 0;                  // 1 when the cluster uses k.p for at least one carrier
    std::string kind_kpc = "---"; // "8x8", "6x6", "4x4" or "---"
    std::string chargec = "--";   // "el", "hl", "bo" (both) or "--"
};

// num_qc from 1 to gitter::num_qr_regions; another number, or models that
// contradict each other, end the run.
which_kp get_which_kp(int num_qc);

struct kp_carriers {
    int electrons = 0, holes = 0;
};
kp_carriers check_if_kp(int num_qc);
// 1 when electrons or holes of the cluster use k.p.
int check_if_any_kp(int num_qc);

} // namespace sq3::mod_setup_kp_parameters
