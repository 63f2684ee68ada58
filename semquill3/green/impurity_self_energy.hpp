// Module `self_energies`: elastic scattering by charged impurities. The
// coupling of the elements (z + d, z) and (z, z + d) is the impurity density
// averaged over the points z..z+d divided by the square of the static
// dielectric constant averaged alike; its dependence on the two in-plane
// energies, the distance and the Debye screening comes from
// theta_integral6t4. A state (E, Ez) collects from the states of the same
// total energy: the trapezoid rule over every Ez interval whose lower end
// lies below E (every sc_boost_factor-th interval under the boost, the
// integral then rescaled to the whole Ez range). Retarded from greenrt4,
// lesser from greenlt4, added into selfrt4 / selflt4. Both rewrite
// "dopingM.dat" and "dielec0.dat" (the window means, one row per grid point,
// columns d = 0..nr_dself) in greendirectorytestdebugc.
#pragma once

namespace sq3::self_energies {

// The full treatment: the window means of |density| (the modulus of each
// running sum) and the coupling-table entry of every energy triple.
void el_imp_comb();

// The approximated treatment: signed density means, and one mean coupling
// per band distance over every triple with both states above their Ez
// (under the boost the columns the coupling table fills), so the scattering
// potential no longer depends on the in-plane momenta.
void tormig_el_imp_comb();

} // namespace sq3::self_energies
