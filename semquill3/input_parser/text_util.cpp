/*
 * Reports an input text that exceeds its fixed width, with its place in the input and both
 * lengths, and then ends the run.
 */
#include "input_parser/text_util.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"

namespace sq3::input_parser {

void too_long_input(std::string_view what, std::string_view file, int line_number, std::string_view keyword,
                    std::string_view specifier, std::size_t limit, std::size_t actual) {
    out::line("");
    out::print({error_banner});
    out::print({"Input too long: " + std::string(what) + " in file " + std::string(file)});
    out::print({"line number =", line_number});
    out::print({"keyword     = " + std::string(keyword)});
    out::print({"specifier   = " + std::string(specifier)});
    out::print({"At most " + std::to_string(limit) + " characters are allowed here, but " +
                std::to_string(actual) + " were given."});
    out::line("");
    // The header declares this function [[noreturn]], so control must not come back from this
    // call; returning would be undefined behaviour.
    stop();
}

} // namespace sq3::input_parser
