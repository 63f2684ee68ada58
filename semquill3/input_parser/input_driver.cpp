#include "input_parser/input_driver.hpp"

#include "common/directoryfileexist.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "control_routines/flow_control.hpp"
#include "control_routines/get_control_numeric.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/d_read_and_analyze_input.hpp"
#include "input_parser/global_settings.hpp"
#include "input_parser/mod_global_parameters.hpp"
#include "input_parser/mod_labels.hpp"
#include "input_parser/read_and_analyze_input.hpp"

namespace sq3::input_driver_module {

namespace {

// The progress line of a step, printed above debug level 2.
void done(std::string_view step) {
    if (system_specific_module::debuglevel > 2) out::print({"done " + std::string(step)});
}

} // namespace

void input_driver(const std::string& inputfilenamec, bool inputfilenamegivenl,
                  const std::string& databasefilenamec, bool databasefilenamegivenl) {
    // Parse the input file; the keyword definitions are read first.
    read_and_analyze_input(inputfilenamec, inputfilenamegivenl, false);
    // Parse the material database against its own definitions.
    d_read_and_analyze_input(databasefilenamec, databasefilenamegivenl);

    const std::string rule = " " + std::string(78, '-');
    out::line("");
    out::line(rule);
    out::line(" Processing input file.");
    out::line(rule);

    read_global_settings();
    directoryfileexist::directoryexist(directoryfileexist::getglobaldirectoryname(""));
    warnings_on_off(mod_labels::warningflagl);
    read_constants_and_scaling();
    read_global_parameters();

    // Next: the simulation domain, which the region, grid and cluster
    // readers build on. Not part of this build yet.
    not_available("get_domain_info");

    // The dimension and the controls.
    get_flow_control::set_dimension();
    done("set_dimension");
    get_flow_control::get_flow_control_input();
    done("get_flow_control_input");
    get_control_numeric::get_numeric_control();
    done("get_numeric_control");
}

} // namespace sq3::input_driver_module
