// Checking value words against the kind of their specifier, converting them
// and storing them in the last entry of their keyword.
#pragma once

#include "input_parser/collected_input.hpp"
#include "input_parser/reader_family.hpp"

#include <string>
#include <string_view>

namespace sq3::input_parser {

struct converted_value {
    value_kind kind = value_kind::unknown;
    float xs = 0.0f;
    double xd = 0.0;
    int in = 0;
    std::string ca;
    bool lo = false;
};

// Checks `value` against the kind of `type_word` and converts it; `value` is
// left-adjusted in place (and for doubles gets "d" exponent letters, for
// logicals lowered letters, as the type report shows it). A text that breaks
// the kind's rules ends the run with the type report.
converted_value string_to_value(const reader_family& fam, std::string_view type_word, std::string& value,
                                int line_number, std::string_view keyword, std::string_view specifier);

// Stores one value word of `specifier` in the last entry of `keyword`.
void value_to_queue(reader_family& fam, std::string_view keyword, std::string_view specifier,
                    std::string value, int line_number);

// An assignment of `specifier` without a value word on its line: a list
// specifier is then given, with the values that later lines may add and
// otherwise with none (a list without values is not a missing list). Other
// kinds stay as they are; an unknown specifier has been reported already.
void list_assigned(reader_family& fam, std::string_view keyword, std::string_view specifier, int line_number);

// The number of values that list specifier `specifier` holds so far in the
// last entry of `keyword`; -1 where it is no list specifier.
int list_length(reader_family& fam, std::string_view keyword, std::string_view specifier);

} // namespace sq3::input_parser
