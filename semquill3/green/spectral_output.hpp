// Module `subroutines`, the spectral-function files of one voltage step and
// the energy-resolved occupation of the grid points, written from the
// diagonals of the retarded (and lesser) Green's functions. Every call
// replaces the files of the previous one.
#pragma once

namespace sq3::subroutines {

// Cuts of the spectral function over E and Ez, its integral over Ez, raw
// cuts of G^R, the lifetime table, the density of states over Ez
// ("DOS_ind" + NNN) and the local density of states, as tables and fields;
// with k_resolvedl also the k-resolved table.
void spectralfunction_ldos(int step);

// "fermi" + three digits of z + ".dat" for every grid point: the occupation
// Im G<(z, z) / (-2 Im G^R(z, z)) of the pairs with Ez more than 1e-12 eV
// below E (0 elsewhere), one row per in-plane point 2..nez over E(1..ne);
// and "fermi_Emapping.dat" with E(2..ne).
void outputquasifermilevel();

} // namespace sq3::subroutines
