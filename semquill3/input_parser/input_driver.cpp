#include "input_parser/input_driver.hpp"

#include "common/stop.hpp"

namespace sq3::input_driver_module {

void input_driver(const std::string& /*inputfilenamec*/, bool /*inputfilenamegivenl*/,
                  const std::string& /*databasefilenamec*/, bool /*databasefilenamegivenl*/) {
    // First step: parse the input file against the keyword definitions
    // (read_and_analyze_input with the name, its flag and "definitions not
    // yet built"). The parser is not part of this build yet.
    not_available("read_and_analyze_input");
}

} // namespace sq3::input_driver_module
