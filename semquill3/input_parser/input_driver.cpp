#include "input_parser/input_driver.hpp"

#include "common/directoryfileexist.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/d_read_and_analyze_input.hpp"
#include "input_parser/global_settings.hpp"
#include "input_parser/mod_global_parameters.hpp"
#include "input_parser/mod_labels.hpp"
#include "input_parser/read_and_analyze_input.hpp"

namespace sq3::input_driver_module {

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
}

} // namespace sq3::input_driver_module
