// The quantum-state store: per carrier (element 0 electrons "el", element 1
// holes "hl") and quantum cluster (element q - 1) the k.p state record and
// the single-band states of every single-band equation (element s - 1),
// together with the single-band model of each cluster. Boundary conditions
// are kept as 3-character codes per direction: "neu", "dir", "mix", "per",
// and "---" for a direction beyond the simulation dimension. The arrays
// inside the records are 1-based farrays; an array that no step has
// created is not allocated and must not be read. The device set-up fills
// the store once per outer sweep step; until then it is empty.
#pragma once

#include "numerical_library/farray.hpp"

#include <array>
#include <complex>
#include <string>
#include <vector>

namespace sq3::quantum_solutions {

// The k.p state of one quantum cluster and carrier, members in record
// order. Counts: n_comp spinor components (8, 6 or 4), G grid points of the
// cluster, numK superlattice K vectors (numK_store of them kept for the
// spinors), num_kpar k-parallel points.
struct kp_solution {
    int num_max_ev = 0;                      // eigenvalues stored per k point (the highest eigenvalue number)
    int num_bc_sets = 0;                     // 1, or 2 when a quantization direction has the condition "mix"
    farray<double, 4> eigenvaluesv;          // (num_max_ev, num_bc_sets, numK, num_kpar), eV
    farray<std::complex<double>, 6> spinorm; // (n_comp, G, num_max_ev, num_bc_sets, numK_store, num_kpar)
    double e_separate = 0.0;                 // separation energy of the k.p model, eV
    double e_separate2 = 0.0;                // the same value as created
    std::string separationmodelc;            // "eigenvalue", "max_energy" or "edge_model"
    std::string kind_kpc;                    // "8x8", "6x6" or "4x4"
    std::array<std::string, 3> boundarycv{"---", "---", "---"};
    double mult_num_ev_arnoldi = 0.0; // copy of the eigensolver's factor
    int num_kpar = 0;                 // k-parallel points
    std::string int_methodc = "--";   // "1D", "2D", "DO"; "--" when not set
    std::string k_range_det_method;   // "bulk-dispersion-analysis", "k-max-input" or "--"
    double k_max = 0.0;               // the k value of the k-range method
    double delta_k = 0.0;             // spacing of the k-parallel grid
    int num_kpar_side1 = 0;           // 1D: k-parallel steps from the zone centre, first axis
    int num_kpar_side2 = 0;           // 1D: the same along the second axis
    int isymmetry = 0;                // symmetry setting of the 2D k-parallel sampling
    int bz_symmetry_case = 0;         // 1D: Brillouin-zone symmetry case
    int num_wedges = 0;               // wedges of the zone that the sampling covers
    array1<double> kxv, kyv;          // k-parallel components, one per point
    int k_xy_map_complete = 1;        // 1 while the points form the full rectangular grid
    array1<double> weightv;           // weight of each k-parallel point
    // Number of the k-parallel point at grid index pair (i, j), i from
    // -num_kpar_side1, j from -num_kpar_side2: element (i + side1 + 1,
    // j + side2 + 1); -1 where there is none (1D sampling only).
    array2<int> k_xy_im;
    double range_k = 0.0; // k range of the k-parallel sampling, 1/Angstrom
    // The superlattice K sample: the counts per axis, the K values along
    // the resolved axis and their weights.
    int num_K_x = 1, num_K_y = 1, num_K_z = 1;
    array1<double> kvec_xv;
    array1<double> k_sl_weightv;
};

struct kp_solution_charge {
    std::vector<kp_solution> qcv; // one per quantum cluster; empty: no k.p states of the carrier
};

extern std::array<kp_solution_charge, 2> kpchargev;

// The states of one single-band equation. numK is the number of superlattice
// K vectors kept for the equation.
struct sg_solution {
    int num_ev = 0;                            // eigenvalues kept per degeneracy entry and K vector
    int num_deg = 0;                           // copy of the equation's entry count
    array3<double> eigenvaluesv;               // (num_ev, num_deg, numK)
    array4<double> psi_realm;                  // (G, num_ev, num_deg, numK) when real
    array4<std::complex<double>> psi_complexm; // (G, num_ev, num_deg, 1 or numK) when complex
    // Superlattice K block (filled by getsuperlattice_k_points).
    int num_K_x = 1, num_K_y = 1, num_K_z = 1;
    int num_k_sl_all = 0;
    int num_k_sl = 0;
    array1<double> k_sl_xV, k_sl_yV, k_sl_zV; // components of the kept K vectors, 1/Angstrom
    array3<int> k_sl_iM;                      // K-grid point -> kept vector, -1 when not computed
    array1<double> k_sl_weightV;
    double energy_max = 0;       // eV; the eigenstate code may move it
    double energy_max_input = 0; // eV, as converted from the input
    std::string separationmodelc;
    double qm_occupancy_max = -1;
    double qm_occupancy_min = -1;
    array3<double> mass_par_averagedm; // (num_deg, num_ev, numK), not in 3D
};

struct sg_diff_energy {
    std::vector<sg_solution> sgv; // one per single-band equation
};

struct sg_solution_charge {
    std::vector<sg_diff_energy> qcv; // one per quantum cluster
};

extern std::array<sg_solution_charge, 2> sgchargev;

void reset();

} // namespace sq3::quantum_solutions

namespace sq3::quantum_models {

// One single-band Schroedinger equation: its degeneracy and the code of
// every direction (element d - 1) and degeneracy index (element g - 1 of it).
struct data_sg {
    int degeneracy = 0;
    std::vector<std::vector<std::string>> boundary_codes; // [direction][degeneracy index]
};

struct data_sg_charge {
    int num_sg = 0;
    std::vector<data_sg> sg; // equations 1 .. num_sg
};

struct quantum_reg_info {
    int num_mat_qc = 0;
    array1<int> num_condv, num_valv; // (num_mat_qc)
    array2<std::string> treat_elc;   // (num_mat_qc, largest conduction band count)
    array2<std::string> treat_hlc;   // (num_mat_qc, largest valence band count)
    std::array<data_sg_charge, 2> sg_chargeV;
};

extern std::vector<quantum_reg_info> def_quantum_modelsm; // one per quantum cluster

// True when single-band wave functions and Hamiltonians must be complex: a
// magnetic field, a periodic structure, box integration or anisotropic masses.
bool psi_complexl();

void reset();

} // namespace sq3::quantum_models
