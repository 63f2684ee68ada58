// The first run controls: the global settings of the input block
// "$global-settings" (output directory, parallel threads, debug level, worker
// stack size) and the warnings switch "$warnings", taken from the input file
// or, when the input does not give it, from the material database. A value
// given on the command line wins over the input.
#pragma once

namespace sq3 {

// Writes outputdirc, numberofthreads, debuglevel and openmp_stacksize of
// system_specific_module and prints a line per setting.
void read_global_settings();

// Sets `warning` from "$warnings" (true when neither the input nor the
// database gives it) and prints whether warnings are on.
void warnings_on_off(bool& warning);

} // namespace sq3
