// A fixed vibronic model of a molecular dimer: two identical molecules with
// one excited state each, coupled to one effective vibrational mode. First
// the Frenkel excitons alone (20 basis states), then together with four
// blocks of charge-transfer states (420 basis states). Each Hamiltonian is
// built from Franck-Condon overlaps of displaced harmonic oscillators and
// diagonalised; transition dipoles, line-shape moments, Gaussian-broadened
// absorption spectra and the refractive index by a Kramers-Kronig sum follow.
// Summaries go to standard output, tables to the numbered files "fort.30" to
// "fort.50" in the working directory, which stay open for the program run.
// Energies are in eV, dipoles in Debye.
#pragma once

#include <array>

namespace sq3::frenkel {

// Franck-Condon overlaps F(n, m), n, m = 0..12, of two oscillators displaced
// by the Huang-Rhys factor s; stored as table[n][m].
using fc_table = std::array<std::array<double, 13>, 13>;
fc_table fc(double s);

// The whole flow scheme.
void exciton_transfer();

} // namespace sq3::frenkel
