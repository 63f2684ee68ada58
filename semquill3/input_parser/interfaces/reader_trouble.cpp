/*
 * Supports input readers with a scan of numbered entries and with the text of their trouble
 * reports. scan_numbers only records what it finds in a numbering; the caller decides which defect
 * to report first, and how. A place keeps the reader's position so that it can be printed once the
 * entries object is out of reach. The functions for faulty numberings end the run, while
 * unknown_record prints and returns.
 */
#include "input_parser/interfaces/reader_trouble.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/doping/doping_reports.hpp"

#include <algorithm>
#include <string>
#include <unordered_set>

namespace sq3::reader_trouble {

void frame(std::string_view routine) {
    doping_reports::frame("! Got troubles in SUBROUTINE " + std::string(routine) + ".");
}

void last_lines(const block_entries::entries& e) {
    last_lines(e.keyword(), e.specifier(), e.line());
}

void last_lines(std::string_view keyword, std::string_view specifier, int line) {
    out::print({"Last keyword  : ", keyword});
    out::print({"Last specifier: ", specifier});
    out::print({"Last line read: ", line});
}

void place::from(const block_entries::entries& e) {
    keyword = e.keyword();
    specifier = e.specifier();
    line = e.line();
}
void place::k() const {
    out::print({"Last keyword  : ", keyword});
}
void place::k2() const {
    out::print({"Last keyword:   ", keyword});
}
void place::s() const {
    out::print({"Last specifier: ", specifier});
}
void place::s2() const {
    out::print({"Last specifier:  ", specifier});
}
void place::l() const {
    out::print({"Last line read: ", line});
}

void logicals_line(std::string_view label, const std::vector<bool>& values) {
    std::vector<fortran_format::item> items{std::string(label)};
    for (bool v : values)
        items.emplace_back(v);
    out::line(fortran_format::free_format(items));
}

// The test over the marks also holds for an empty table, so callers catch an input without entries
// beforehand by testing the smallest number.
bool numbering::dense() const {
    return marks_all() && std::all_of(marked.begin(), marked.end(), [](bool b) { return b; });
}

void numbering::beyond_table_line(std::string_view noun) const {
    out::print({"Largest " + std::string(noun) + " number = " + std::to_string(largest) + ", but only " +
                std::to_string(entries) + " entries."});
}

// Without entries, smallest keeps the value of smallest_start, so a caller that tests for 1 should
// pass some other value. The scan ends at the first entry without a number and sets missing; the
// results then cover the entries before it.
numbering scan_numbers(std::string_view keyword, std::string_view specifier, int smallest_start) {
    numbering n;
    n.smallest = smallest_start;
    block_entries::entries e(keyword);
    while (e.next()) {
        int k = 0;
        const bool given = e.get(specifier, k);
        // Set before the test, so that line also points at an entry whose number is missing.
        n.line = e.line();
        if (!given) {
            n.missing = true;
            break;
        }
        ++n.entries;
        n.smallest = std::min(n.smallest, k);
        n.largest = std::max(n.largest, k);
        n.numbers.push_back(k);
        n.lines.push_back(e.line());
    }
    n.keyword = e.keyword();
    n.specifier = e.specifier();
    // Limits the memory a single huge number can claim. The numbers 1, 2, 5 get five slots and the
    // marks T, T, F, F, T if 5 is within the limit; a largest number above both the limit and the
    // entry count leaves one slot per entry.
    const int slots = n.largest <= std::max(n.entries, numbering::largest_table)
                          ? std::max(n.entries, n.largest)
                          : n.entries;
    n.marked.assign(static_cast<std::size_t>(slots), false);
    // Repeats are found with a set and not with the marks, because numbers beyond the table have
    // no mark.
    std::unordered_set<int> seen;
    seen.reserve(n.numbers.size());
    for (std::size_t i = 0; i < n.numbers.size(); ++i) {
        const int k = n.numbers[i];
        // Numbers below 1 have no slot; they show up in smallest instead.
        if (k < 1) continue;
        // Keeps only the first repeat: 2, 1, 2, 1 records 2 and the line of the third entry. As k
        // is at least 1 here, 0 can mean that there is none.
        if (!seen.insert(k).second && n.twice == 0) {
            n.twice = k;
            n.twice_line = n.lines[i];
        }
        if (k <= slots) n.marked[static_cast<std::size_t>(k - 1)] = true;
    }
    return n;
}

// Prints the report and stops without testing anything, so the caller must have found the defect.
void numbering_not_dense(std::string_view routine, std::string_view noun, const numbering& n) {
    std::string capital(noun);
    // Works only for a noun that begins with a lower-case letter, such as "interface", which
    // becomes "Interface".
    if (!capital.empty()) capital[0] = static_cast<char>(capital[0] - 'a' + 'A');
    const std::string name(noun);
    frame(routine);
    out::print({"Detected inconsistent input:"});
    out::print({capital + " numbers must be specified in a way, that they"});
    out::print({"start at 1, are dense, unique, and ascending after sorting."});
    out::print({"What I have found is the following:"});
    out::print({"smallest " + name + " number = ", n.smallest});
    out::print({"largest  " + name + " number = ", n.largest});
    out::print({"total number " + name + "s   = ", std::max(n.entries, n.largest)});
    last_lines(n.keyword, n.specifier, n.line);
    stop();
}

void numbering_not_from_one(std::string_view routine, std::string_view noun, const numbering& n) {
    const std::string name(noun);
    frame(routine);
    out::print({"Found unexpected input for " + name + "-number. Minimum " + name + "-number"});
    out::print({"number must be >1<, however I found ", n.smallest});
    out::print({"Unique, ascending (after sort) numbering, starting at one"});
    out::print({"expected."});
    out::print({"Note: A value of 0 might also signal missing input."});
    last_lines(n.keyword, n.specifier, n.line);
    stop();
}

// Only code 1 leads to the report on the number n; any other code gives a notice that it is not
// defined.
void unknown_record(std::string_view noun, int code, int n) {
    const std::string name(noun);
    if (code != 1) {
        out::print({"Error in subroutine ERROR called by one of the " + name});
        out::print({"inquiry functions. Error number not defined."});
        return;
    }
    out::print({"Illegal call to an " + name + " inquiry function that"});
    out::print({"returns parameters for a certain " + name + ". The requested"});
    out::print({name + " is not known. Most likely, this is due to a misuse"});
    out::print({"of the function - missing input should have been detected"});
    out::print({"already earlier."});
    out::print({"This error call was due to " + name + " number ", n});
}

} // namespace sq3::reader_trouble
