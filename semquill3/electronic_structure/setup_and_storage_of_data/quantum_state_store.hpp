// The quantum-model records and the quantum-state store of the run.
//
// Module `quantum_models`: def_quantum_modelsm, element q - 1 for quantum
// cluster q. Per material m of the cluster (the local material index of
// get_qc_material_from_adr) the numbers of conduction and valence bands and
// the treatment of every band for electrons (carrier 1) and holes (carrier
// 2), five characters: "class", "sg_1b", "kp_4b", "kp_6b", "kp_8b".
// sg_chargev(c) holds the single-band Schroedinger equations of carrier c:
// their number, and per equation its degeneracy and the boundary code of
// every direction and degeneracy index.
//
// Module `quantum_solutions`: per carrier (element 0 electrons, 1 holes) and
// quantum cluster (element q - 1) the k.p state record and the single-band
// states. Boundary conditions are kept as 3-character codes per direction:
// "neu", "dir", "mix", "per", and "---" for a direction beyond the
// simulation dimension.
//
// The quantum-model set-up and the device set-up fill both; until they run
// the store is empty and a device has no quantum cluster.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace sq3::quantum_models {

// One single-band Schroedinger equation: its degeneracy and the code of
// every direction (element d - 1) and degeneracy index (element g - 1 of it).
struct data_sg {
    int degeneracy = 0;
    std::vector<std::vector<std::string>> boundary_condm; // [direction][degeneracy index]
};

struct data_sg_charge {
    int num_sg = 0;
    std::vector<data_sg> data_sgv; // equations 1 .. num_sg
};

struct quantum_reg_info {
    std::vector<int> num_cond, num_val; // element m - 1: material m
    // treatc[c - 1][m - 1][band - 1]
    std::array<std::vector<std::vector<std::string>>, 2> treatc;
    std::array<data_sg_charge, 2> sg_chargev; // element c - 1: carrier c
};

extern std::vector<quantum_reg_info> def_quantum_modelsm; // one per quantum cluster

void reset();

} // namespace sq3::quantum_models

namespace sq3::quantum_solutions {

struct kp_solution {
    int num_max_ev = 0; // eigenvalues the k.p solve of the cluster computes
    std::array<std::string, 3> boundaryCV{"---", "---", "---"};
    double separationenergyedge = 0.0; // eV
};

struct kp_solution_charge {
    std::vector<kp_solution> qcv; // one per quantum cluster
};

struct sg_solution {
    double separation_energy = 0.0; // eV
};
struct sg_diff_energy {
    std::vector<sg_solution> equationv; // element e - 1: equation e
};
struct sg_solution_charge {
    std::vector<sg_diff_energy> qcv; // element q - 1: cluster q
};

// Element c - 1: carrier c (1 "el", 2 "hl").
extern std::array<kp_solution_charge, 2> kpchargev;
extern std::array<sg_solution_charge, 2> sgchargev;

void reset();

} // namespace sq3::quantum_solutions
