// The reader of the input keyword "$numeric-control" into the numerical
// controls (control_routines/control_numeric.hpp).
#pragma once

namespace sq3::get_control_numeric {

// Assigns every default, then reads the entries of "$numeric-control" in
// turn. Each entry names the dimension its per-dimension settings belong to
// ("simulation-dimension"); an entry without it is skipped. Confirmation
// lines of per-dimension settings are printed for entries of the
// simulation's own dimension, those of other settings for every entry. Bad
// input ends the run with a located report.
void get_numeric_control();

// After the current clusters are read: a run with current clusters whose
// coupled method solves the Poisson equation together with the current
// equations (couple-all-true) cannot take the PCG_Drem solver, which solves
// one current equation alone. Stops at the solver's line.
void check_coupled_current_solver(int number_of_current_clusters);

} // namespace sq3::get_control_numeric
