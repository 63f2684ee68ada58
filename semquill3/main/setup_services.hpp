// Services of the device set-up whose subsystems are not part of this build.
// Each keeps the name its subsystem gives it. Where the run asks nothing of
// it (its section cannot be given yet, its switch is off, no cluster of its
// kind exists) it returns having done nothing, as the subsystem itself does
// then; every other call stops the run as not available.
#pragma once

#include "MonteCarlo/control_montecarlo.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sq3::mod_check_optics {
void checkoptics();
}
namespace sq3::mod_fermi_manually {
void setfermilevelsmanually();
}
namespace sq3::mod_solar_cell {
void solarcellfeatures();
}

// Services of the step sequence whose subsystems are not part of this build.
namespace sq3::main_program {
// The current-voltage table of the step: only with "sweep-iv-out".
void output_iv_characteristics(const std::string& filename, bool first_call);
// The exciton binding energy: only with "calculate-exciton"; from the state
// files of the step where it reads them (whether the step's output wrote
// them, and the sweep index in their names).
void calculateexciton(const std::string& directory, bool states_written, std::optional<int> sweep_index);
// The contact-block reduction of one step: the transport (the _qv variant
// for an external voltage list) and the bias potential of a linear drop of
// `voltage` from z = zi to z_off before the end along z, with a lateral
// field (kV/cm) along the direction at `angle`.
void cbr_routine(int step);
void cbr_routine_qv(int step);
void calc_cbr_phi_bias(std::span<double> potential, double zi, double z_off, double field, double voltage,
                       double angle);
} // namespace sq3::main_program
