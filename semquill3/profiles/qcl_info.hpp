// Histograms of the intraband transitions of one quantum cluster of a 1D
// run, as information for quantum-cascade structures: the number of
// transitions and the sum of their matrix elements per transition-energy bin,
// per matrix-element bin and per pair of both. The energy grid comes from
// the density-of-states settings of the output (dos_points values from
// dos_energyminimum to dos_energymaximum, eV), the matrix-element grid has
// as many values from 0 to 0.04. Bins are centred on the grid values (half
// bins at both ends) and include both borders. Every procedure does nothing
// unless the domain is one-dimensional.
#pragma once

#include "numerical_library/farray.hpp"

namespace sq3::qcl_info_mod {

// The grids and tables; empty between clusters.
extern int energygridpoints, matrixelementsgridpoints;
extern double emin, emax, energygridstep;
extern double matrixelement_min, matrixelement_max, matrixelementsgridstep;
extern array1<double> energygridv, matrixelementsgridv;
extern array2<double> qcl_info_1m, qcl_info_2m; // (1, energy)
extern array2<double> qcl_info_3m, qcl_info_4m; // (matrix element, energy)
extern array2<double> qcl_info_5m, qcl_info_6m; // (1, matrix element)

// Creates the grids and zero tables, replacing tables an earlier cluster left.
void qcl_info_initialize();
// Adds one transition of matrix element m and energy e (eV).
void qcl_info(double m, double e);
// Writes QCL_info1 .. QCL_info6 into the single-band output directory and
// releases the tables.
void qcl_info_write();

void reset();

} // namespace sq3::qcl_info_mod
