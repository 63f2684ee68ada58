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

#include "numerical_library/farray.hpp"

#include <array>
#include <complex>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::quantum_solutions {

struct kp_solution {
    int highest_ev_number = 0; // eigenvalues the k.p solve of the cluster computes
    std::array<std::string, 3> boundaryCV{"---", "---", "---"};
};

struct kp_solution_charge {
    std::vector<kp_solution> qcv; // one per quantum cluster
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

namespace sq3::fermi_level {

struct fermi_sg_states {
    array3<double> fermim; // (num_deg, num_ev, G)
};
struct fermi_sg_diff_en {
    std::vector<fermi_sg_states> sgv;
};
struct sg_fermi_charge {
    std::vector<fermi_sg_diff_en> qcv;
};

extern std::array<sg_fermi_charge, 2> fermi_sgchargev;

void reset();

} // namespace sq3::fermi_level
