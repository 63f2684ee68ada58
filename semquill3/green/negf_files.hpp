// The text files of the NEGF modes: each is created anew (an existing one is
// replaced) or, for a history that grows per energy or per pass, opened as an
// existing file at its end; tables are written in the modes' column format,
// "(3000(1X,E12.6))" unless a caller names another.
#pragma once

#include "common/fortran_format.hpp"
#include "common/result_stream.hpp"

#include <fstream>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace sq3::negf_files {

inline constexpr std::string_view row_format = "(3000(1X,E12.6))";

// Creates (or empties) the file; a file that cannot be created stops the run
// with a message that names the routine and the file.
result_stream replace_file(const std::string& name, std::string_view routine = "scattered_green");
// Creates the file empty and closes it again.
void create_empty(const std::string& name, std::string_view routine = "scattered_green");
// Opens an existing file positioned at its end; a missing file is not
// created but stops the run naming the routine and the file.
result_stream append_file(const std::string& name, std::string_view routine);
// Opens the file at its end, creating it when missing; a file that cannot be
// opened stops the run naming the routine and the file.
result_stream append_or_create(const std::string& name, std::string_view routine);
// One table row: every value in E12.6 after a blank (or in `format`).
void write_row(result_stream& f, std::span<const fortran_format::item> values,
               std::string_view format = row_format);
void write_row(result_stream& f, std::initializer_list<fortran_format::item> values);

} // namespace sq3::negf_files
