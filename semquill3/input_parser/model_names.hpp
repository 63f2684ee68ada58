// The name lists by which the material database says which models a model
// input may name ("$quantum-models-electrons", "$transport-models", ...),
// and the look-up and the report of an input name that no list holds. The
// quantum-model and the current-model readers share them.
#pragma once

#include "input_parser/block_entries.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace sq3::model_names {

// Model and method names are compared by their first 40 characters.
inline constexpr std::size_t name_width = 40;

// One database list in entry order: a name (its first 40 characters) and its number.
struct named_number {
    std::string name;
    int number = 0;
};
using name_list = std::vector<named_number>;

// The name as the lists hold it: its first 40 characters, trailing blanks removed.
std::string_view field(std::string_view name);

// The number of the first entry whose name equals `name` (trailing blanks
// not counting); 0 when none does.
int number_of(const name_list& list, std::string_view name);
bool known(const name_list& list, std::string_view name);

// A name of a model or method entry of the input: at most 40 characters (a
// longer one ends the run with a located message); blank when absent.
bool get_name(block_entries::entries& e, std::string_view specifier, std::string& name);

// Ends the run on a name the database does not know: "<what> >name< unknown
// to database.", the keyword, the specifier and the line; then the names of
// `possible` when it is given.
[[noreturn]] void unknown_name(std::string_view what, std::string_view name, std::string_view keyword,
                               std::string_view specifier, int line, const name_list* possible = nullptr);

// Every entry of `keyword` that gives a "model-number" names in `specifier` a
// name of `list`; the first that does not ends the run (unknown_name with
// `what`), each entry judged by its own name.
void check_entry_names(std::string_view keyword, std::string_view specifier, const name_list& list,
                       std::string_view what);

} // namespace sq3::model_names
