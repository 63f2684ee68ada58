// The parts from which the reader of "$numeric-control" is built: the state
// of the entry being read, the table row of one specifier (its name, the kind
// of value it fetches and what happens when the entry gives it or not), and
// the shared shapes of most rows: numbers with their confirmation lines,
// yes/no flags, and choices among fixed spellings. Handlers whose behaviour
// fits none of these shapes are written out where they are listed.
//
// Only the reader's own source files include this header.
#pragma once

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "input_parser/block_entries.hpp"

#include <array>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sq3::get_control_numeric::detail {

inline constexpr std::string_view keyword = "$numeric-control";
// Width of the text buffer the values are compared in; reports print
// keyword, specifier and entry at this width where a style asks for it.
inline constexpr std::size_t text_width = 89;

enum class kind { integer, real, text, real_array };

// One specifier of the entry being read.
struct entry {
    int dim = 0;        // the entry's "simulation-dimension"
    bool match = false; // the entry dimension is the simulation's
    std::string_view specifier;
    kind type = kind::text;
    int line = 0; // input line of the value
    int i = 0;    // the value, by kind
    double x = 0.0;
    std::string c;
    const std::vector<double>* v = nullptr;

    // "1D", "2D" or "3D".
    std::string d() const { return std::to_string(dim) + "D"; }
    // The text with every "%D" replaced by d().
    std::string dim_text(std::string_view text) const;
};

using action = std::function<void(entry&)>;

struct handler {
    std::string_view specifier;
    kind type;
    action present;
    action absent{}; // empty: an entry without the specifier changes nothing
};

// When a confirmation is printed: for every entry that gives the specifier,
// or only for entries of the simulation's own dimension.
enum class when { always, on_match };
inline bool echoes(const entry& e, when w) {
    return w == when::always || e.match;
}

// A setting stored once per dimension, or (all three the same) once per run.
template <class T> struct target {
    std::array<T*, 3> v;
    T& operator()(const entry& e) const { return *at1(v, e.dim); }
};
template <class T> target<T> per_dim(T& v1, T& v2, T& v3) {
    return {{&v1, &v2, &v3}};
}
template <class T> target<T> single(T& v) {
    return {{&v, &v, &v}};
}

// The label sets of the error reports.
enum class style {
    dimension,
    narrow,
    narrow_trimmed,       // narrow labels, keyword and specifier trimmed
    narrow_trimmed_entry, // narrow, but "Your wrong entry was: " and the entry trimmed
    medium,
    medium_full_entry,
    wide,
    wide_12,
    luttinger,
};

// Prints the message lines (free format), then the located lines of the
// style, and ends the run.
[[noreturn]] void report(const entry& e, style s, std::initializer_list<std::string_view> message);
// The located lines only, after message lines the caller printed itself.
void located_lines(const entry& e, style s);

// The accepted yes/no spellings; nothing for any other text.
using block_entries::yes_no;

// The value padded with blanks to the width of its stored field.
std::string field(std::string_view value, std::size_t width);

// A number with its confirmation: the lines are printed in free format, the
// value behind the last one (a "%D" in them names the entry dimension).
handler int_setting(std::string_view specifier, target<int> t, when w, std::vector<std::string_view> lines);
handler real_setting(std::string_view specifier, target<double> t, when w,
                     std::vector<std::string_view> lines);
// A double confirmed in one fixed-layout line: the text, then the value in
// engineering notation (format "(A,ENw.d)").
handler real_setting_en(std::string_view specifier, target<double> t, when w, std::string_view text,
                        std::string_view en_format);

// A yes/no flag. The echo lines are printed in free format, or as they are
// with fixed_layout; an unaccepted value gets the report with the message.
struct flag_row {
    std::string_view specifier;
    target<bool> t;
    std::vector<std::string_view> yes_lines;
    std::vector<std::string_view> no_lines;
    style error_style;
    std::string_view message = "Input for this flag should be 'yes' or 'no'.";
    when w = when::always;
    bool fixed_layout = false;
};
handler flag_setting(flag_row row);

// One row of a choice table: the accepted spellings and what they do.
struct choice {
    std::vector<std::string_view> spellings;
    action act;
};
// Compares the entry with the rows in order and runs the first that lists
// it; otherwise calls reject (which ends the run).
void choose(entry& e, const std::vector<choice>& rows, const std::function<void(const entry&)>& reject);

// The specifiers the reader fetches after "simulation-dimension", in its
// order, with the type word each is fetched as.
std::vector<std::pair<std::string_view, std::string_view>> reading_order();

// The handlers of each topic, in the reader's order.
// Input line of "current-poisson-lin-eq-solv" for the simulation's own
// dimension; 0 when no entry gives it.
extern int solver_line;

void add_solver_handlers(std::vector<handler>& h);       // debug, strain, Newton, current, current problem
void add_schroedinger_handlers(std::vector<handler>& h); // single-band and k.p
void add_potential_and_switch_handlers(std::vector<handler>& h); // potential, boundaries, scaling, switches
void add_manybody_handlers(std::vector<handler>& h); // exchange-correlation, excitons, tight binding, CBR

} // namespace sq3::get_control_numeric::detail
