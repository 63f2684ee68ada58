// The messages of the alloy-profile readers and evaluators. Each opens with
// a frame naming the routine ("! Got troubles in SUBROUTINE <name>", padded
// to 63 characters and closed by "!"), an empty line, then its own lines;
// the run then ends (exit status 1). Values follow their text on the same
// line, in free format.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::alloy_messages {

// The frame; `title` is the whole title text, e.g.
// "! Got troubles in SUBROUTINE read_para_linear.".
void frame(std::string_view title);
inline std::string subroutine(std::string_view name) {
    return "! Got troubles in SUBROUTINE " + std::string(name);
}
inline std::string function(std::string_view name) {
    return "! Got troubles in FUNCTION " + std::string(name);
}

// The values in free format, each after one blank: " 0.20000000000000001 1".
std::string values(std::span<const double> v);
std::string values(std::span<const int> v);
std::string value(double v);
std::string value(int v);

// Writes the line as it stands, or the text and then `more`.
void line(std::string_view text);
void line(std::string_view text, std::string_view more);

// " Keyword  : $alloy-function" and " Specifier: <specifier>".
void keyword_line(std::string_view keyword = "$alloy-function");
void specifier_line(std::string_view specifier);

// Ends the run after the lines.
[[noreturn]] void end();

} // namespace sq3::alloy_messages
