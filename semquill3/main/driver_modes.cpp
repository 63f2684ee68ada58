#include "main/driver_modes.hpp"

#include "common/stop.hpp"

namespace sq3::main_program {

void temperature_series(int& /*sweep_step*/) {
    not_available("temperature_series");
}
void temperature_table_step(int /*scheme*/, int& /*sweep_step*/, int /*outer_step*/) {
    not_available("temperature_table_step");
}
void potential_with_field(int /*scheme*/, int& /*sweep_step*/) {
    not_available("potential_with_field");
}
void electrolyte_mode(int /*scheme*/, int& /*sweep_step*/) {
    not_available("electrolyte_mode");
}
void fermi_level_mode(int /*scheme*/, int& /*sweep_step*/) {
    not_available("fermi_level_mode");
}
void external_sweep_cbr(int& /*sweep_step*/) {
    not_available("external_sweep_cbr");
}
void outputmaterialparameters() {
    not_available("outputmaterialparameters");
}

} // namespace sq3::main_program
