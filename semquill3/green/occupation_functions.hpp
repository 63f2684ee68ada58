// Module `functions`, the small look-ups of the NEGF modes: the position of a
// value in an ascending table, and the Fermi and Bose occupations. They keep
// no state and only read the constants of physical_constants, so the
// parallel self-energy loops may call them from several threads at once.
//
// Energies in eV, temperatures in K; the thermal energy is
// mod_physical_constants::boltzmann_constant * T / physical_constants::
// elementary_charge (the NEGF set-up sets the latter from the main constants).
#pragma once

#include <optional>
#include <span>

namespace sq3::functions {

// The index j (from 1) of the interval table(j) <= x < table(j + 1) of an
// ascending table of n >= 1 entries, found by bisection. Values below the
// table (and NaN) give 1, a value equal to the first entry 1, values at or
// above the last entry n - 1.
int locate(std::span<const double> table, double x);

// The Fermi occupation 1 / (exp((E - mu) / kT) + 1) at `temperature` (K),
// physical_constants::temperature when absent. Beyond |x| = 30 the step
// value (1 below mu, 0 above); at T <= 1e-10 K (or NaN) the step with
// f(mu) = 1.
double fermi(double energy, double mu, std::optional<double> temperature = std::nullopt);

// The Bose occupation 1 / (exp((E1 - E2) / kT) - 1) at the lattice
// temperature, 0 beyond |x| = 50 on either side. |E1 - E2| <= 1e-9 eV
// diverges and stops the run.
double bosedistribution(double energy1, double energy2);

} // namespace sq3::functions
