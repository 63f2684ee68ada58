// Run-wide switches that later steps pass on to the readers and writers.
#pragma once

namespace sq3::mod_labels {

// Optional warnings are printed (set from "$warnings" while the input is read).
extern bool warningflagl;

} // namespace sq3::mod_labels
