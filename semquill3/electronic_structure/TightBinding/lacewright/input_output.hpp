// The reading layer of the engine's keyword-value data files: files are
// opened on numbered units (never the standard streams), an entry is found
// by its label searched from the top of the file, and a single integer or
// logical value is read behind "label =". Also the integer-to-text helpers of
// the engine's run-time formats.
//
// Label matching: only the blank separates; every run of blanks in a line,
// also one at its start, counts as one blank; a line matches when its first
// characters so reduced spell the label without its trailing blanks. A label
// therefore matches only from column 1, and the first matching line counts.
#pragma once

#include <fstream>
#include <string>
#include <string_view>

namespace sq3::lacewright {

// Opens `name` ("read": an existing file; "write": created, emptied when
// `replace`, else appended to) on the lowest free unit and returns the unit.
// Another mode opens nothing and still returns the unit. A failed open, or a
// name that is already open, prints its message and stops the run.
int open_file(std::string_view name, std::string_view mode, bool formatted, bool announce = true,
              bool replace = true);
// The stream of an open unit; a unit that is not open is a programming error.
std::fstream& unit_stream(int unit);
// Closes an open unit (nothing for a unit that is not open).
void close_file(int unit);

// Searches `label` from the top of the file of `unit`. Returns true when it
// is missing (the file then stands at its end). After a match the file
// stands at the start of the next line, or, with stay "no", right behind the
// label's last character.
bool label_in_file(int unit, std::string_view label, std::string_view stay = "");

// The integer / logical behind "label =" (the value may follow on later lines
// for the integer). A missing label or a value of the wrong kind prints the
// syntax-error lines naming `file` and `label` and stops the run.
int int_in_file(std::string_view file, int unit, std::string_view label);
bool flag_in_file(std::string_view file, int unit, std::string_view label);

// Decimal digits of n, left-justified in 10 characters; all blank for n <= 0.
std::string int_to_char(int n);
// The edit descriptor "i1" .. "i8" wide enough for n ("i8" below 0).
std::string int_format(int n);
// A format that writes the trimmed text, a blank and n in int_format(n) columns.
std::string write_int(std::string_view text, int n);

} // namespace sq3::lacewright
