// Module `subroutines`, the screening lengths of the NEGF device: the Debye
// length from the device-averaged density and dielectric constant, which
// the screened self-energies read (physical_constants::
// debye_screening_length), and the static Lindhard length from the Green's
// functions, which is only reported. Lengths in Angstrom inside, printed and
// written in nm.
#pragma once

namespace sq3::subroutines {

// After each new density of voltage step `step`: the Debye and Lindhard
// lengths, their log lines and one line in each of the step's two
// screening-length files; the coupling tables of the screened mechanisms
// are rebuilt when the Debye length has moved by more than 1 % from the
// length of the last rebuild (or on the counters' fifth-step rule).
void calculatescreeninglength(int step);

// The static Lindhard screening length (Angstrom) from greenrt4 and
// greenlt4; rewrites "Lindhard_test.dat" in the test-debug directory.
double lindhardscreeninglength();

// Whether the coupling tables are rebuilt for the Debye length `debye`
// after the last rebuild at `old`: a change of more than 1 % of `old`, or
// both counters at 1, 6, 11, ...
bool coupling_tables_outdated(double debye, double old, int cycle_counter, int poisson_counter);

// The Debye length of the last rebuild of the coupling tables (Angstrom).
double old_debye_screening_length();

} // namespace sq3::subroutines
