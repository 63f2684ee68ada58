// The reader of the input keyword "$numeric-control" into the numerical
// controls (control_routines/control_numeric.hpp).
#pragma once

#include <string>
#include <string_view>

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

// The text of the line that follows a stop for an eigensolver that a solve
// cannot take:
// the specifier ("schroedinger-1band-ev-solv" or "schroedinger-kp-ev-solv")
// and the solver, the line of the input file where the entry of
// "$numeric-control" for the simulation's dimension gives it (or that it is
// the default), and the values that solve takes (`accepted`).
std::string eigenvalue_solver_origin(std::string_view specifier, std::string_view solver,
                                     std::string_view accepted);
// Where the entry of "$numeric-control" for the simulation's dimension
// gives the integer setting `specifier`: "($numeric-control, line L of
// FILE)", or that it is left at its default.
std::string integer_setting_place(std::string_view specifier);
// The same for a text (or yes/no) setting and for a real one.
std::string text_setting_place(std::string_view specifier);
std::string real_setting_place(std::string_view specifier);
// Whether that entry gives the real setting `specifier`.
bool real_setting_given(std::string_view specifier);

} // namespace sq3::get_control_numeric
