// What the readers of material interfaces, electrolytes, ions and atomic
// layers share: the framed report, the lines that name the place of the
// latest request, the check that a block numbers its entries 1 .. N, and the
// report of an inquiry function asked for a record its table does not hold.
//
// A report opens with the frame
//   !--------------------------------------------------------------!
//   ! Got troubles in SUBROUTINE <routine>.                        !
//   !--------------------------------------------------------------!
// and an empty line; its own lines follow in free format.
#pragma once

#include "input_parser/block_entries.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace sq3::reader_trouble {

void frame(std::string_view routine);

// " Last keyword  : ", " Last specifier: " and " Last line read: " of the
// walk's latest request.
void last_lines(const block_entries::entries& e);
void last_lines(std::string_view keyword, std::string_view specifier, int line);

// The place of a reader's latest request, kept for its reports, and the
// lines that name it: K " Last keyword  : ", K2 " Last keyword:   ", S " Last
// specifier: ", S2 " Last specifier:  ", L " Last line read: ".
struct place {
    std::string keyword, specifier;
    int line = 0;
    void from(const block_entries::entries& e);
    void k() const;
    void k2() const;
    void s() const;
    void s2() const;
    void l() const;
};

// A label followed by T or F per value, on one line.
void logicals_line(std::string_view label, const std::vector<bool>& values);

// The numbers one integer specifier gives the entries of a block.
struct numbering {
    int entries = 0;  // entries that give the number
    int smallest = 0; // the start value when no entry gives one
    int largest = 0;
    bool missing = false; // an entry lacks the number, or the block is absent
    // marked(k) from 1: some entry gives k; length max(entries, largest), or
    // `entries` when the largest number lies beyond both the entries and
    // largest_table, so that an input number never sizes the table.
    std::vector<bool> marked;
    static constexpr int largest_table = 1000;
    int twice = 0;            // the first number given by a second entry, 0 for none
    int twice_line = 0;       // the line of that second entry
    std::vector<int> numbers; // in entry order
    std::vector<int> lines;   // the input line of each
    // The place of the walk's last request, for the reports.
    std::string keyword, specifier;
    int line = 0;
    bool dense() const; // every position is marked
    // Whether marked holds a position for every number up to the largest.
    bool marks_all() const { return static_cast<long long>(marked.size()) >= largest; }
    // The report line of a numbering whose table is not kept: the largest
    // number and the count of entries.
    void beyond_table_line(std::string_view noun) const;
};

// Walks the block and collects the numbers up to the first entry without
// the specifier. `smallest_start` is the start of the running minimum.
// Numbers below 1 are counted but mark nothing.
numbering scan_numbers(std::string_view keyword, std::string_view specifier, int smallest_start);

// The numbering reports of the ion and layer readers: code 2 (the numbers
// are not 1 .. N) and code 3 (the smallest is not 1), for records called
// `noun` ("ion", "layer"), after the frame of `routine`. They end with the
// place lines of the numbering walk and stop the run.
[[noreturn]] void numbering_not_dense(std::string_view routine, std::string_view noun, const numbering& n);
[[noreturn]] void numbering_not_from_one(std::string_view routine, std::string_view noun, const numbering& n);

// The report of an inquiry function of the `noun` family ("ion",
// "electrolyte") asked for record n, which its table does not hold; code 1
// is the only defined one. The run goes on.
void unknown_record(std::string_view noun, int code, int n);

} // namespace sq3::reader_trouble
