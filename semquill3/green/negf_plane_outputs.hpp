// Module `subroutines`, two writers the density step calls after each new
// density: the diagonal Green's functions and the local retarded
// self-energy resolved by the in-plane wave vector (one set of four files
// per total energy, below the k-resolved directory), and the map over
// position and in-plane energy of Re G^R(z, z) at the highest total energy.
#pragma once

namespace sq3::subroutines {

// For every total energy E(iE): "im_G_lesser", "spectral", "im_sigma_R" and
// "re_sigma_R" + three digits of iE + ".dat", one row per in-plane energy
// Ez <= E from the highest down: the in-plane wave vector (1/cm) of E - Ez
// and the nz values along the device.
void in_plane_output();

// "LOS_ind" + NNN: Re G^R(z, z, Ez, E(ne)) times 1e24 as a field over
// (x_coordv, ez_mappingv), and as a plain table with originalnegfoutputl.
void outputrealpartspectralfunctionkzero(int step);

} // namespace sq3::subroutines
