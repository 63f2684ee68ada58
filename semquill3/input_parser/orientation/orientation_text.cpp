/*
 * Builds message lines from a text, a row of values and a closing text. The public overloads of
 * joined accept mixed items, integers or reals and share one template, which converts the values
 * to text one by one; line writes the result. material_number uses the same lines to report a
 * number that names no material.
 */
#include "input_parser/orientation/orientation_text.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"

namespace sq3::orientation_text {

namespace {

// Numbers come back without leading blanks, since join sets the separators itself.
std::string value_text(const fortran_format::item& v) {
    using kind = fortran_format::item::kind;
    switch (v.k) {
    case kind::int32:
    case kind::int64:
        return fortran_format::format_i(v.i, 0);
    case kind::real8:
        return fortran_format::free_real(v.r);
    case kind::real4:
        return fortran_format::free_real(v.r, true);
    default:
        // Drops the first character of the list-directed record, its leading blank.
        return fortran_format::free_format({v}).substr(1);
    }
}

template <class Values> std::string join(std::string_view text, const Values& values, std::string_view tail) {
    // A blank goes before each value, unless the text ends in one already.
    std::string s(text);
    for (const auto& v : values) {
        // "You specified" with the value 2 and the tail " lattice constants." gives "You specified
        // 2 lattice constants."; the tail gets no blank of its own. An empty text makes the line
        // start with a blank.
        if (s.empty() || s.back() != ' ') s += ' ';
        s += value_text(fortran_format::item(v));
    }
    s += tail;
    return s;
}

} // namespace

std::string joined(std::string_view text, std::initializer_list<fortran_format::item> values,
                   std::string_view tail) {
    return join(text, values, tail);
}
std::string joined(std::string_view text, std::span<const int> values, std::string_view tail) {
    return join(text, values, tail);
}
std::string joined(std::string_view text, std::span<const double> values, std::string_view tail) {
    return join(text, values, tail);
}

void line(std::string_view text, std::initializer_list<fortran_format::item> values, std::string_view tail) {
    out::line(joined(text, values, tail));
}
void line(std::string_view text, std::span<const int> values, std::string_view tail) {
    out::line(joined(text, values, tail));
}
void line(std::string_view text, std::span<const double> values, std::string_view tail) {
    out::line(joined(text, values, tail));
}

int material_number(block_entries::entries& e, int n, std::string_view head) {
    // Zero lies outside the valid range, so if get leaves the number untouched the entry is
    // refused below.
    int number = 0;
    e.get("material-number", number);
    if (number < 1 || number > n) {
        out::line(head);
        out::line("The material-number of this entry names no material.");
        line("material-number     =", {number});
        line("number of materials =", {n});
        out::line("Keyword   : " + e.keyword());
        out::line("Specifier : material-number");
        line("Line      :", {e.line()});
        stop();
    }
    return number;
}

} // namespace sq3::orientation_text
