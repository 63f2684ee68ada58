// Run-wide switches that later steps pass on to the readers and writers.
#pragma once

namespace sq3::mod_labels {

// Optional warnings are printed (set from "$warnings" while the input is read).
extern bool warningflagl;

// Puts every value of the module back to its value at program start.
void reset();

} // namespace sq3::mod_labels
