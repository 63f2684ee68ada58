// A walk over the entries of one keyword block, of the input file or of the
// material database: the way every section reader reads its settings. The
// first fetch after next() moves to the next entry (the block's first one at
// the start), every further fetch reads the same entry. The walk remembers
// the specifier asked for last and the file line of the last value found,
// so that a reader can name the place of a bad or missing value.
//
//     entries e("$output-densities");
//     while (e.next()) {
//         std::string directory;
//         if (!e.get("destination-directory", directory)) continue;
//         ...
//     }
//
// A keyword the file does not hold gives one entry in which nothing is
// present. The walks of one file share the file's position: a walk of the
// database may run inside a walk of the input file and the other way round,
// but a walk must not run inside another walk of the same file, which it
// would move. After the last next() the walk still stands on the block's
// last entry, so further values of that entry can be fetched.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::block_entries {

enum class source { input_file, database };

class entries {
  public:
    explicit entries(std::string_view keyword, source from = source::input_file)
        : keyword_(keyword), from_(from) {}

    // Moves on to the next entry; false once the block's last entry was read
    // (or the file has no such block).
    bool next();

    // Each returns whether the current entry gives the specifier; only then
    // is the value written (a text is cleared first, an array pointer is
    // cleared when the entry does not give it). An array points into the
    // store and stays valid for the whole run.
    bool get(std::string_view specifier, int& value);
    bool get(std::string_view specifier, float& value);
    bool get(std::string_view specifier, double& value);
    bool get(std::string_view specifier, std::string& value);
    bool get(std::string_view specifier, bool& value);
    bool get(std::string_view specifier, const std::vector<int>*& value);
    bool get(std::string_view specifier, const std::vector<float>*& value);
    bool get(std::string_view specifier, const std::vector<double>*& value);

    const std::string& keyword() const { return keyword_; }
    source from() const { return from_; }
    // The specifier of the last fetch, and the line of the last value the
    // walk found: 0 before any, -1 when the file has no such block.
    const std::string& specifier() const { return specifier_; }
    int line() const { return line_; }
    // False once a fetch found that the file has no such block.
    bool found() const { return line_ != -1; }
    // The number of entries the walk has moved to; after the walk, the
    // number of entries of the block (1 for a missing block).
    int walked() const { return walked_; }

  private:
    template <class T> bool fetch(std::string_view specifier, T& value);

    std::string keyword_;
    source from_;
    std::string specifier_;
    int line_ = 0;
    int walked_ = 0;
    bool started_ = false; // the block's first entry has been asked for
    bool moving_ = false;  // the next fetch moves to the next entry
    bool last_ = false;    // the current entry is the block's last one
};

// Walks every entry of the keyword and counts the entries that give the
// specifier; `value` gets the value of the last of them and `line` its line
// (-1 when no entry gives it).
template <class T>
int count_given(std::string_view keyword, source from, std::string_view specifier, T& value, int& line) {
    entries e(keyword, from);
    int found = 0;
    line = -1;
    while (e.next()) {
        T v = value;
        if (!e.get(specifier, v)) continue;
        ++found;
        value = v;
        line = e.line();
    }
    return found;
}

// Ends the run when the input file has no block of the keyword, asked with
// one of its specifiers of the kind of `T`: a device cannot do without it.
[[noreturn]] void missing_keyword(std::string_view keyword);
template <class T> void require_keyword(std::string_view keyword, std::string_view specifier) {
    entries e(keyword);
    e.next();
    T value{};
    e.get(specifier, value);
    if (!e.found()) missing_keyword(keyword);
}

// The input file's name, for located messages.
std::string_view input_file();

// A text of the current entry that must fit its fixed width: a longer one
// stops the run with a located report (file, line, keyword, specifier), as a
// cut name or path would silently mean another. An absent one leaves
// `value` as it is.
bool get_text(entries& e, std::string_view specifier, std::string& value, std::size_t width);

// "yes", "Yes", "YES" give true, "no", "No", "NO" false, anything else nothing.
std::optional<bool> yes_no(std::string_view value);

// The labels of the three lines that name where a bad value stands.
struct place_labels {
    std::string_view line;
    std::string_view keyword;
    std::string_view specifier;
    bool padded = false; // keyword and specifier at their full 89-character width
};

// The label styles of the readers' located lines, by width of the labels.
namespace labels {
inline constexpr place_labels compact = {"Line: ", "Keyword:  ", "Specifier: "};
inline constexpr place_labels medium_short_line = {"Line: ", "Keyword:   ", "Specifier: "};
inline constexpr place_labels narrow = {"Line:     ", "Keyword:  ", "Specifier:"};
inline constexpr place_labels narrow_colons = {"Line     :", "Keyword  :", "Specifier:"};
inline constexpr place_labels medium = {"Line:      ", "Keyword:   ", "Specifier: "};
inline constexpr place_labels medium_lower = {"line:      ", "keyword:   ", "specifier: "};
inline constexpr place_labels medium_wide_specifier = {"Line:      ", "Keyword:   ", "Specifier:  "};
inline constexpr place_labels bare_lower = {"line:", "keyword:", "specifier:"};
inline constexpr place_labels wide_lower = {"line:          ", "keyword:       ", "specifier:     "};
inline constexpr place_labels wide = {
    "Line:                 ", "Keyword:              ", "Specifier:            "};
inline constexpr place_labels wide_short_line = {
    "Line:       ", "Keyword:             ", "Specifier:            "};

// The same labels with keyword and specifier padded to their full width.
constexpr place_labels padded(place_labels l) {
    l.padded = true;
    return l;
}
} // namespace labels

// Writes the line number, the keyword and the specifier with the labels;
// the first form those of the walk's last fetch.
void place_lines(const entries& e, const place_labels& labels);
void place_lines(int line, std::string_view keyword, std::string_view specifier, const place_labels& labels);

// Writes a label followed by the values in free format, on one line.
void values_line(std::string_view label, const std::vector<int>& values);
void values_line(std::string_view label, const std::vector<double>& values);

// Writes where the input file gives the nodes of the grid along one axis
// ("x-nodes", "y-nodes" or "z-nodes" of $grid-specification) and their
// values: the place named by a stop whose count those nodes give.
void place_grid_nodes(std::string_view specifier);
// After the stop of a quantum cluster that holds the first (or, last = true,
// the last) grid point along axis (1 = x): the line that says why and the
// nodes of the grid whose first (last) cell the cluster's regions cover.
void place_cluster_at_border(int cluster, int axis = 1, bool last = false);
// The entry of $quantum-cluster that gives the regions of a quantum cluster,
// and the coordinates of each of those regions in $quantum-regions.
void place_quantum_cluster(int cluster);
// The line of the entry of `keyword` whose `number_item` is `number` and that
// gives the list `list_item` (e.g. the cluster numbers of a material), in the
// compact labels; line 0 where no entry does.
void place_numbered_list(std::string_view keyword, std::string_view number_item, int number,
                         std::string_view list_item);

} // namespace sq3::block_entries
