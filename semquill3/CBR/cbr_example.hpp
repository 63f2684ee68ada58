// The built-in two-dimensional test device of the contact block reduction
// (CBR) and the two calculations of its transmission: the CBR in the basis
// of the lead modes (closed-device states from a five-point Hamiltonian
// diagonalized in band storage) and the reference by direct inversion of
// the whole open device. Both write their files and end the run.
//
// Units. The device Hamiltonians are in erg (CGS), energies in files and on
// the energy grid in eV, lengths in the grid's internal unit (metres). The
// reduced Green's function of the CBR is in units of the hopping energy t.
// Device points count from 1, x fastest: point (x, y) is x + n_x (y - 1).
#pragma once

#include "numerical_library/farray.hpp"

#include <optional>
#include <span>

namespace sq3::mod_cbr_routine2 {

// g0(a, b) = factor sum over the used eigenstates n of chi_a(n) chi_b(n) /
// (E - e_n), chi the overlaps with the lead modes of equation isg (lead by
// lead, mode by mode); every element is overwritten. An energy equal to a
// used eigenvalue stops the run.
void get_g0_reducedm(int isg, double energy, int dim, std::span<const double> eigenvalues, double factor,
                     array2<double>& g0);

// The overlaps of the closed-device eigenvectors (columns of psi, rows by
// device point) with the modes of every lead, along its contact edge, into
// the lead's mode_projectionm(mode, eigenvector, isg).
void projectstates_ontoleadmodes(int isg, const array2<double>& psi);

// The whole CBR calculation of the example device; writes
// "eigenenergies.dat" and the transmission file, then ends the run.
[[noreturn]] void cbr_routine2(std::optional<int> index = std::nullopt);

} // namespace sq3::mod_cbr_routine2

namespace sq3::standard_inversion {

// The reference transmission of the example device: G = (E - H - Sigma)^-1
// of the whole device and T_ij = Re Tr(Gamma_i G Gamma_j G^+), written to
// "transmission_STD.dat"; then ends the run.
[[noreturn]] void full_inversion_algorithm();

} // namespace sq3::standard_inversion

namespace sq3::mod_cbr_example {

// Builds the two-dimensional device on the main CBR region of the input and
// runs the CBR (calculate-CBR = yes) or the reference inversion; ends the run.
[[noreturn]] void cbr_example();
// Sets up the built-in 3D device (leads and potential of the sweep step) and
// runs its CBR: in mode space when both leads are "wire", else by the
// Woodbury formula in contact space.
void cbr_example3d(int sweep_step);

} // namespace sq3::mod_cbr_example
