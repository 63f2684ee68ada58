// Which unknowns belong to a contact (a Poisson cluster, a region cluster
// that carries a boundary condition of the Poisson equation), and the
// blanking of per-unknown vectors at those unknowns, so that contact points
// show no value in the density and recombination files.
#pragma once

#include <span>

namespace sq3::poisson_cluster_routines {

// vecv(adr) = 0 wherever gitter::poissonclusterpointsv(adr) is nonzero; a
// vector of another length than gitter::lengvecv stops before any write.
void set_vec_poissonclstr_to_zero(std::span<double> vecv);

struct cluster_of_point {
    int found = 0;   // 1 when the unknown lies in a contact
    int cluster = 0; // the Poisson cluster, 0 when none
};

// The contact of unknown adr: the octants of its node that own adr, in
// ascending order, and for each the material point of that octant (in one
// dimension the cell to the left, at least 1, and to the right, at most
// n_1 - 1); the first octant whose cell lies in a contact wins, and among
// the contacts that hold it the lowest number.
cluster_of_point get_cluster_from_adr(int adr);

} // namespace sq3::poisson_cluster_routines
