// The creation of the record arrays of the alloy profiles.
#pragma once

#include <string_view>

namespace sq3::mod_allocate_alloy_structures {

// Empties the record array of kind `function_number` and creates `count`
// records in it (0 or more, filled later by the kind's reader). The
// database's name of the kind must be the program's name of that number,
// else the run ends; so must the number be one of the 25 kinds.
void allocate_alloy_structures(int function_number, int count, std::string_view function_name);

} // namespace sq3::mod_allocate_alloy_structures
