// Integers as fixed-width, zero-padded texts for numbered file and directory
// names and for dates. A value that does not fit its width stops the run, so
// that two files can never receive the same name by accident. The error
// messages name the routine the caller used ("int_to_char999").
#pragma once

#include <string>

namespace sq3::zero_padded_integer {

std::string int_to_char9(int i);       // 0 .. 9         -> "0"
std::string int_to_char99(int i);      // 0 .. 99        -> "07"
std::string int_to_char999(int i);     // 0 .. 999       -> "042"
std::string int_to_char9999(int i);    // 0 .. 9999      -> "0005"
std::string int_to_char99999(int i);   // 0 .. 99999     -> "00123"
std::string int_to_char999999(int i);  // 0 .. 999999    -> "000001"
std::string int_to_char9999999(int i); // 0 .. 9999999   -> "1234567"

// The decimal digits of 0 <= i < 1000000000 without padding ("0", "42").
std::string int_to_char(int i);

} // namespace sq3::zero_padded_integer
