// The located messages of the bound-state and dot-layer readers: a line of
// asterisks, the message, then keyword, specifier and input line; and the
// count and numbering check of their numbered entries.
#pragma once

#include <string_view>

namespace sq3::special_input_messages {

void asterisks();
// "keyword:", "specifier:" (each padded to 40 characters) and "line in input file:".
void place(std::string_view keyword, std::string_view specifier, int line);
// A missing required specifier: the asterisk line (when asked), the message, the place; stops.
[[noreturn]] void missing(bool with_asterisks, std::string_view message, std::string_view keyword,
                          std::string_view specifier, int line);

// The entries of a numbered block: how many carry the separating specifier;
// the k-th of them must carry the value k, else the run stops.
int numbered_entries(std::string_view keyword, std::string_view separator);

} // namespace sq3::special_input_messages
