// The strain settings of the run that the strain solver takes from the
// input: whether the strain is calculated, the region cluster that is the
// substrate and the elastic boundary conditions of the first, second and
// third direction of the simulation domain ("neu" Neumann, "dir" Dirichlet,
// "per" periodic). Set by the strain-minimisation model input and constant
// afterwards.
#pragma once

#include <string>

namespace sq3::strain_info {

// True when the strain is calculated in the run; false at program start.
extern bool strain_calcl;
// Region-cluster number of the substrate; 1 at program start.
extern int buffer_matnumber;
// Boundary codes of domain directions 1, 2 and 3; "neu" at program start.
extern std::string bnd_strain_cond_xc, bnd_strain_cond_yc, bnd_strain_cond_zc;
// The node (i_strain, j_strain, k_strain) and its octant boxnum_strain at
// which the octant-box scheme reads the substrate lattice; nothing changes
// them.
inline constexpr int i_strain = 1, j_strain = 1, k_strain = 1, boxnum_strain = 1;

void reset();

} // namespace sq3::strain_info
