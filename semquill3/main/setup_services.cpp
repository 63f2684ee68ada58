/*
 * Forwards the calls of the device set-up and of the step sequence to the subsystems that carry
 * them out, so that a caller needs only the declarations of one header. No function here tests a
 * switch, keeps state or returns a value: whether there is anything to do is decided in the
 * function it calls. A new argument therefore has to be added both here and in the subsystem.
 */
#include "main/setup_services.hpp"

#include "CBR/cbr_bias_potential.hpp"
#include "CBR/cbr_routine.hpp"
#include "CBR/cbr_routine_qv.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "current_block/current_block_auxiliaries/modify_fermi_level.hpp"
#include "electronic_structure/TightBinding/tight_binding/solar.hpp"
#include "electronic_structure/setup_and_storage_of_data/mod_setup_kp_parameters.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "optics/exciton.hpp"
#include "optics/mod_generate_optics1d.hpp"
#include "output/control_output.hpp"
#include "output/mod_solar.hpp"
#include "profiles/iv_characteristics.hpp"

namespace sq3::mod_check_optics {
void checkoptics() {
    mod_generate_optics1d::checkoptics();
}
} // namespace sq3::mod_check_optics

namespace sq3::mod_fermi_manually {
void setfermilevelsmanually() {
    modify_fermi_level::setfermilevelsmanually();
}
} // namespace sq3::mod_fermi_manually

namespace sq3::mod_solar_cell {
void solarcellfeatures() {
    solar::solarcellfeatures();
}
} // namespace sq3::mod_solar_cell

namespace sq3::main_program {
void output_iv_characteristics(const std::string& filename, bool first_call) {
    out_routines::output_iv_characteristics(filename, first_call);
}
void calculateexciton(const std::string& directory, bool states_written, std::optional<int> sweep_index) {
    // The braces build one aggregate argument from the two values by position, so their order must
    // match its members.
    exciton::calculateexciton(directory, {states_written, sweep_index});
}
void cbr_routine(int step) {
    mod_cbr_routine::cbr_routine(step);
}
void cbr_routine_qv(int step) {
    mod_cbr_routine::cbr_routine_qv(step);
}
void calc_cbr_phi_bias(std::span<double> potential, double zi, double z_off, double field, double voltage,
                       double angle) {
    calc_cbr_states_mod::calc_cbr_phi_bias(potential, zi, z_off, field, voltage, angle);
}
} // namespace sq3::main_program
