// The store of multi-band k.p states: per carrier (1 = "el", 2 = "hl") and
// quantum cluster, the k.p problem of the cluster and the arrays the
// eigenstate calculation fills (eigenvalues, spinors, Fermi levels).
#pragma once

#include "numerical_library/farray.hpp"

#include <array>
#include <complex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::quantum_solutions {

// Spinors (component, grid point, eigenvalue, boundary-condition set,
// stored K vector, stored k-parallel point), column-major, zero at creation.
struct spinor_array {
    std::array<int, 6> extent{};
    std::vector<std::complex<double>> v;
    bool allocated() const { return !v.empty() || extent[0] > 0; }
};

struct kp_solution {
    int num_max_ev = 0;
    int num_bc_sets = 1;
    array4<double> eigenvaluesv; // (eigenvalue, bc set, K vector, k-parallel point)
    spinor_array spinorm;
    double e_separate = 0.0;
    double e_separate2 = 0.0;
    std::string separationmodelc;
    std::string kind_kpc;
    std::array<std::string, 3> boundarycv = {"---", "---", "---"};
    double mult_num_ev_arnoldi = 0.0;
    int num_kpar = 0;
    std::string int_methodc = "--";
    std::string k_range_det_method = "--";
    double k_max = 0.0;
    double k_sampling_step = 0.0;
    int num_kpar_side1 = 0;
    int bz_symmetry_lower = 0;
    int bz_symmetry_case = 0;
    int bz_symmetry_upper = 0;
    int num_kpar_side2 = 0;
    std::vector<double> kxv, kyv, weightv;
    int k_grid_start = 1;
    array2<int> k_xy_im;
    double range_k = 0.0;
};

struct kp_solution_charge {
    std::vector<kp_solution> qcv; // element qc - 1: quantum cluster qc
};

extern std::array<kp_solution_charge, 2> kpchargev;

} // namespace sq3::quantum_solutions

namespace sq3::fermi_level {

struct fermi_kp_states {
    array3<double> fermim; // (bc set, eigenvalue, grid point)
};
struct kp_fermi_charge {
    std::vector<fermi_kp_states> qcv;
};

extern std::array<kp_fermi_charge, 2> fermi_kpchargev;

} // namespace sq3::fermi_level

namespace sq3::mod_allocate_quantum_states_kp {

// Creates the store anew for every quantum cluster; without quantum
// clusters nothing is created and nothing printed.
void allocate_quantum_states_kp();

// With full-band density on an 8-component model the eigenstates run through
// the whole band: prints the highest hole and lowest electron eigenvalue
// numbers of n_comp x n_grid states and returns the request raised for the
// carrier ("el" or "hl"). Other models return the request unchanged.
int full_band_request(int n_comp, int n_grid, std::string_view carrier, int requested);

} // namespace sq3::mod_allocate_quantum_states_kp
