// Stand-ins for run-wide values whose readers are not in this build yet: the
// domain dimension of the simulation domain and the length scaling factor.
// They go as soon as their own modules exist.
#pragma once

namespace sq3::module_common_masks {
extern int domain_dimension; // 1, 2 or 3; 0 until the domain has been read
} // namespace sq3::module_common_masks

namespace sq3::mod_input_scaling {
extern double l0; // length scaling factor
} // namespace sq3::mod_input_scaling

#include <string>
#include <string_view>

namespace sq3 {
// Database accessors (integer and text values).
void d_get_spec_datab_in(std::string_view keyword, bool newl, std::string_view specifier, bool cont,
                         int& value, bool& present, int& line_number, bool& last);
void d_get_spec_datab_ca(std::string_view keyword, bool newl, std::string_view specifier, bool cont,
                         std::string& value, bool& present, int& line_number, bool& last);
} // namespace sq3
