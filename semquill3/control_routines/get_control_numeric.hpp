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

} // namespace sq3::get_control_numeric
