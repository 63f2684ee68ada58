// The LO-phonon pair table of a set-up pass: every total energy E(i) of
// e_mappingv is paired with the grid points one LO-phonon energy above
// (absorption) and below (emission). The partner is the lower end of the
// interval holding the shifted energy and never the top point `ne`. Fills
// lo_couplingm (symmetric), lo_pairsv (the first number_of_lopairs entries,
// ordered by first, then second), the counts lo_abs_numberv / lo_emi_numberv
// and the norms lo_abs_normv / lo_emi_normv (sums of the partners' interval
// widths w(k) = E(k+1) - E(k-1), w(1) = E(2) - E(1)). Writes
// "LO_norm_ab.dat", "LO_norm_em.dat" (the counts) and "LO_coupling.mtx"
// (the coupling as 1 and 0) in greendirectoryc.
#pragma once

namespace sq3::subroutines {

void lo_phonon_pairs();

} // namespace sq3::subroutines
