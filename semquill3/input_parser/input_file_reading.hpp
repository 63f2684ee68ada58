// Reading a file of the keyword language into its line queue: the file name
// is resolved through the keyword-definition file, and for the input file the
// macros and the optional find-and-replace group `macrofilename` are applied
// before tabs and comments are removed and empty lines dropped. When macros
// or the group were used, the expanded lines are written to the input file's
// name with ".no_macro" appended.
#pragma once

#include "input_parser/line_queue.hpp"
#include "input_parser/parser_source.hpp"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::input_parser {

// One text replacement of the group; an entry whose text to find is still
// "unrealistic_stringC" is left out.
struct find_and_replace_type {
    std::string stringtofindc = "unrealistic_stringC";
    std::string stringtoreplacec = "unrealistic_stringC";
};

inline constexpr int numberoffindreplace_max = 40;
inline constexpr std::size_t find_and_replace_width = 267;

struct macrofilename_type {
    std::string filename;
    std::array<find_and_replace_type, numberoffindreplace_max> find_and_replace;
};

// Reads the group "&macrofilename ... /" from the lines (everything in front
// of it is skipped); members not assigned keep their values. Returns false
// when the group is missing or not readable; `after` is then the index of the
// first line behind the line that closes the group.
bool read_macrofilename(const std::vector<std::string>& lines, std::string_view file,
                        macrofilename_type& group, std::size_t& after);
// Prints the group in its own format (debug output).
void print_macrofilename(const macrofilename_type& group);

// The name of the file to read: the first word of the first definition-file
// line that is not a comment and does not begin with "$", unless the caller
// gave a name. Prints the header line that names the file.
std::string getinputfilename(const parser_source& src, bool name_given, std::string_view given_name);

// Empties the queue and fills it from the input file; sets
// parameters::input_filenamec to the resolved name.
void queue_built_up(queue_type& queue);

} // namespace sq3::input_parser
