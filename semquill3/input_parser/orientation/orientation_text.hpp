// Message lines of the crystal-orientation readers: a text and the values
// that follow it on the same line, each after one blank in the width it
// needs (integers as they are, reals in list-directed form); a text that
// ends in a blank already takes the value right after it.
#pragma once

#include "common/fortran_format.hpp"
#include "input_parser/block_entries.hpp"

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace sq3::orientation_text {

// The text, the values and the closing text, as one line.
std::string joined(std::string_view text, std::initializer_list<fortran_format::item> values,
                   std::string_view tail = "");
std::string joined(std::string_view text, std::span<const int> values, std::string_view tail = "");
std::string joined(std::string_view text, std::span<const double> values, std::string_view tail = "");

// Writes that line.
void line(std::string_view text, std::initializer_list<fortran_format::item> values,
          std::string_view tail = "");
void line(std::string_view text, std::span<const int> values, std::string_view tail = "");
void line(std::string_view text, std::span<const double> values, std::string_view tail = "");

// The "material-number" of the "$material" entry the walk stands on. A
// number outside 1 to n names no material: the run ends with `head`, the
// number and the place of the value.
int material_number(block_entries::entries& e, int n, std::string_view head);

} // namespace sq3::orientation_text
