// The two passes of a reader over its line queue. The keyword pass pairs the
// keyword occurrences into blocks and registers every opening keyword in the
// collected input; the value pass cuts every line into keyword segments,
// specifier assignments and value words, starts an entry at every separating
// specifier and hands each value word to the typed store.
#pragma once

#include "input_parser/line_queue.hpp"
#include "input_parser/reader_family.hpp"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::input_parser {

// A keyword word of a line: "$" at `start`, last character at `end` (1-based).
struct key_position {
    int start;
    int end;
};

// A specifier assignment of a line: the column of its "=" and of the first
// character of its name (0 when no name stands in front of the "=").
struct spec_position {
    int equal;
    int start;
};

// Every "$" of the line starts a keyword word that runs to the next blank.
std::vector<key_position> key_positions(std::string_view line);

// The assignments of a line; when the next line begins with "=", the line's
// last word is the name of one more assignment.
std::vector<spec_position> spec_positions(std::string_view line, std::string_view next_line);

// Where a column of a line stands in the keyword structure, for reports on
// lines that are not in the line queue yet (macro expansion, find and
// replace): the keyword opened last in the lines in front of it and in the
// line up to the column ("-" before the first), and the specifier named last
// ("-" when none). Lines are taken as read: tabs count as blanks, text from
// the comment sign on is left out, and so are lines whose first non-blank
// character is `skip_character` (macro lines).
struct text_place {
    std::string keyword = "-";
    std::string specifier = "-";
};
text_place place_in_lines(std::span<const std::string> lines, std::size_t line_index, std::size_t column,
                          char comment_sign, char skip_character = '\0');

// What the keyword pass found.
struct keyword_pass_result {
    int count = 0;            // keyword occurrences in the file
    bool all_defined = true;  // every keyword is defined
    std::string last_keyword; // the file's last keyword word
    // Where the pairing of the keywords first fails: a keyword left open (the
    // next keyword opens before its "$end_" line, or the file ends), or an
    // "$end_" line that closes no keyword (none is open, or another one).
    // Line 0 where none fails.
    struct pairing_fault {
        std::string keyword;
        int line = 0;
        // Left open: the keyword that opens before the end line, "" at the end
        // of the file. An end line that closes nothing: the keyword open there, "" for none.
        std::string other;
        int other_line = 0;
        bool stray_end = false; // `keyword` is an end line that closes nothing
    };
    pairing_fault pairing;
};

keyword_pass_result keyword_pass(reader_family& fam, const queue_type& lines, bool& start_afresh);

// Message 2, 3 or 4 of the keyword pass's verdict, when one applies; ends the
// run then. With undefined keywords but a complete pairing, the value pass
// first runs as a check over the blocks of the defined keywords, so that
// invalid specifiers are listed as well before the run ends.
void keyword_pass_verdict(reader_family& fam, const queue_type& lines, const keyword_pass_result& result);

// The value pass. With `store` false it only checks (no entries, no values).
void value_pass(reader_family& fam, const queue_type& lines, const keyword_pass_result& result,
                bool store = true);

// Every keyword defined as required must occur in the file (message 12).
void check_required_keywords(const reader_family& fam);

} // namespace sq3::input_parser
