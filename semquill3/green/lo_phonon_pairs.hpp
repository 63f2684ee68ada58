// The pair tables of the inelastic processes of fixed energy transfer: every
// total energy E(i) of e_mappingv is paired with the grid points one
// transfer energy above (absorption) and below (emission). The partner is
// the lower end of the interval holding the shifted energy and never the top
// point `ne`. A table is its symmetric coupling matrix, the first `count`
// pairs (ordered by first, then second), the counts of pairs per point as
// first and as second member, and the norms (sums of the partners' interval
// widths w(k) = E(k+1) - E(k-1), w(1) = E(2) - E(1)).
#pragma once

#include "green/global_variables.hpp"

namespace sq3::subroutines {

struct pair_table {
    negf_array<bool, 2>& couplingm;
    negf_array<global_variables::coupled_pairs, 1>& pairsv;
    int& count;
    negf_array<int, 1>& abs_numberv;
    negf_array<int, 1>& emi_numberv;
    negf_array<double, 1>& abs_normv;
    negf_array<double, 1>& emi_normv;
};

// Rebuilds the table for a transfer of `energy` eV on the current grid.
void fill_pair_table(const pair_table& t, double energy);

// The LO-phonon table (lo_couplingm, lo_pairsv, ...); writes
// "LO_norm_ab.dat", "LO_norm_em.dat" (the counts as integers) and
// "LO_coupling.mtx" (the coupling as 1 and 0) in greendirectoryc.
void lo_phonon_pairs();

// The plasmon table (plasmon_couplingm, plasmon_pairsv, ...) for one
// plasmon_energy; writes "plasmon_norm_ab.dat", "plasmon_norm_em.dat" (the
// counts as reals) and "plasmon_coupling.dat" (the coupling as 1 and 0) in
// greendirectoryc.
void plasmon_coupling();

} // namespace sq3::subroutines
