// The strain-minimisation model of the run, as "$strain-minimization-model"
// gives it: the substrate's region cluster, how the structure relates to the
// substrate and the elastic boundary condition along each simulation axis.
// Tensors are 3 x 3, element [i][j] for axes i, j (0 = x); boundary codes
// are "neu" (Neumann), "dir" (Dirichlet) or "per" (periodic).
#pragma once

#include "numerical_library/matrix_view.hpp"

#include <string>

namespace sq3::strain_minimization_model {

extern int substrate_cluster;
extern bool defvolumecorl;            // deformed-volume correction
extern bool grownonsubstratel;        // grown on a thick unstrained substrate (else freestanding)
extern bool inputsubstratestrainl;    // the substrate strain is given
extern bool inputsubstratestressl;    // the substrate stress is given
extern bool substratestressorstrainl; // one of the two
extern matrix3 strain_epsilon_substratem;
// The stress in the internal pressure unit (the input gives GPa).
extern matrix3 stress_sigma_substratem;
// Of the simulation axes x, y, z; empty until read.
extern std::string boundary_cond_x, boundary_cond_y, boundary_cond_z;

void reset();

} // namespace sq3::strain_minimization_model
