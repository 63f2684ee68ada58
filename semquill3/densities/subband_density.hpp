// Densities of single eigenstates of the quantum clusters: a subband in one-
// and two-dimensional devices, a sublevel in three-dimensional ones. After a
// quantum solve the output step writes, per cluster and carrier, the density
// of every state (field files in 2D and 3D), a table of the carriers each
// state holds, and in 1D a column file of a chosen range of states.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace sq3::densities {

// Density of state num_ev (degeneracy entry num_deg, superlattice vector
// num_k) of equation num_sg of carrier chargec in cluster num_qc, kind "sg";
// kind "kp" takes the k.p states of the cluster (num_sg = num_deg = 0).
// densv (one per unknown) gets the density in units of the density scale,
// 0 at Poisson-cluster points; integrated the carriers of the state per m^d
// (a plain count in 3D), fullband_integrated (k.p) the same less the
// full-band background.
void subbanddensityforeigenvalue(std::string_view chargec, int num_qc, int num_sg, int num_deg, int num_ev,
                                 int num_k, std::string_view kindc, std::span<double> densv,
                                 double& integrated, double* fullband_integrated = nullptr);

// Writes the files of every state of carrier "el" or "hl" into directory;
// step adds "_ind" and its number to the names. Nothing without quantum
// clusters or in the classical phase.
void subbanddensity(std::string_view chargec, std::string_view directory, std::optional<int> step = {});

} // namespace sq3::densities
