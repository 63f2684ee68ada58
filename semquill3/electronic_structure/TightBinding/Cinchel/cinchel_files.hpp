// The two text forms of the cinchel input files.
//
// Groups ("$name" or "&name" ... "/", "$end" or "&end"): assignments of
// declared variables, names compared without regard to case, array elements
// by index (first index fastest), "r*v" repeats, empty values that leave an
// element unchanged, reals with E or D exponents, logicals T/F, texts in
// quotes; "!" starts a comment. Each group is searched from the start of its
// file.
//
// Tables (" $name" ... " $end"): a header whose name stands from column 3 on,
// with a marker character in column 2; the table ends at the next line with
// the same marker in column 2. Lines are read as 256 columns; every scanned
// line must be blank in columns 255 and 256. Each data line holds one entry
// in list form.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sq3::cinchel {

// A variable a group declares: its name, its storage (all elements, first
// index fastest) and, for arrays, its extents. Texts are kept at `length`
// characters, blank padded.
struct nl_text {
    std::span<std::string> values;
    int length;
};
struct nl_logical {
    std::span<char> values; // 0 or 1
};
struct nl_variable {
    std::string name;
    std::variant<std::span<int>, std::span<double>, nl_logical, nl_text> storage;
    std::vector<int> extents; // empty: a scalar (storage of one element)
};

enum class nl_status { ok, missing, faulty };

// Reads group `group` of `text` (a whole file) into `variables`. Variables
// the group does not assign keep their values. On `faulty`, `detail` names
// the line, the variable and the value.
struct nl_outcome {
    nl_status status = nl_status::ok;
    std::string detail;
};
nl_outcome read_group(std::string_view text, std::string_view group, std::span<const nl_variable> variables);

// The whole text of a file, or nothing when it cannot be opened.
std::optional<std::string> file_text(const std::string& filename);

// Locates table `name` in `filename`: the number of lines strictly between
// header and end line and the header's line number. Prints " Reading file: "
// and the name. A missing header or end line, or text in columns 255-256,
// stops the run with its message.
struct table_place {
    int data_lines = 0;
    int header_line = 0;
};
table_place inputlist_check(const std::string& filename, std::string_view name);

// The data lines of a table that are not blank, with their position among
// the table's lines (from 1) and their 256 columns.
struct table_row {
    int position = 0;
    int line = 0;
    std::string text;
};
std::vector<table_row> read_table(const std::string& filename, std::string_view name);

// The items of one entry in list form: separated by blanks or a comma,
// texts bare or quoted, a slash ends the items early.
struct list_items {
    std::vector<std::string> items;
    bool slash = false;
};
list_items split_list(std::string_view line);

// Conversions of one item; false when the item is not of that form.
bool parse_int(std::string_view s, int& value);
bool parse_real(std::string_view s, double& value);

// A name list (five-character names) ends at its first entry whose first
// character is blank; a list without such an entry stops the run.
int char_array_nonblank(std::span<const std::string> names);

} // namespace sq3::cinchel
