// The energy that separates the quantum-mechanically treated states of a
// carrier in a quantum cluster from the classically treated ones, found
// after every eigenvalue solve from the eigenvalues and the band edges.
#pragma once

#include "numerical_library/farray.hpp"

#include <span>
#include <string_view>

namespace sq3::mod_determine_edge_qm {

// num_qc: quantum cluster; n: its number of grid points (dim_qrv(num_qc)).
// bandedgepotentialm(o, p): the carrier's potential energy in octant o
// (1 .. 2^domain_dimension) of cluster point p (1 .. n). ev: the first
// num_ev eigenvalues, ascending for electrons ("el"), descending for holes
// ("hl"). separation_energyv (n values) comes in with the caller's values
// (the band's maximum energy for eigenstates) and leaves with the
// separation energy at every point. SeparationModelC: "eigenvalue",
// "max_energy" or "edge_model". Electron eigenvalues out of order are
// reported and used as they are; holes out of order end the run, as do an
// unknown carrier or model and num_ev below 1 or beyond ev.
void determine_edge_qm(int num_qc, int n, const array2<double>& bandedgepotentialm, int num_ev,
                       std::span<const double> ev, std::string_view chargeC,
                       std::span<double> separation_energyv, std::string_view SeparationModelC);

} // namespace sq3::mod_determine_edge_qm
