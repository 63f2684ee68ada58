// The parts of the quantum-state store that the boundary-condition getters
// and the eigenvalue-count setter read and write: per carrier (element 0
// electrons, 1 holes) and quantum cluster (element q - 1) the k.p state
// record and the single-band equations. Boundary conditions are kept as
// 3-character codes per direction: "neu", "dir", "mix", "per", and "---" for
// a direction beyond the simulation dimension. The device set-up fills the
// store; until then it is empty.
#pragma once

#include <array>
#include <string>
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
    std::array<data_sg_charge, 2> sg_chargeV;
};

extern std::vector<quantum_reg_info> def_quantum_modelsm; // one per quantum cluster

void reset();

} // namespace sq3::quantum_models
