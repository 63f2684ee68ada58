// The zero-padded integer texts under the module name the input readers use.
// They live in common/ (common/zero_padded_integer.hpp), so that the dates and
// directory names of the ground floor need nothing from the parser.
#pragma once

#include "common/zero_padded_integer.hpp"

namespace sq3::mod_int_to_char999 {

using zero_padded_integer::int_to_char;
using zero_padded_integer::int_to_char9;
using zero_padded_integer::int_to_char99;
using zero_padded_integer::int_to_char999;
using zero_padded_integer::int_to_char9999;
using zero_padded_integer::int_to_char99999;
using zero_padded_integer::int_to_char999999;
using zero_padded_integer::int_to_char9999999;

} // namespace sq3::mod_int_to_char999
