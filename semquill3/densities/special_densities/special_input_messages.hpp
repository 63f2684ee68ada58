// The located messages of the bound-state and dot-layer readers: a line of
// asterisks, the message, then keyword, specifier and input line.
#pragma once

#include <string_view>

namespace sq3::special_input_messages {

void asterisks();
// "keyword:", "specifier:" (each padded to 40 characters) and "line in input file:".
void place(std::string_view keyword, std::string_view specifier, int line);
// A missing required specifier: the asterisk line (when asked), the message, the place; stops.
[[noreturn]] void missing(bool with_asterisks, std::string_view message, std::string_view keyword,
                          std::string_view specifier, int line);

} // namespace sq3::special_input_messages
