/*
 * Holds the doping records, doping-file records and sweep settings that the rest of the program
 * shares, with one registered reset for each namespace.
 */
#include "input_parser/doping/doping_data.hpp"

#include "common/run_state.hpp"

namespace sq3::mod_para_doping_func {

std::optional<std::vector<type_doping_function>> para_doping_func;
bool dopingsweepl = false;
int dopingsweepnumberofsteps = 0;
double dopingsweepconcstep = 0.0;

void reset() {
    // Leaves the optional without a value rather than with an empty list, which is its state
    // before read_doping_info has run.
    para_doping_func.reset();
    dopingsweepl = false;
    dopingsweepnumberofsteps = 0;
    dopingsweepconcstep = 0.0;
}

namespace {
const run_state::registrar registered{reset};
}

} // namespace sq3::mod_para_doping_func

namespace sq3::mod_doping_file {

std::vector<doping_file_info_type> doping_file_infov;
int num_of_dopingfiles = 0;

void reset() {
    doping_file_infov.clear();
    num_of_dopingfiles = 0;
}

namespace {
const run_state::registrar registered{reset};
}

} // namespace sq3::mod_doping_file
