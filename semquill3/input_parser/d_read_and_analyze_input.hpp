// The reader of the material database: finds the database through "db_keys.in"
// (or takes the name given on the command line), checks its keyword blocks and
// specifiers against the definitions of "db_keys.in" and fills the collected
// database input that the database accessors serve for the rest of the run.
//
// It shares the line queue, the definition queue, the line scan, the typed
// values and the store with the input-file reader; what differs is carried by
// `input_parser::database_source`: lines of 267 columns, texts of 89
// characters, no macros, and "database" in the reports.
#pragma once

#include "input_parser/collected_input.hpp"
#include "input_parser/keyword_definitions.hpp"
#include "input_parser/line_queue.hpp"

#include <string>
#include <string_view>

namespace sq3::d_parameters {

// Longest database file name the reader takes.
inline constexpr std::size_t filename_width = 987;

extern bool input_filename_presentl;    // the command line named the database
extern std::string input_filename_newc; // that name; "---" when none was given
extern std::string input_filenamec;     // the database file actually read

// Puts every value of the module back to its value at program start.
void reset();

} // namespace sq3::d_parameters

namespace sq3::d_common_queues {

extern input_parser::keyword_queue keywords;          // the definitions of "db_keys.in"
extern input_parser::input_key_queue collected_input; // the analysed database

// Puts every value of the module back to its value at program start.
void reset();

} // namespace sq3::d_common_queues

namespace sq3 {

// Reads and analyses the material database, once per run. Any error in
// "db_keys.in" or in the database ends the run with its report.
void d_read_and_analyze_input(std::string_view database_name, bool database_given);

} // namespace sq3

namespace sq3::input_parser {

// Empties the queue and fills it with the kept lines of the database file
// (tabs turned into blanks, comments and empty lines dropped); sets
// d_parameters::input_filenamec to the resolved name.
void d_queue_built_up(queue_type& queue);

} // namespace sq3::input_parser
