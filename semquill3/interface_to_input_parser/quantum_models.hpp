// The quantum models of every quantum cluster as the densities read them,
// and the separation energies of the quantum-state store.
//
// Module `quantum_models`: def_quantum_modelsm, element q - 1 for cluster q.
// Per material m of the cluster (the local material index of
// get_qc_material_from_adr) the numbers of conduction and valence bands and
// the treatment of every band for electrons (carrier 1) and holes
// (carrier 2), five characters: "class", "sg_1b", "kp_4b", "kp_6b",
// "kp_8b". sg_chargev(c).num_sg counts the single-band Schroedinger
// equations of carrier c.
//
// Module `quantum_solutions`: per carrier and cluster the separation energy
// (eV) of every single-band equation and of the k.p states.
//
// The quantum-model set-up fills both; until it is part of the build they
// stay empty, and a device has no quantum cluster.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace sq3::quantum_models {

struct sg_charge {
    int num_sg = 0;
};

struct quantum_reg_info {
    std::vector<int> num_cond, num_val; // element m - 1: material m
    // treatc[c - 1][m - 1][band - 1]
    std::array<std::vector<std::vector<std::string>>, 2> treatc;
    std::array<sg_charge, 2> sg_chargev; // element c - 1: carrier c
};

extern std::vector<quantum_reg_info> def_quantum_modelsm;

void reset();

} // namespace sq3::quantum_models

namespace sq3::quantum_solutions {

struct sg_solution {
    double separation_energy = 0.0; // eV
};
struct sg_diff_energy {
    std::vector<sg_solution> equationv; // element e - 1: equation e
};
struct sg_solution_charge {
    std::vector<sg_diff_energy> qcv; // element q - 1: cluster q
};
struct kp_solution {
    double separationenergyedge = 0.0; // eV
};
struct kp_solution_charge {
    std::vector<kp_solution> qcv;
};

// Element c - 1: carrier c (1 "el", 2 "hl").
extern std::array<sg_solution_charge, 2> sgchargev;
extern std::array<kp_solution_charge, 2> kpchargev;

void reset();

} // namespace sq3::quantum_solutions
