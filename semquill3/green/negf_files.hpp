// The text files of the NEGF mode: each is created anew (an existing one is
// replaced) and its tables are written in the mode's one column format,
// "(3000(1X,E12.6))".
#pragma once

#include "common/fortran_format.hpp"

#include <fstream>
#include <initializer_list>
#include <span>
#include <string>

namespace sq3::negf_files {

// Creates (or empties) the file; a file that cannot be created stops the run
// with a message that names it.
std::ofstream replace_file(const std::string& name);
// Creates the file empty and closes it again.
void create_empty(const std::string& name);
// One table row: every value in E12.6 after a blank.
void write_row(std::ofstream& f, std::span<const fortran_format::item> values);
void write_row(std::ofstream& f, std::initializer_list<fortran_format::item> values);

} // namespace sq3::negf_files
