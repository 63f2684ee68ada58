/*
 * Prints the hints, warnings and error reports of the input sections and interprets their yes/no
 * words. Hints and warnings return to the caller, who goes on with a value of its own, while the
 * strict readers and the count checks end the run. The place in each report comes from the
 * section, whose line number is shared between section walks and changes with later fetches.
 */
#include "green/negf_input_keys.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"

namespace sq3::input_driver_mod::keys {

namespace {

// Width of the text values of the reader; a wrong entry is shown at it.
constexpr std::size_t value_width = 89;

// The label sets differ only in the blanks after the colons, which are part of the printed text.
constexpr block_entries::place_labels plain = {"Line:", "Keyword:", "Specifier:"};
constexpr block_entries::place_labels after_double = {"Line:", "Keyword:  ", "Specifier:"};
constexpr block_entries::place_labels after_acoustic = {"Line: ", "Keyword: ", "Specifier:  "};

void place_with(const section& s, const block_entries::place_labels& labels) {
    block_entries::place_lines(s.line(), s.keyword(), s.specifier(), labels);
}

} // namespace

void hint_block(const section& s, hint kind) {
    switch (kind) {
    case hint::integer:
        out::print({"Input for this flag should be an integer value."});
        place_with(s, plain);
        break;
    case hint::real:
        out::print({"Input for this flag should be a double value."});
        place_with(s, after_double);
        break;
    case hint::yes_no:
        out::print({"Input for this flag should either 'yes' or 'no'."});
        place_with(s, plain);
        break;
    case hint::no_yes:
        out::print({"Input for this flag should be either 'no' or 'yes'."});
        place_with(s, plain);
        break;
    case hint::acoustic:
        out::print({"Input for this flag should either 'elastic', 'inelastic' or 'no'."});
        out::print({"Additional option for debugging purposes: 'both'"});
        place_with(s, after_acoustic);
        break;
    }
}

void place(const section& s) {
    place_with(s, plain);
}

// The line is a parameter because s.line() moves on with later fetches; a caller can thus name the
// line of a value read earlier.
std::string where(const section& s, int line) {
    return " (line " + std::to_string(line) + " of " + std::string(block_entries::input_file()) + ", " +
           s.keyword() + ")";
}

// Only these three spellings count, so a word such as "yEs" is neither yes nor no.
bool is_yes(std::string_view value) {
    return value == "yes" || value == "Yes" || value == "YES";
}

bool is_no(std::string_view value) {
    return value == "no" || value == "No" || value == "NO";
}

// Only reports: the caller has already chosen the meaning and passes its name in taken. "periodic"
// is accepted in lower case only.
void other_word_as(const section& s, std::string_view value, std::string_view taken, bool periodic) {
    if (is_yes(value) || is_no(value) || (periodic && value == "periodic")) return;
    out::print({"Warning: " + s.specifier() + " = " + std::string(value) + " (line " +
                std::to_string(s.line()) + ", " + s.keyword() + ") is neither yes nor no: taken as " +
                std::string(taken) + "."});
}

bool strict_yes_no(const section& s, const std::string& value) {
    if (is_yes(value)) return true;
    if (is_no(value)) return false;
    std::string shown = value;
    // Short entries are padded with blanks to the reader's width, so "maybe" gets 84 of them. The
    // size test keeps resize from cutting a longer entry.
    if (shown.size() < value_width) shown.resize(value_width, ' ');
    out::print({"Unexpected entry found in input file."});
    out::print({"Input for this flag should either 'yes' or 'no'."});
    out::print({" line: ", s.line()});
    out::print({" keyword:  ", s.keyword()});
    out::print({" specifier: ", s.specifier()});
    out::print({"Your wrong entry was: ", shown});
    stop();
}

bool strict_yes_no_own(const section& s, const std::string& value) {
    if (is_yes(value)) return true;
    if (is_no(value)) return false;
    out::print({"Input for this flag must be 'yes' or 'no'."});
    block_entries::place_lines(s.line(), s.keyword(), s.specifier(), block_entries::labels::compact);
    stop();
}

// Makes no comparison itself, so it must be called only once the value is known to be too small.
void below_minimum(const section& s, int value, int minimum) {
    out::print({"Error input_start: Expected integer value for"});
    out::print({"keyword:  ", s.keyword()});
    out::print({"specifier: ", s.specifier()});
    out::print({"should be >= " + std::to_string(minimum) + "."});
    out::print({"Your value was: ", value});
    stop();
}

void check_count(const section& s, const std::vector<double>& values, std::size_t expected) {
    // Only the number of values is compared; their contents are not examined.
    if (values.size() == expected) return;
    out::print({"keyword:  ", s.keyword()});
    out::print({"specifier: ", s.specifier()});
    out::print({"Size of array that was read in = ", static_cast<int>(values.size())});
    out::print({"However, expected size is '" + std::to_string(expected) + "'. Please adjust your values."});
    stop();
}

std::string as_directory(std::string_view name) {
    std::string d(name);
    // An empty name stays empty, since a lone separator would turn a relative file name into one
    // at the root. Either kind of slash at the end is accepted, so "out/" is unchanged while "out"
    // gains the platform's separator.
    if (!d.empty() && d.back() != '/' && d.back() != '\\')
        d += system_specific_module::currentsystem.dirseparatorc;
    return d;
}

} // namespace sq3::input_driver_mod::keys
