// The quantum-state store: the single-band model of every quantum cluster
// (its equations, degeneracy entries, boundary words and masses on the
// cluster's grid), the states of those equations and of the k.p models, and
// the Fermi levels attached to the single-band states.
//
// Vocabulary and index base. Carrier element 0 is electrons ("el"), element 1
// holes ("hl"); cluster q is element q - 1 of every per-cluster vector and
// equation s element s - 1 of its equation vector. The arrays inside the
// records are 1-based farrays. "npts" is the number of material points
// (cells) of a cluster in the order of its halvard_grid_points, G = dim_qrv
// its number of quantum grid points (nodes), dim the simulation dimension.
// Boundary words are 3 characters per direction: "neu", "dir", "per" (a mixed
// condition is split into a Neumann and a Dirichlet copy of the entry), and
// "---" for a direction beyond the simulation dimension. Masses in units of
// the free-electron mass, energies in eV.
//
// allocate_quantum_states_sg builds the single-band part anew once in every
// outer sweep step; the eigenstate and density code then fill the contents of
// the state arrays, never their shapes.
#pragma once

#include "store_data/fermi_level.hpp"

#include "numerical_library/farray.hpp"

#include <array>
#include <complex>
#include <string>
#include <string_view>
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
    // The k vectors, one list per axis (1/Angstrom, calculation axes): along
    // an axis on which the cluster is confined the list holds the K values
    // of the kept superlattice vectors, along a free axis the k-parallel
    // points. 1D: k_xv(K), k_yv(kpar), k_zv(kpar); 2D: k_xv(K), k_yv(K),
    // k_zv(kpar); 3D: all three by K.
    array1<double> k_xv, k_yv, k_zv;
    int k_xy_map_complete = 1; // 1 while the points form the full rectangular grid
    array1<double> weightv;    // weight of each k-parallel point
    // Number of the k-parallel point at grid index pair (i, j), i from
    // -num_kpar_side1, j from -num_kpar_side2: element (i + side1 + 1,
    // j + side2 + 1); -1 where there is none (1D sampling only).
    array2<int> k_xy_im;
    double range_k = 0.0; // k range of the k-parallel sampling, 1/Angstrom
    // The superlattice K sample: the counts per axis, the number of kept
    // vectors and their weights.
    int num_K_x = 1, num_K_y = 1, num_K_z = 1;
    int num_k_sl_points = 1;
    array1<double> k_sl_weightv;
    array3<int> k_sl_iM; // (num_K_x, num_K_y, num_K_z): K-grid point -> kept vector, -1 when not computed
    // Optics of a 1D device: the number of states kept at each k-parallel point of the optics grid.
    array1<int> num_ev_kparv;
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

// One single-band Schroedinger equation of a cluster and carrier.
struct data_sg {
    array1<int> bandnumv; // band of the equation in each cluster-local material
    int num_deg = 0;      // degeneracy entries, each solved as its own problem
    std::vector<std::vector<std::string>> boundary_codes; // boundaryc: [direction][degeneracy index]
    array2<double> degeneracy;                            // (num_deg, num_mat_qc), spin included
    array1<double> scalev;          // weight of each entry: 1, or 0.5 per copy of a mixed boundary
    array1<int> minimumv;           // electrons: the bulk minimum whose tensor each entry takes
    array4<double> imass_tensorm;   // (num_deg, npts, 3, 3), simulation axes
    array2<double> mass_quantizedm; // (num_deg, npts), 1D only
    array2<double> mass_parallelm;  // (num_deg, dim_qr_dblev), 1D and 2D
    array3<double> mass_xym;        // (num_deg, npts, 2), 2D only
    array3<double> mass_xyzm;       // (num_deg, npts, 3), 2D and 3D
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

// In-plane mass of entry num_deg of equation num_sg at physical node (i, j, k);
// 1D and 2D only. "hl" reads the hole equations, any other word the electron ones.
double getparallelmass(std::string_view chargeC, int num_qc, int num_sg, int num_deg, int i, int j, int k);

void reset();

} // namespace sq3::quantum_models
