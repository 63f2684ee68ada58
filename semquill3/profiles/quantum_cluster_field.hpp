// The electric field with which the matrix-element files of a quantum
// cluster are labelled: the field the input switches on, or else the mean
// rise of the electrostatic potential across the cluster along the highest
// grid direction of the domain. Reads the run controls, the grid and the
// potential; prints nothing.
#pragma once

namespace sq3::out_routines3d {

// field in V/m; positive when the potential rises towards larger
// coordinates. A cluster one node thick along the field direction has no
// length to divide by: its field is 0.
void getelectricfield(int num_qc, double& field);

} // namespace sq3::out_routines3d
