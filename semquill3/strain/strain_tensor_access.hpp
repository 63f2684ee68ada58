// The single door through which the program reads strain: the strain tensor
// and the displacement-gradient ("distortion") tensor at a material grid
// point, in the crystal axes of its material ("cxyz") or in the simulation
// axes ("xyz"), and the strain at a node of the physical grid.
// Dimensionless; eps[i][j] is element (i + 1, j + 1). The strain tensor is
// the symmetric part of the distortion.
//
// Where the strain comes from, whatever produced it: imported data on the
// material grid; zero ("zero-strain-amorphous"); the closed-form
// pseudomorphic strain of a layer grown coherently on its substrate along
// its growth axis ("homogeneous-strain", "hydrostatic-strain"), in crystal
// axes or ("homogeneous-strain-sim-system = yes") solved in simulation axes;
// the stored strain table of a strain solve or a raw read; or, under the
// box-integration scheme, the strain read off its nodal displacements. The
// accessors keep no state and allocate nothing: every call recomputes its
// answer from the mode flags and the stored data.
#pragma once

#include "numerical_library/matrix_view.hpp"
#include "strain/voigt.hpp"

namespace sq3::strain_access {

using tensor = matrix3;

// Strain (distortion false) or distortion in crystal axes by the strain
// model of the run; symmL must be false.
tensor get_strain_tensor_cxyz(int p, bool symmL, bool distortion);
tensor get_displacement_tensor_cxyz(int p);
// R T R^T with R the crystal-to-simulation rotation of the point's material,
// elements below 1e-15 in magnitude set to 0.
tensor get_strain_tensor_xyz(int p);
tensor get_displacement_tensor_xyz(int p);

// The public accessors: zero under "zero-strain-amorphous"; the homogeneous
// strain in simulation axes when both "homogeneous-strain" and
// "homogeneous-strain-sim-system" are set; otherwise the tensors above.
tensor getdisplacementtensor_xyz(int p);
tensor getdisplacementtensor_cxyz(int p);
tensor getstraintensor_xyz(int p);
tensor getstraintensor_cxyz(int p);
voigt::voigt_vector getstrain_voigtnotation_cxyz(int p);
// The strain in crystal axes at physical-grid node (i, j, k): the plain mean
// over the 2^dim adjoining material grid points.
tensor getstrain_on_phys_grid_cxyz(int i, int j, int k);

// Every element of magnitude below 1e-15 set to 0.
void setsmallvaluestozero(tensor& a);
// (D + D^T) / 2.
tensor convertdistortion2straintensor(const tensor& D);

} // namespace sq3::strain_access

namespace sq3 {
using strain_access::getdisplacementtensor_cxyz;
using strain_access::getdisplacementtensor_xyz;
using strain_access::getstrain_on_phys_grid_cxyz;
using strain_access::getstraintensor_cxyz;
using strain_access::getstraintensor_xyz;
} // namespace sq3
