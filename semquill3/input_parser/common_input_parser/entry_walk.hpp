// Walks over the entries of a keyword of the input file or of the material
// database, the way the geometry readers read them: the first call of a pass
// starts at the keyword's first entry, every further call steps to the next
// entry, and the pass ends after the entry that the accessor reports as the
// keyword's last. A keyword missing altogether gives one pass step in which
// nothing is present (line -1).
#pragma once

#include "input_parser/d_get_spec_datab.hpp"
#include "input_parser/d_read_and_analyze_input.hpp"
#include "input_parser/get_spec_data.hpp"
#include "input_parser/parameters.hpp"

#include <string_view>

namespace sq3::entry_walk {

enum class source { input, database };

// One accessor call on the file of `from`.
template <class T>
void get(source from, std::string_view keyword, bool newl, std::string_view specifier, bool cont, T& value,
         bool& present, int& line, bool& last) {
    if (from == source::input)
        input_parser::get_spec_data(common_nodes::position, common_queues::collected_input,
                                    input_parser::input_file_source, keyword, newl, specifier, cont, value,
                                    present, line, last);
    else
        input_parser::get_spec_data(d_common_nodes::position, d_common_queues::collected_input,
                                    input_parser::database_source, keyword, newl, specifier, cont, value,
                                    present, line, last);
}

// One pass over all entries of the keyword: `step(present, line)` follows the
// read of `specifier` in every entry (further specifiers of the same entry
// may be read inside it with `again`). Returns the number of entries walked.
template <class T, class Step>
int each(source from, std::string_view keyword, std::string_view specifier, T& value, Step step) {
    bool newl = true, last = false, present = false;
    int line = 0, count = 0;
    while (!last) {
        get(from, keyword, newl, specifier, !newl, value, present, line, last);
        ++count;
        step(present, line);
        newl = false;
    }
    return count;
}

// Reads a further specifier of the current entry (neither flag set).
template <class T>
bool again(source from, std::string_view keyword, std::string_view specifier, T& value, int& line) {
    bool present = false, last = false;
    get(from, keyword, false, specifier, false, value, present, line, last);
    return present;
}

// A database quantity that must be given in exactly one entry: walks all
// entries, counts those that give it and keeps that value. `line` is the line
// last reported (-1 when the keyword is missing or nothing gave it).
template <class T>
int count_database_entries(std::string_view keyword, std::string_view specifier, T& value, int& line) {
    int found = 0;
    line = -1;
    T v = value;
    each(source::database, keyword, specifier, v, [&](bool present, int l) {
        if (!present) return;
        ++found;
        value = v;
        line = l;
    });
    return found;
}

// Ends the run when the input file has no entry of the keyword, asked with
// one of its specifiers of the kind of `T`: a device cannot do without it.
void missing_keyword(std::string_view keyword);
template <class T> void require_keyword(std::string_view keyword, std::string_view specifier) {
    T value{};
    bool present = false, last = false;
    int line = 0;
    get(source::input, keyword, true, specifier, false, value, present, line, last);
    if (line == -1) missing_keyword(keyword);
}

// The input file's name, for located messages.
inline std::string_view input_file() {
    return parameters::input_filenamec;
}

} // namespace sq3::entry_walk
