// Module `self_energies`: the scattering self-energies of the one-dimensional
// NEGF mode, each added into the band storage of selfrt4 / selflt4 (entry
// (i, d) the element (i + d, i) for d >= 0 and (i, i - d) for d < 0).
#pragma once

namespace sq3::self_energies {

// Inelastic scattering by polar-optical (LO) phonons. For every pair of the
// LO pair table and every Ez point the receiving state at E(first) gains,
// per partner state one phonon energy above, N G^R - pauli G^< (retarded)
// and (N + 1) G^< (lesser); the state at E(second) gains (N + 1) G^R +
// pauli G^< and N G^< from the partner below. The Ez integral uses the
// coupling table lo_theta_intt5 at both ends of each Ez interval (every
// sc_boost_factor-th interval, rescaled, under the boost), 1/kineticm(1, .)
// of the partner energy and the inverse polar constant averaged over the
// band distance. Rewrites "aver_beta.dat" in greendirectorytestdebugc.
void lesserselfenergyinelasticlophonons();

// The same with the coupling of every term replaced by one average per band
// distance and side over the qualifying entries of lo_theta_intt5 (both
// printed, one line each; 0 when nothing qualifies), so the scattering
// potential no longer depends on the in-plane momenta.
void tormig_inel_opt_comb3();

} // namespace sq3::self_energies
