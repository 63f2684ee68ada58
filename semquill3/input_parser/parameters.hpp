// Run-wide state of the input-file reader: the file names of the reading,
// the second-entry flags, the definition queue of "keywords.in" and the
// collected input that the accessors serve.
#pragma once

#include "input_parser/collected_input.hpp"
#include "input_parser/keyword_definitions.hpp"

#include <string>

namespace sq3::parameters {

// Longest file name the reader takes.
inline constexpr std::size_t filename_width = 987;

extern std::string input_filename_newc; // the caller's name; "---" when none was given
extern bool input_filename_presentl;    // the caller gave a name
extern std::string input_filenamec;     // the input file actually read
// Copies of the second-entry flag of the reading, consumed by the specifier
// scan, the keyword scan and the start of the collected input.
extern bool secondentry_specl;
extern bool secondentry_keyl;
extern bool secondentry_inputbuiltupl;

// Puts every value of the module back to its value at program start.
void reset();

} // namespace sq3::parameters

namespace sq3::common_queues {

extern input_parser::keyword_queue keywords;
extern input_parser::input_key_queue collected_input;

// Puts every value of the module back to its value at program start.
void reset();

} // namespace sq3::common_queues
