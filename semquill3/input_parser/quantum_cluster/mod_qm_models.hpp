// The quantum models of the run: one record per single-band equation or k.p
// model of a quantum cluster and carrier, built once by get_quantum_models
// and read-only afterwards. Electron records come first (by cluster, then
// band), then the hole records; record i (element i - 1) has model_number i.
//
// Model types: 1 simple effective mass; 2 8x8 k.p (electrons: conduction
// band 1 only); 3 6x6 and 4 4x4 k.p (holes only). Boundary-condition codes:
// 0 Neumann, 1 Dirichlet, 2 mixed, 3 periodic, per direction 100, 010, 001.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace sq3 {

// The minima of one group of equivalent band minima.
struct igroups {
    std::vector<int> minima;
};

struct type_qm_model {
    int model_number = 0;
    int cluster_number = 0;
    int carrier = 0; // 1 electrons (conduction bands), 2 holes (valence bands)
    int model_type = 0;
    int num_bands = 0;
    std::vector<int> bands;             // num_bands band numbers
    std::string sep_mod = "eigenvalue"; // "eigenvalue", "max_energy" or "edge_model"
    int eigv = 0;
    double emax = 0.0;
    double occupancy_max = -1.0;
    double occupancy_min = -1.0;
    std::array<int, 3> dirs{};   // 1 where quantized along x, y, z
    std::array<int, 3> bcon{};   // boundary-condition code per direction
    int num_groups = 0;          // never filled while the input is read
    std::vector<igroups> groups; // likewise
    std::vector<int> representative_minima;
    std::array<int, 3> num_ks{1, 1, 1};
    int num_kpar = 1;
    int num_kpar_line = 0; // input line of num_kpar; 0 when the default
    int int_meth = 0;      // Brillouin-zone integration method number; 0 none
    int k_range_meth = 0;  // k-range determination method number; 0 none
    double k_range = 0.0;
};

} // namespace sq3

namespace sq3::mod_qm_models {

extern std::vector<type_qm_model> qm_models;

void reset();

} // namespace sq3::mod_qm_models
