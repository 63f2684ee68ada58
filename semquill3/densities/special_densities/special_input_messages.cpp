/*
 * Prints located input errors and checks the numbering of block entries. Since missing never
 * returns, numbered_entries hands back a count only when the numbers run 1, 2, 3 and so on in
 * input order.
 */
#include "densities/special_densities/special_input_messages.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/block_entries.hpp"

#include <string>

namespace sq3::special_input_messages {

namespace {
// Longer text is kept whole, not cut to 40.
std::string padded40(std::string_view s) {
    std::string r(s);
    if (r.size() < 40) r.append(40 - r.size(), ' ');
    return r;
}
} // namespace

void asterisks() {
    out::print({"**********************************************"});
}

void place(std::string_view keyword, std::string_view specifier, int line) {
    out::print({"keyword:", padded40(keyword)});
    out::print({"specifier:", padded40(specifier)});
    out::print({"line in input file:", line});
}

void missing(bool with_asterisks, std::string_view message, std::string_view keyword,
             std::string_view specifier, int line) {
    if (with_asterisks) asterisks();
    out::print({message});
    place(keyword, specifier, line);
    stop();
}

int numbered_entries(std::string_view keyword, std::string_view separator) {
    using block_entries::entries;
    int count = 0;
    for (entries e(keyword); e.next();) {
        int number = 0;
        if (e.get(separator, number)) ++count;
    }
    int k = 0;
    // A second pass over the block, skipped when nothing was counted; entries without the
    // separator take no number.
    for (entries e(keyword); count > 0 && e.next();) {
        int number = 0;
        if (!e.get(separator, number)) continue;
        // Numbers 1, 3 stop at the second entry, where k is 2; a repeated number stops likewise.
        if (number != ++k)
            missing(false, "rate numbers have to be ordered from 1 .. n", keyword, separator, e.line());
    }
    return count;
}

} // namespace sq3::special_input_messages
