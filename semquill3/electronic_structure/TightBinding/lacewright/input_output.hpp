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

// The line (from 1) of the label that label_in_file last found on `unit`.
int label_line(int unit);

// One free-format read on an open unit, from where the file stands: items
// are separated by blanks, commas or line ends, a read goes on over as many
// lines as it needs, a text item may be quoted with ' or ", and a slash ends
// the read (the items after it keep their values). `line` is the line the
// file stands on. A value of the wrong kind, or a file that ends before the
// read is complete, prints a read error naming the file, the line, `label`
// and the value, and stops the run. finish() skips the rest of the line, so
// that the next read starts on a new line.
class free_read {
  public:
    free_read(int unit, std::string_view file, std::string_view label, int line);
    double real();
    int integer();
    std::string text(std::size_t width);
    // As above, false instead of the stop (the value is then unchanged).
    bool try_real(double& value);
    bool try_integer(int& value);
    bool try_text(std::string& value, std::size_t width);
    void finish();
    int line() const { return line_; }

  private:
    // The next item; false at the end of the file or after a slash.
    bool next_item(std::string& item);
    [[noreturn]] void fail(std::string_view kind) const;
    std::istream& in_;
    std::string file_;
    std::string label_;
    int line_;
    bool ended_ = false; // a slash ended the read
    bool at_end_ = false;
    std::string last_item_; // the item read last, named by a read error
};

// A stage's title: an empty line, "***", an empty line and the title.
void stage_title(std::string_view title);

// Decimal digits of n, left-justified in 10 characters; all blank for n <= 0.
std::string int_to_char(int n);
// The edit descriptor "i1" .. "i8" wide enough for n ("i8" below 0).
std::string int_format(int n);
// A format that writes the trimmed text, a blank and n in int_format(n) columns.
std::string write_int(std::string_view text, int n);

} // namespace sq3::lacewright
