#include "input_parser/input_driver.hpp"

#include "common/stop.hpp"
#include "input_parser/read_and_analyze_input.hpp"

namespace sq3::input_driver_module {

void input_driver(const std::string& inputfilenamec, bool inputfilenamegivenl,
                  const std::string& /*databasefilenamec*/, bool /*databasefilenamegivenl*/) {
    // Parse the input file; the keyword definitions are read first.
    read_and_analyze_input(inputfilenamec, inputfilenamegivenl, false);
    // Second step: parse the material database (d_read_and_analyze_input with
    // the name and its flag). The database reader is not part of this build yet.
    not_available("d_read_and_analyze_input");
}

} // namespace sq3::input_driver_module
