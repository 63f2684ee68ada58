// The parts every section of the NEGF input reader is made of: the walk
// over a keyword's entries with the input line that the reader reports,
// the hint blocks of absent keys, the three kinds of yes/no switch and the
// checks that stop the run.
//
// The NEGF sections print, for an absent key, a hint and the place: the
// line of the last value the reader found in any section (-1 while it
// stands in a section the file lacks), the keyword and the specifier. So
// every section walk of one call of input_start shares one line number.
#pragma once

#include "input_parser/block_entries.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::input_driver_mod::keys {

// The walk over the entries of one NEGF section.
class section {
  public:
    section(std::string_view keyword, int& line) : e_(keyword), line_(line) {}

    bool next() { return e_.next(); }
    // Fetches a value of the current entry; true when the entry gives it.
    template <class T> bool get(std::string_view specifier, T& value) {
        const bool present = e_.get(specifier, value);
        if (present)
            line_ = e_.line();
        else if (!e_.found())
            line_ = -1;
        return present;
    }

    int line() const { return line_; }
    const std::string& keyword() const { return e_.keyword(); }
    // The specifier of the last fetch.
    const std::string& specifier() const { return e_.specifier(); }

  private:
    block_entries::entries e_;
    int& line_;
};

// The hint lines of an absent or unusable key, each followed by the place.
enum class hint { integer, real, yes_no, no_yes, acoustic };
void hint_block(const section& s, hint kind);
// The place alone: "Line:", "Keyword:", "Specifier:".
void place(const section& s);
// The place within a sentence: " (line 80 of run.in, $global-parameters-NEGF)".
std::string where(const section& s, int line);

// "yes", "Yes", "YES".
bool is_yes(std::string_view value);
// "no", "No", "NO".
bool is_no(std::string_view value);

// The switches that take any word: a word that is none of the spellings of
// yes and no (nor "periodic", where `periodic` says it means yes) is taken
// as the reader takes it, `taken` ("yes", "no" or "as before"); this writes
// the line that says so and names the place:
//   "Warning: ballistic-calculation = other (line 57, $scattering-mechanisms)
//    is neither yes nor no: taken as no."
void other_word_as(const section& s, std::string_view value, std::string_view taken, bool periodic = false);
inline void other_word(const section& s, std::string_view value, bool on) {
    other_word_as(s, value, on ? "yes" : "no");
}

// A strict yes/no entry: true or false, or the wrong-entry report of the
// reader and a stop.
bool strict_yes_no(const section& s, const std::string& value);
// The same with the key's own report.
bool strict_yes_no_own(const section& s, const std::string& value);

// Stops with the report of a count below `minimum`.
[[noreturn]] void below_minimum(const section& s, int value, int minimum);
// Stops unless the list holds `expected` values.
void check_count(const section& s, const std::vector<double>& values, std::size_t expected);

// A text with a separator at its end, so that file names can follow it.
std::string as_directory(std::string_view name);

} // namespace sq3::input_driver_mod::keys
