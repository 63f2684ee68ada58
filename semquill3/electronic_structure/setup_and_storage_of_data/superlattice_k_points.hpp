// The superlattice K vectors of one single-band equation or k.p cluster: the
// product of the K values of the periodic axes, of which those pass at which
// states are computed (sl_calceigenstatesl). The index of a kept vector is
// the same in k_sl_iM, in the K arrays and in the K index of the stored
// eigenvalues and wave functions.
#pragma once

#include "electronic_structure/brillouin_zone_integration/mod_get_dim_2d_bz.hpp"
#include "numerical_library/farray.hpp"

#include <string_view>

namespace sq3::superlattice_k_points {

// The K sample of a k.p cluster, with the k arrays sized by the simulation
// dimension: along resolved axes the kept K values (num_k_sl entries), along
// free axes max_num_kp_par k-parallel entries (filled later by the k.p update).
struct kp_k_sample {
    int num_K_x = 1, num_K_y = 1, num_K_z = 1;
    int num_k_sl_all = 0, num_k_sl = 0;
    array1<double> kvec_xV, kvec_yV, kvec_zV;
    mod_get_dim_2d_bz::k_xy_map k_xy_iM; // 1D only
    array3<int> k_sl_iM;
    array1<double> kpar_weightV, k_sl_weightV;
};

// model_kindc "sg": writes the K block of equation num_sg of the carrier in
// cluster num_qc (quantum_solutions::sgchargev) and returns num_k_sl; the
// k-parallel counts are not used. "kp": builds the sample of the cluster and
// hands it over through `kp` (the k.p state store copies it into its record).
int getsuperlattice_k_points(std::string_view model_kindc, std::string_view charge, int num_qc,
                             int max_num_kp_par, int num_kp_par_x, int num_kp_par_y, int num_K_x, int num_K_y,
                             int num_K_z, int num_sg, kp_k_sample* kp = nullptr);

} // namespace sq3::superlattice_k_points
