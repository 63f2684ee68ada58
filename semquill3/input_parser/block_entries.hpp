// A walk over the entries of one keyword block of the input file, for the
// section readers that read a block entry by entry: the first fetch after
// next() moves to the next entry (the block's first one at the start), every
// further fetch reads the same entry. The walk remembers the specifier asked
// for last and the input line of the last value found, so that a reader can
// name the place of a bad or missing value.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::block_entries {

class entries {
  public:
    explicit entries(std::string_view keyword) : keyword_(keyword) {}

    // Moves on to the next entry; false once the block's last entry was read
    // (or the input has no such block).
    bool next();

    // Each returns whether the current entry gives the specifier; only then
    // is the value written (a text is cleared first, an array pointer is
    // cleared when the entry does not give it).
    bool get(std::string_view specifier, int& value);
    bool get(std::string_view specifier, double& value);
    bool get(std::string_view specifier, std::string& value);
    bool get(std::string_view specifier, const std::vector<int>*& value);
    bool get(std::string_view specifier, const std::vector<double>*& value);

    const std::string& keyword() const { return keyword_; }
    // The specifier of the last fetch, and the input line of the last value
    // the entry gave (0 before any).
    const std::string& specifier() const { return specifier_; }
    int line() const { return line_; }

  private:
    template <class T, class F> bool fetch(std::string_view specifier, T& value, F accessor);

    std::string keyword_;
    std::string specifier_;
    int line_ = 0;
    bool started_ = false; // the block's first entry has been asked for
    bool moving_ = false;  // the next fetch moves to the next entry
    bool last_ = false;    // the current entry is the block's last one
};

// "yes", "Yes", "YES" give true, "no", "No", "NO" false, anything else nothing.
std::optional<bool> yes_no(std::string_view value);

// The labels of the three lines that name where a bad value stands.
struct place_labels {
    std::string_view line;
    std::string_view keyword;
    std::string_view specifier;
    bool padded = false; // keyword and specifier at their full 89-character width
};

// Writes the line number, the keyword and the specifier of the walk's last
// fetch with the labels.
void place_lines(const entries& e, const place_labels& labels);

// Writes a label followed by the values in free format, on one line.
void values_line(std::string_view label, const std::vector<int>& values);
void values_line(std::string_view label, const std::vector<double>& values);

} // namespace sq3::block_entries
