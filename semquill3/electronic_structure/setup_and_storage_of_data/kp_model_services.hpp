// What the k.p state store asks of the quantum-model set-up: the k.p model
// of a cluster and of each carrier, the k-parallel and superlattice
// sampling, and the stored number of eigenvalues. These services belong to
// the quantum-model set-up, which is not part of this build: reaching them
// stops the run.
#pragma once

#include <array>
#include <string>

namespace sq3::numeric_control {

// Factor of the eigensolver on the number of eigenvalues.
extern double mult_num_ev_arnoldi;

} // namespace sq3::numeric_control

namespace sq3::kp_model_services {

struct which_kp {
    bool kpl = false;
    std::string kind_kpc; // "8x8", "6x6", "4x4"
    std::string chargec;  // "el", "hl" or "bo"
};

struct kp_data {
    std::string kind_kpc;
    int num_kpar = 0;
    std::array<int, 3> num_k = {1, 1, 1}; // superlattice K points along x, y, z
    std::string int_methodc;
    std::string k_range_det_method;
    double k_max = 0.0;
    bool kpl = false; // the carrier uses k.p in the cluster
    std::array<std::string, 3> boundaryc;
    int num_eigenvals = 0;
    double e_separate = 0.0;
    std::string separationmodelc;
};

struct bz_info {
    int num_kpar = 0;
    std::string int_methodc;
    int num_kpar_side1 = 0, num_kpar_side2 = 0;
    int bz_symmetry_case = 0;
};

which_kp get_which_kp(int qc);
kp_data get_kp_data(int qc, std::string_view carrier);
bz_info get_dim_2d_bz_info(int qc, int num_kpar);
int getsuperlattice_k_points(std::string_view kind, std::string_view carrier, int qc, int num_kpar, int side1,
                             int side2, const std::array<int, 3>& num_k);
void updatenumberofmaxeigenvalue(std::string_view carrier, int qc, int number);

} // namespace sq3::kp_model_services
