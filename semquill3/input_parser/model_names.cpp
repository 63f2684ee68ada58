/*
 * Looks up model names from the input in lists taken from the database and ends the run on a name
 * that is not listed. Names are cut and trimmed before comparison, so the list entries must
 * already be stored in that form. The check over a whole keyword block reads each name, looks it
 * up and reports the first failure with its line.
 */
#include "input_parser/model_names.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/text_util.hpp"

#include <algorithm>

namespace sq3::model_names {

std::string_view field(std::string_view name) {
    // Trimming comes after the cut, so blanks just before the 40-character limit go too.
    return input_parser::rtrim(name.substr(0, std::min(name.size(), name_width)));
}

int number_of(const name_list& list, std::string_view name) {
    // The comparison is exact, including case. A listed entry numbered 0 looks like a miss here;
    // known() tells the two apart.
    const std::string_view n = field(name);
    for (const auto& entry : list)
        if (entry.name == n) return entry.number;
    return 0;
}

bool known(const name_list& list, std::string_view name) {
    const std::string_view n = field(name);
    return std::any_of(list.begin(), list.end(), [&](const named_number& entry) { return entry.name == n; });
}

bool get_name(block_entries::entries& e, std::string_view specifier, std::string& name) {
    // Clearing first keeps a name from an earlier call from surviving when the specifier is
    // absent.
    name.clear();
    if (!e.get(specifier, name)) return false;
    if (name.size() > name_width)
        input_parser::too_long_input("value", block_entries::input_file(), e.line(), e.keyword(), specifier,
                                     name_width, name.size());
    return true;
}

void unknown_name(std::string_view what, std::string_view name, std::string_view keyword,
                  std::string_view specifier, int line, const name_list* possible) {
    out::print({input_parser::cat(what, " >", input_parser::rtrim(name), "< unknown to database.")});
    out::print({input_parser::cat("Corresponding keyword is  : ", keyword)});
    out::print({input_parser::cat("Corresponding specifier is: ", specifier)});
    out::print({"Last input found in line number = ", line});
    out::print({"Tja, der Bauer frisst nur was er kennt :-)"});
    if (possible) {
        out::print({"Possible methods are:"});
        for (const auto& n : *possible)
            out::print({n.name});
    }
    stop();
}

void check_entry_names(std::string_view keyword, std::string_view specifier, const name_list& list,
                       std::string_view what) {
    for (block_entries::entries e(keyword); e.next();) {
        int number = 0;
        if (!e.get("model-number", number)) continue;
        // Keeps the model number's line for the report in case the entry has no name.
        int line = e.line();
        std::string name;
        if (get_name(e, specifier, name)) line = e.line();
        // An absent name is looked up as an empty string, so it ends the run unless the list holds
        // an empty name.
        if (!known(list, name)) unknown_name(what, name, keyword, specifier, line);
    }
}

} // namespace sq3::model_names
