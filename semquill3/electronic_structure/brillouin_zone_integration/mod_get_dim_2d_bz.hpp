// Sampling of the two-dimensional Brillouin zone of a quantum well: the
// integration case of a cluster, the number of k-parallel points, and the
// points, weights and full-grid map of the sample.
//
// The sampled region is the square [-k_par_max, k_par_max]^2 with both edges
// included; every k value is built as a fraction of the half-width and scaled
// by k_par_max last. A grid of n steps on each side of Gamma has (2n+1)^2
// points with indices -n..n per axis.
//
// Integration cases (BrillouinZoneSymmetry): 1, 2 line integration; 3, 4, 6,
// 7, 9 whole zone; 5, 8 irreducible wedge (1/8).
#pragma once

#include <span>
#include <string>
#include <vector>

namespace sq3::mod_get_dim_2d_bz {

// The map of the full square grid, indices -nx..nx by -ny..ny.
class k_xy_map {
  public:
    k_xy_map() = default;
    k_xy_map(int nx, int ny, int value = -1)
        : nx_(nx), ny_(ny), v_(static_cast<std::size_t>((2 * nx + 1) * (2 * ny + 1)), value) {}
    int nx() const { return nx_; }
    int ny() const { return ny_; }
    bool empty() const { return v_.empty(); }
    int& operator()(int i, int j) { return v_.at(index(i, j)); }
    int operator()(int i, int j) const { return v_.at(index(i, j)); }
    void fill(int value) { std::fill(v_.begin(), v_.end(), value); }

  private:
    std::size_t index(int i, int j) const;
    int nx_ = 0, ny_ = 0;
    std::vector<int> v_;
};

struct bz_info {
    int max_num_kp_par = 1;
    int num_kp_par_x = 0, num_kp_par_y = 0;
    int BrillouinZoneSymmetry = 0;
};

// The case of cluster num_qc for the method dim_intBZ ("1D", "2D", "DO").
int get_case_integrate_bz(int num_qc, const std::string& dim_intBZ);
// Counts and case of the sample; dim_intBZ is returned as the case samples it.
bz_info get_dim_2d_bz_info(int num_qc, int input_num_kp_par, std::string& dim_intBZ);
void get_dim_2d_bz_info(int num_qc, int input_num_kp_par, std::string& dim_intBZ, int& max_num_kp_par,
                        int& num_kp_par_x, int& num_kp_par_y, int& BrillouinZoneSymmetry);
// Counts of the sample for an already chosen case.
bz_info dim_2d_bz_counts(int num_qc, int input_num_kp_par, int BrillouinZoneSymmetry, std::string& dim_intBZ);

struct bz_sample {
    int isymmetry = 0, num_wedges = 0;
    bool k_xy_map_completel = false;
    double delta_k_par = 0;
};
bz_sample get_dim_2d_bz(int max_num_kp_par, int num_kp_par_x, int num_kp_par_y, int BrillouinZoneSymmetry,
                        double k_par_max, std::span<double> kxV, std::span<double> kyV,
                        std::span<double> weightV, k_xy_map& k_xy_iM);

void get_dim_2d_bz(int max_num_kp_par, int num_kp_par_x, int num_kp_par_y, int BrillouinZoneSymmetry,
                   double k_par_max, int& isymmetry, int& num_wedges, std::span<double> kxV,
                   std::span<double> kyV, std::span<double> weightV, k_xy_map& k_xy_iM,
                   bool& k_xy_map_completel, double& delta_k_par);

// N equidistant values from 0 to 1 and their spacing.
double spk_1d(int N, std::span<double> kV);
int gettotalnumber_kpoints(int nx, int ny);
double getareasquarebrillouinzone(double k);

} // namespace sq3::mod_get_dim_2d_bz
