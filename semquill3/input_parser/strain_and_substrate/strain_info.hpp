// The strain settings of the run that the strain solver takes from the
// input: whether the strain is calculated, the region cluster that is the
// substrate and the elastic boundary conditions of the first, second and
// third direction of the simulation domain ("neu" Neumann, "dir" Dirichlet,
// "per" periodic). Set by the strain-minimisation model input.
#pragma once

#include <string>

namespace sq3::strain_info {

// True when the strain is calculated in the run.
extern bool strain_calcl;
// Region-cluster number of the substrate.
extern int buffer_matnumber;
// Boundary codes of domain directions 1, 2 and 3; "neu" at program start.
extern std::string bnd_strain_cond_xc, bnd_strain_cond_yc, bnd_strain_cond_zc;

void reset();

} // namespace sq3::strain_info
