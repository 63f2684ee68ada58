/*
 * Serves the limits of one database block from memory after a first look-up. Each accessor gives
 * cached its slot in the shared kept and a lambda that reads the limit, and the lambda runs only
 * while the slot is empty. The lowest temperature is read by single_entry, which counts the
 * entries of the whole block; the other limits go through given_once, which counts only the
 * entries that give the specifier. A wrong count prints a report and ends in stop(), so an
 * accessor returns only a limit that was found. After reset the next call reads the database
 * again.
 */
#include "input_parser/program_restrictions.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/text_util.hpp"

#include <optional>
#include <string>
#include <vector>

namespace sq3::program_restrictions {

namespace {

// The report of a limit that is not given in exactly one entry: the banner,
// "I`ve found <n>" with its tail, the further lines, then keyword, specifier
// and the database line of the last value found.
struct count_report {
    std::string_view banner = "Oh no - you`re starting to damage your data base";
    std::string_view found_tail; // nothing after the count when empty
    // Views, not copies of the text: the characters must outlive the report, which holds for the
    // string literals used here.
    std::vector<std::string_view> lines;
    std::string_view specifier_label = "Corresponding specifier is: ";
};

// Starts with a blank because it follows the count in the same print call, and the sentence runs
// on into the first of the lines below.
constexpr std::string_view unique_quantity = " entries for a quantity which should be";
// Built during static initialisation, unlike the constexpr tail above, so the accessors that use
// it must not be called from a static initialiser of another source file.
const std::vector<std::string_view> unique_quantity_lines = {
    "uniquely defined. Better you don`t touch this part of the",
    "program before you've learned whats going on in it."};

// A limit that exactly one entry of the keyword must give; the other entries
// may lack it.
template <class T> limit<T> given_once(std::string_view specifier, const count_report& report) {
    limit<T> l;
    // Value and line are filled during the count, so l is complete as soon as the count turns out
    // to be 1.
    const int count =
        block_entries::count_given(keyword, block_entries::source::database, specifier, l.value, l.line);
    // With three entries of which one gives the specifier, the count is 1 and the limit stands.
    // Counts of 0 and 2 both fall through to the report, even if the two entries agree on the
    // value.
    if (count == 1) return l;
    out::print({report.banner});
    if (report.found_tail.empty())
        out::print({"I`ve found ", count});
    else
        out::print({"I`ve found ", count, report.found_tail});
    for (std::string_view s : report.lines)
        out::print({s});
    out::print({"Corresponding keyword is  : ", keyword});
    out::print({report.specifier_label, specifier});
    out::print({"Last input found in line number = ", l.line});
    // Nothing is returned after this call: the function relies on stop() not coming back.
    stop();
}

// The report of the lowest temperature, in the words of the temperature reader.
[[noreturn]] void temperature_report(std::string_view headline, std::string_view specifier,
                                     std::string_view last_line = {}) {
    out::line("!-------------------------------------------------------------------------!");
    out::line("!------ ERROR in subroutine read_global_parameters.    -------------------!");
    out::line("!-------------------------------------------------------------------------!");
    out::line(headline);
    out::line(" Keyword   = " + input_parser::padded(keyword, 89));
    out::line(" Specifier = " + input_parser::padded(specifier, 89));
    if (!last_line.empty()) out::line(last_line);
    stop();
}

// A limit of a keyword that must hold exactly one entry, which must give it.
limit<double> single_entry(std::string_view specifier) {
    block_entries::entries e(keyword, block_entries::source::database);
    limit<double> l;
    bool present = false;
    // The walk has to reach its end, since line() and walked() are read after it. Each entry
    // overwrites present, which therefore tells about the last one; that is enough, as a block
    // with several entries is refused below.
    while (e.next())
        present = e.get(specifier, l.value);
    l.line = e.line();
    // Tested before present, so an empty block (0 entries walked) is reported as not unique and
    // not as lacking the specifier. Past this test, present speaks of the only entry.
    if (e.walked() != 1)
        temperature_report(" Entries in database are not unique!", specifier,
                           " Last entry was found in line no. " + std::to_string(l.line) + " of database.");
    if (!present) temperature_report(" Could not find required entry in database!", specifier);
    return l;
}

// An empty slot means not read yet. No value of a limit is reserved for that, so a limit of 0 is
// kept like any other.
struct cache {
    std::optional<limit<double>> lowest_temperature;
    std::optional<limit<int>> min_dimension, max_dimension;
    std::optional<limit<double>> minimum_factor, maximum_factor, delta;
    std::optional<limit<double>> minimum_width, maximum_width;
    std::optional<limit<int>> maximum_points;
};
cache kept;

// The slot is filled only once read has returned, and the caller gets a reference into it, not a
// copy. T is deduced from the slot, so the lambda must deliver a limit of the same type.
template <class T, class Read> const limit<T>& cached(std::optional<limit<T>>& slot, Read read) {
    if (!slot) slot = read();
    return *slot;
}

} // namespace

// The one limit that depends on the shape of the whole block. If the block is split into two
// entries, one with the grid widths and one with the rest, the other limits can still be read, but
// this call ends the run.
const limit<double>& lowest_temperature_allowed() {
    return cached(kept.lowest_temperature, [] { return single_entry("lowest-temperature-allowed"); });
}

// Members of the report that are not named keep the defaults of count_report, here the banner. The
// label differs from its default only by a second blank after the colon.
const limit<int>& min_dimension_domain() {
    return cached(kept.min_dimension, [] {
        return given_once<int>("min_dimension_domain",
                               {.found_tail = " entries for the minimum dimension",
                                .lines = {"of the simulation domain. Better you don`t touch this part",
                                          "of the program before you've learned whats going on in it"},
                                .specifier_label = "Corresponding specifier is:  "});
    });
}

const limit<int>& max_dimension_domain() {
    return cached(kept.max_dimension, [] {
        return given_once<int>("max_dimension_domain",
                               {.banner = "Oh no - you`re starting to damage your data base!",
                                .found_tail = " entries for the maximum dimension",
                                .lines = {"of the simulation domain. Better you don`t touch this part",
                                          "of the program before you've learned whats going on in it"}});
    });
}

const limit<double>& minimum_grid_factor() {
    return cached(kept.minimum_factor, [] {
        return given_once<double>("minimum-grid-factor",
                                  {.found_tail = " entries for the smallest grid factor",
                                   .lines = {"which I can handle. Better you don`t touch this part of the",
                                             "program before you've learned whats going on in it"}});
    });
}

// The empty braces leave tail and lines empty, so this report goes from the bare count straight to
// the keyword.
const limit<double>& maximum_grid_factor() {
    return cached(kept.maximum_factor, [] { return given_once<double>("maximum-grid-factor", {}); });
}

const limit<double>& delta_to_treat_grid_factor_as_one() {
    return cached(kept.delta, [] {
        return given_once<double>("delta-to-treat-grid-factor-as-one",
                                  {.found_tail = " entries although exactly one",
                                   .lines = {"is expected. Better you don`t touch this part of the",
                                             "program before you've learned whats going on in it"}});
    });
}

// Shares its wording with the next two accessors; a change to unique_quantity_lines changes all
// three reports.
const limit<double>& minimum_grid_width() {
    return cached(kept.minimum_width, [] {
        return given_once<double>("minimum-grid-width",
                                  {.found_tail = unique_quantity, .lines = unique_quantity_lines});
    });
}

const limit<double>& maximum_grid_width() {
    return cached(kept.maximum_width, [] {
        return given_once<double>("maximum-grid-width",
                                  {.found_tail = unique_quantity, .lines = unique_quantity_lines});
    });
}

const limit<int>& maximum_number_of_grid_points() {
    return cached(kept.maximum_points, [] {
        return given_once<int>("maximum-number-of-grid-points",
                               {.found_tail = unique_quantity, .lines = unique_quantity_lines});
    });
}

void reset() {
    // Assigning an empty cache clears every slot at once, also one added to the struct later.
    // References handed out earlier are invalid from here on, so a caller that outlives a reset
    // must keep the value or ask again.
    kept = {};
}

// Never read by name: the object exists for its constructor, which receives reset.
const run_state::registrar registered{reset};

} // namespace sq3::program_restrictions
