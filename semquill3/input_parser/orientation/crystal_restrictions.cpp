/*
 * Fetches the entries that describe a crystal class from the database, checks them, and does the
 * index arithmetic that goes with them. miller_size and direction_cosines both go through
 * `unique`, which ends the run unless the block has exactly one entry and that entry holds the
 * value; the cosines can then be turned into a matrix by `metric`. The message functions print the
 * caller's head line first and finish with stop(), so code after a check can rely on the checked
 * value.
 */
#include "input_parser/orientation/crystal_restrictions.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/orientation/orientation_text.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace sq3::crystal_restrictions {

namespace {

using block_entries::entries;
using block_entries::source;

void keyword_lines(std::string_view keyword, std::string_view specifier) {
    out::line("Keyword   : " + std::string(keyword));
    out::line("Specifier : " + std::string(specifier));
}

// The value of the block's first entry, which must be its only one.
template <class T> T unique(const voice& v, std::string_view keyword, std::string_view specifier) {
    entries e(keyword, source::database);
    e.next();
    T value{};
    if (!e.get(specifier, value)) missing(v, keyword, specifier);
    // Entries are counted here, not values: a second entry ends the run even when it lacks the
    // specifier.
    if (e.next()) multiple(v, keyword, specifier);
    return value;
}

} // namespace

void missing(const voice& v, std::string_view keyword, std::string_view specifier) {
    out::line(v.head);
    out::line("Missing entry in database - without damaging even the db_keys");
    out::line("I should not arrive here");
    keyword_lines(keyword, specifier);
    stop();
}

void multiple(const voice& v, std::string_view keyword, std::string_view specifier) {
    out::line(v.head);
    out::line("Multiple entries in database for a `unique` quantity.");
    out::line("If you want to make this program useless, proceed in that way.");
    keyword_lines(keyword, specifier);
    stop();
}

void wrong_size(const voice& v, int size, std::string_view keyword, std::string_view specifier) {
    out::line(v.head);
    out::line("Wrong amount of " + std::string(v.miller_word) + " indices for specified direction.");
    orientation_text::line("your size = ", {size});
    out::line("Remember: hkl-.... means I need 3 integers");
    out::line("          hkil-... means I need 4 integers");
    keyword_lines(keyword, specifier);
    stop();
}

void located(const voice& v, const std::string& what, std::string_view keyword, std::string_view specifier,
             int line) {
    out::line(v.head);
    out::line(what);
    keyword_lines(keyword, specifier);
    orientation_text::line("Line      : ", {line});
    stop();
}

void all_zero(const voice& v, std::string_view keyword, std::string_view specifier, int line) {
    located(v, "At least one " + std::string(v.miller_word) + " index should differ from zero - isn`t it.",
            keyword, specifier, line);
}

void hkil_rule(const voice& v, std::string_view keyword, std::string_view specifier, int line) {
    located(v, "For " + std::string(v.miller_word) + " indices hkil in WZ i = -(h+k) must be valid.", keyword,
            specifier, line);
}

void too_few_cosines(const voice& v, int size, std::string_view keyword) {
    out::line(v.head);
    orientation_text::line("You specified", {size}, " direction cosines. However,");
    out::line("I want 3 cosines: a1 a2, a2 a3 and a1 a3.");
    keyword_lines(keyword, "direction-cosines");
    stop();
}

int miller_size(const voice& v, std::string_view keyword, int indices) {
    const int size = unique<int>(v, keyword, "miller-size");
    if (size != indices) wrong_size(v, size, keyword, "miller-size");
    return size;
}

std::array<double, 3> direction_cosines(const voice& v, std::string_view keyword) {
    // The vector is read after the `entries` object inside `unique` is gone, so the pointer must
    // refer to storage that outlives that object.
    const auto* c = unique<const std::vector<double>*>(v, keyword, "direction-cosines");
    // More than three numbers pass, and those after the third are ignored.
    if (c->size() < 3) too_few_cosines(v, static_cast<int>(c->size()), keyword);
    return {at1(*c, 1), at1(*c, 2), at1(*c, 3)};
}

matrix3 metric(const std::array<double, 3>& c) {
    // c[2], not c[1], belongs at (1,3). Hexagonal cosines -0.5, 0, 0 give the rows (1, -0.5, 0),
    // (-0.5, 1, 0), (0, 0, 1).
    return {{{1.0, c[0], c[2]}, {c[0], 1.0, c[1]}, {c[2], c[1], 1.0}}};
}

// Asked index by index: a sum of magnitudes overflows at indices near the int limit.
bool all_zero(const std::vector<int>& indices) {
    // An empty list counts as all zero, since all_of is true on an empty range.
    return std::all_of(indices.begin(), indices.end(), [](int i) { return i == 0; });
}

bool breaks_hkil(const std::vector<int>& indices) {
    // Lists shorter than three never break the rule. The sum is taken in long long because ints
    // near the limit would overflow. [1 1 -2 0] sums to 0 and passes; [1 0 0 1] sums to 1 and
    // breaks it.
    return indices.size() >= 3 &&
           static_cast<long long>(at1(indices, 1)) + at1(indices, 2) + at1(indices, 3) != 0;
}

std::array<double, 3> three_index(const std::vector<double>& uvtw) {
    // The third basal vector is -(a1 + a2), so its share t is taken off both u and v: [2 -1 -1 0]
    // becomes [3 0 0], which lies along a1. The list must hold four numbers.
    return {at1(uvtw, 1) - at1(uvtw, 3), at1(uvtw, 2) - at1(uvtw, 3), at1(uvtw, 4)};
}

} // namespace sq3::crystal_restrictions
