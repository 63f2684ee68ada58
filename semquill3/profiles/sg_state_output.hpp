// The single-band results of an output step, band by band: for conduction
// band b ("el") or valence band b ("hl") every quantum cluster, every
// equation that carries the band, every degeneracy index and every
// superlattice K vector get
//   - the eigenvalue file  F ev D _ T B S _qc Q _sg E _deg G _ C K .dat,
//   - in 1D the state tables of multi_sg_1b_1d (base F T B S _qc ... C K),
//   - during a sweep one line more of the sweep eigenvalue file
//     F W _ev D _ T B _qc Q _sg E _deg G _ C K .dat (started at step 0),
//   - with the effective-mass-tensor output the inverse-mass tensor.
// F: the directory; D: "1D", "2D" or "3D"; T: "cb" or "vb"; B, Q, E, G:
// band, cluster, equation, degeneracy index in three digits; S: "_ind" and
// the step in three digits when a step is given; C: the boundary condition
// text; K: the superlattice suffix (blank outside a superlattice); W: the
// sweep kind.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace sq3::out_routines {

// The plain eigenvalue list: header "num_ev   eigenvalue[eV]", then
// (I5,EN22.12) for first .. last; values[i - 1] is eigenvalue i.
void writeeigenvaluestofile(std::string_view filename, int first, int last, std::span<const double> values);

// The inverse effective-mass tensor of equation sg, degeneracy index d, on
// the points of cluster qc: in 1D one column file (position and the six
// components xx, yy, zz, xy, xz, yz), in 2D and 3D six fields on the
// material grid around the cluster. Files "mass_tensor" D "_" T B "_qc" Q
// "_sg" E "_deg" G.
void mass_tensor_out(std::string_view chargeC, int band, int qc, int sg, int d, std::string_view directory);

// Everything listed above for one band, eigenvalues first .. last (limited
// to the computed ones, with a message); closes with " Output of ... done".
void ev_and_ef_out_sg(std::string_view chargeC, int band, int first, int last, std::string_view directory,
                      double scale, std::optional<int> index = std::nullopt);

// The post-processing twin: only the densities of states over a sweep,
// rebuilt from the sweep eigenvalue files.
void ev_and_ef_out_pp(std::string_view chargeC, int band, int first, int last, std::string_view directory,
                      double scale, std::optional<int> index = std::nullopt);

} // namespace sq3::out_routines
