/*
 * Prints which keyword the input file lacks and ends the run; require_keyword calls it once an
 * accessor call has reported line -1.
 */
#include "input_parser/common_input_parser/entry_walk.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"

#include <string>

namespace sq3::entry_walk {

void missing_keyword(std::string_view keyword) {
    out::print({"Couldn`t find keyword = " + std::string(keyword)});
    out::print({"The device needs this keyword, but it"});
    out::print({"doesn`t show up in your input file = " + std::string(input_file()) + " !"});
    out::line("");
    stop();
}

} // namespace sq3::entry_walk
