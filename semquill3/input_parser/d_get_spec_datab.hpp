// The typed accessors of the material database: the twins of the input-file
// accessors get_spec_data_in ... _xdar, on the collected database input and
// with a position of their own, so that a reader may interleave database and
// input-file requests. The stepping contract (new, cont, present, line, last)
// is the same; character values hold at most 89 characters, and the reports
// name the database.
#pragma once

#include "input_parser/get_spec_data.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace sq3::d_common_nodes {

// The position of the database accessors.
extern input_parser::accessor_position position;

// Puts every value of the module back to its value at program start.
void reset();

} // namespace sq3::d_common_nodes

namespace sq3 {

void d_get_spec_datab_in(std::string_view keyword, bool newl, std::string_view specifier, bool cont,
                         int& value, bool& present, int& line_number, bool& last);
void d_get_spec_datab_xs(std::string_view keyword, bool newl, std::string_view specifier, bool cont,
                         float& value, bool& present, int& line_number, bool& last);
void d_get_spec_datab_xd(std::string_view keyword, bool newl, std::string_view specifier, bool cont,
                         double& value, bool& present, int& line_number, bool& last);
void d_get_spec_datab_ca(std::string_view keyword, bool newl, std::string_view specifier, bool cont,
                         std::string& value, bool& present, int& line_number, bool& last);
void d_get_spec_datab_lo(std::string_view keyword, bool newl, std::string_view specifier, bool cont,
                         bool& value, bool& present, int& line_number, bool& last);
void d_get_spec_datab_inar(std::string_view keyword, bool newl, std::string_view specifier, bool cont,
                           const std::vector<int>*& value, bool& present, int& line_number, bool& last);
void d_get_spec_datab_xsar(std::string_view keyword, bool newl, std::string_view specifier, bool cont,
                           const std::vector<float>*& value, bool& present, int& line_number, bool& last);
void d_get_spec_datab_xdar(std::string_view keyword, bool newl, std::string_view specifier, bool cont,
                           const std::vector<double>*& value, bool& present, int& line_number, bool& last);

} // namespace sq3
