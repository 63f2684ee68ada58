// Interface-roughness scattering of the one-dimensional NEGF mode, in the
// module `self_energies`. The scattering potential of a grid point is the
// negative second difference of the conduction-band edge,
//   V_I(z) = 2 ex_potentialv(z) - ex_potentialv(z - 1) - ex_potentialv(z + 1)
// (0 at the two end points); it is large only at band offsets. The term is
// local in z: at every total energy E it couples the in-plane state Ez with
// every in-plane state Ez' < E through the angular average of the roughness
// correlation at the in-plane wave numbers p(E, Ez) = sqrt((E - Ez) /
// kineticm(1, E)) / delta. W(z) is the roughness width, L(z) the correlation
// length (Angstrom), energies in eV. Each routine adds into the diagonal band
// (d = 0) of selfrt4 / selflt4, which the caller has zeroed, and rewrites one
// file of greendirectoryc with V_I. The tables it reads are loaded on entry
// when they are not loaded yet.
#pragma once

namespace sq3::self_energies {

// Gaussian correlation exp(-q^2 L^2 / 4), its angular average
// exp(-L^2 (p^2 + p'^2) / 4) I_0(L^2 p p' / 2) with I_0 from besselm; the
// sum over Ez' is the trapezoid rule of the Ez grid. Writes
// "interface_potential.dat" (positions and V_I).
void inter_face_roughness();

// Exponential correlation (1 + q^2 L^2)^(-3/2), its angular average through
// the complete elliptic integral of ellipticm; the sum over Ez' runs over
// the Ez intervals below E. Writes "inter_pot.dat" (V_I in one record).
void inter_face_roughness_exp();

// The approximated form: the angular factor of the Gaussian correlation is
// replaced by its mean over all states, so the in-plane sum (with the
// trapezoid weights of the Gaussian form) is the same for every Ez below E;
// every state takes the one factor exp(-L^2 p0^2 / 4) of the wave number p0
// of the highest state pair of that mean. The coupling of two states is
// then the same both ways and the current is conserved. With no term to
// average (flat band edge, or no Ez pair below any E) nothing is added.
// Writes "inter_pot.dat".
void tormig_inter_face_roughness();

} // namespace sq3::self_energies
