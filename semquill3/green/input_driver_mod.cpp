#include "green/input_driver_mod.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "green/negf_input_sections.hpp"
#include "green/numerical_constants.hpp"
#include "input_parser/read_and_analyze_input.hpp"

namespace sq3::input_driver_mod {

namespace {

namespace nc = numerical_constants;

// The contact blocks lie at both ends of the device and the later set-up
// indexes them there, so they cannot be longer than the device.
void check_contact_blocks() {
    if (nc::c_nz <= nc::nz) return;
    out::print({"Error input_start: The contact blocks need more grid points than the device has."});
    out::print({"keyword:  ", "$global-parameters-NEGF"});
    out::print({"specifier: ", "grid_points_in_z"});
    out::print({"grid points of the device:       Nz   = ", nc::nz});
    out::print({"grid points of a contact block:  c_Nz = ", nc::c_nz});
    out::print({"(c_Nz follows from non_diagonal_range, contact_points and the averaging ranges of "
                "$contact-type.)"});
    stop();
}

} // namespace

void input_start(const std::string& input_filename, bool filename_given, int definitions_loaded,
                 std::optional<double> voltage, std::optional<int> damping_only) {
    read_and_analyze_input(input_filename, filename_given, definitions_loaded == 1);
    // The input line the hint blocks report, shared by the sections of this call.
    int line = 0;
    if (damping_only) {
        out::print({"Read in again input file (only damping parameters)."});
        sections::damping_parameters(line, false);
        sections::global_parameters_again(line);
        sections::scattering_mechanisms_again(line);
        sections::contact_type_again(line);
        return;
    }
    if (voltage) {
        out::print({"Read in input file for NEGF algorithm (for voltage)."});
        sections::global_parameters(line);
        sections::damping_parameters(line, true);
        sections::scattering_mechanisms(line);
        sections::contact_type(line);
        check_contact_blocks();
        sections::check_memory();
        return;
    }
    out::print({"Read in input file for NEGF algorithm."});
    sections::device_profiles(line);
}

} // namespace sq3::input_driver_mod
