// The ways the engine ends a run on bad data or exhausted memory. Each prints
// its message to the log and stops the run (exit status 1).
#pragma once

#include <string_view>

namespace sq3::lacewright {

// A syntax or data error of a data file, selected by its kind ("missing",
// "not integer", "not logical", "bad pairs", "bad index", "bad name",
// "bad file", "bad point", "bad strains", "bad type"); an unknown kind stops
// without a message.
[[noreturn]] void read_errors(std::string_view kind, std::string_view file, std::string_view list);
// An allocation failed: names the module, the routine and the variable.
[[noreturn]] void alloc_error(std::string_view module, std::string_view routine, std::string_view variable);
// A fixed size limit is too small ("exceed limit") or a star has only zero
// distances ("zero distance"); another kind stops without a message.
[[noreturn]] void lattice_errors(std::string_view kind, std::string_view name, int value);

} // namespace sq3::lacewright
