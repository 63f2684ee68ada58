// The reader of the input file: reads the file named by the caller (or the
// default name of "keywords.in"), checks its keyword blocks and specifiers
// against the definitions of "keywords.in" and fills the collected input that
// every input reader of the program queries through the accessors.
#pragma once

#include <string_view>

namespace sq3 {

// Reads and analyses the input file. With `second_entry` set the definitions
// of an earlier call are reused and the collected input is rebuilt from the
// file as it is now. Any error in the file ends the run with its report.
void read_and_analyze_input(std::string_view input_filename, bool name_given, bool second_entry);

} // namespace sq3
