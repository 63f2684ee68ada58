// The table of k.p models and the matrix sizes that follow from it. Bands are
// numbered 1..8 in the 8-band basis; a model uses the contiguous range
// first..last of it. Row (and column) of grid point p (local number in its
// quantum cluster, from 1) and band b is (p - 1) * N + (b - first + 1), so the
// bands of one point are consecutive. "1x1" is the single-band model.
#pragma once

#include <string_view>

namespace sq3::mod_setup_kp_mat {

struct kp_type_info {
    int N = 0;     // number of bands
    int first = 0; // first band in the 8-band basis
    int last = 0;  // last band
};

// "1x1", "4x4", "6x6" or "8x8"; any other name stops the run.
kp_type_info get_kp_type_info(std::string_view band_kpC);

// Matrix row of band b at point p of a model.
inline int kp_row(const kp_type_info& t, int p, int b) {
    return (p - 1) * t.N + (b - t.first + 1);
}

// Order of the k.p matrix of quantum cluster num_qc: bands of its model times
// its points; with jobC "opt" always 8 bands. A cluster without k.p models
// and any other jobC stop the run.
int get_dim_kp_matrix(int num_qc);
int get_dim_kp_matrix(int num_qc, std::string_view jobC);

} // namespace sq3::mod_setup_kp_mat
