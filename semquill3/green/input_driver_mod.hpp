// The reader of the NEGF input: it takes the input of the one-dimensional
// NEGF mode from the run's input file, which it parses from disk again at
// every call, so that values edited during a long run take effect.
//
//   settings read (voltage given): "$global-parameters-NEGF",
//     "$damping-parameters", "$scattering-mechanisms", "$contact-type" into
//     the modules numerical_constants, global_variables and
//     physical_constants, with a report line for almost every key; the
//     output directories are created;
//   profiles read (neither given): the device-profile sections into the
//     profiles the NEGF driver has allocated (nz points, the contact
//     potentials c_nz points);
//   damping re-read (damping_only given): the damping triples and the few
//     keys of the other sections that may change during a run.
//
// The settings read uses numerical_constants::devicelength and
// physical_constants::temperature, which the driver sets before it.
#pragma once

#include <optional>
#include <string>

namespace sq3::input_driver_mod {

// `input_filename` and `filename_given` as the main input driver passed them
// to the parser; `definitions_loaded` 1 keeps the keyword definitions in
// memory. Only the presence of `voltage` and `damping_only` matters.
void input_start(const std::string& input_filename, bool filename_given, int definitions_loaded,
                 std::optional<double> voltage = std::nullopt,
                 std::optional<int> damping_only = std::nullopt);

} // namespace sq3::input_driver_mod
