// The k.p parameter sets of the material points of every k.p quantum
// cluster, built once per outer sweep step by setup_kp_parameters and read by
// the look-up check_kp, the grid-point extraction and the Hamiltonians.
//
// Clusters count from 1 to gitter::num_qr_regions; the sets of a cluster are
// in the order of its material-point list gitter::map_qr_halvardv(num_qc),
// counted from 1. Every set of a cluster has the cluster's kind: "6x6_zb"
// (7 values), "8x8_zb" (10), "6x6_wz" (15) or "8x8_wz" (21); a cluster
// without k.p has kind "" and no sets. k^2 parameters are in eV Angstrom^2
// (divided by derived_constants::h2b2m_evaa2 they are in units of
// hbar^2/2m0), energies in eV, P in eV Angstrom. Order of the values:
//   "6x6_zb": L, M, N+, N-, Delta_so, E_v, P
//   "8x8_zb": L', M', N+', N-', Delta_so, E_v, P, B, S, E_c strained
//   "6x6_wz": L1, L2, M1, M2, M3, N1+, N2+, N1-, N2-, E_v, Delta_1, Delta_2, Delta_3, P1, P2
//   "8x8_wz": L1', L2', M1, M2, M3, N1+', N2+', N1-', N2-', B1, B2, B3, P1, P2, S1, S2,
//             E_c strained, E_v, Delta_1, Delta_2, Delta_3
#pragma once

#include "numerical_library/farray.hpp"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::kp_parameters {

// Number of values of a set of the kind; 0 for any other kind.
int kind_length(std::string_view kind_kpc);

// The sets of one cluster, one flat array of number_of_sets * length values.
struct kp_cluster_parameters {
    std::string kind_kpc;
    int length = 0;
    int number_of_sets = 0;
    std::vector<double> values;
    // Set n (1 .. number_of_sets).
    std::span<const double> set(int n) const;
    std::span<double> set(int n);
};

// Entry num_qc for every quantum cluster; not allocated before the first
// set-up or without quantum clusters.
extern array1<kp_cluster_parameters> kp_parametersv;

void reset();

} // namespace sq3::kp_parameters
