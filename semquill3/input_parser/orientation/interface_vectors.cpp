/*
 * Settles one growth axis for each material in three layers: the database default, then a run-wide
 * value from the input, then values for single materials. The database is read first because its
 * list of allowed axes and its count of numbers per axis are what the later values are checked
 * against. A `context` travels along and is updated before each check, so that `error` can name
 * the block, line and axis at fault. Errors end the run; an axis that points out of the simulated
 * directions only draws a warning at the end.
 */
#include "input_parser/orientation/interface_vectors.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/orientation/orientation_text.hpp"

#include <algorithm>
#include <string>

namespace sq3::mod_interface_vectors {

namespace {

using block_entries::entries;
using block_entries::source;

constexpr std::string_view head = "ERROR detected in SUBROUTINE interface_vectors().";
constexpr std::string_view defaults_keyword = "$domain-coordinates-defaults";
constexpr std::string_view specifier = "growth-coordinate-axis";

// What a message tells about the value that caused it.
struct context {
    // The block being read. interface_vectors changes it on entering a new block, so that `place`
    // names the right one.
    std::string keyword;
    int line = 0;
    // Set once from the database and kept for the checks of all later blocks.
    int npa = 0;
    std::vector<int> axis;
};

void place(const context& c) {
    out::line("Keyword   : " + c.keyword);
    out::line("Specifier : " + std::string(specifier));
    orientation_text::line("Line      : ", {c.line});
}

void per_axis_lines(const context& c) {
    orientation_text::line("numbers-per-axis = ", {c.npa});
    out::line("numbers-per-axis specifies how many numbers are needed to");
}

void not_allowed_lines(const context& c) {
    orientation_text::line("The growth-coordinate-axis", c.axis, " could not be found in the");
    out::line("class of allowed growth coordinate axes, specified by");
}

// Numbers 1 to 3 concern the database, 4 to 6 the run-wide axis, 8 and 9 the axis of a material.
// Fill c before the call: the count printed in 2, 5 and 8 is the size of c.axis, and the block
// named in 4 to 9 is c.keyword.
[[noreturn]] void error(int number, const context& c) {
    out::line(head);
    const int length = static_cast<int>(c.axis.size());
    switch (number) {
    case 1:
        out::line("Database is corrupted.");
        out::line("keyword   = " + std::string(defaults_keyword));
        per_axis_lines(c);
        out::line("specify one axis. The amount of numbers given for");
        out::line("specifier = axes-possible is expected to be a multiple of");
        orientation_text::line("numbers-per-axis = ", {c.npa});
        break;
    case 2:
        out::line("Database is corrupted.");
        out::line("keyword   = " + std::string(defaults_keyword));
        per_axis_lines(c);
        orientation_text::line("specify one axis. However, you used ", {length}, " numbers");
        out::line("to specify the growth-coordinate-axis.");
        break;
    case 3:
        out::line("Database is corrupted.");
        out::line("keyword   = " + std::string(defaults_keyword));
        out::line("specifier = growth-coordinate-axis");
        not_allowed_lines(c);
        out::line("specifier = axes-possible under the same keyword.");
        break;
    case 4:
        out::line("Multiple entries in input file for a `unique` quantity.");
        place(c);
        break;
    case 5:
    case 8:
        out::line("Inconsistent input.");
        place(c);
        orientation_text::line("Amount of numbers found for specifier is ", {length});
        out::line("This is inconsistent with the database settings for:");
        out::line("keyword   = " + std::string(defaults_keyword));
        per_axis_lines(c);
        orientation_text::line("specify one axis. However, you used ", {length}, " numbers");
        out::line(number == 5 ? "to specify the growth-coordinate-axes."
                              : "to specify the growth-coordinate-axis.");
        break;
    case 6:
    case 9:
        out::line("Inconsistent input.");
        place(c);
        not_allowed_lines(c);
        out::line("specifier = axes-possible in the database under");
        out::line("keyword = " + std::string(defaults_keyword) + ".");
        break;
    default:
        break;
    }
    stop();
}

// A value of the database keyword, which it must give.
template <class T> T database_value(entries& e, std::string_view name) {
    T value{};
    if (!e.get(name, value)) {
        out::line(head);
        out::line("Missing entry in database - without damaging even the db_keys");
        out::line("Keyword   : " + std::string(defaults_keyword));
        out::line("Specifier : " + std::string(name));
        stop();
    }
    return value;
}

bool allowed(const std::vector<std::vector<int>>& possible, const std::vector<int>& axis) {
    // The comparison is exact, number by number and in length: [0 0 2] or [0 0 -1] does not match
    // a listed [0 0 1], although it lies along the same line.
    return std::find(possible.begin(), possible.end(), axis) != possible.end();
}

} // namespace

void interface_vectors(int n, std::vector<std::array<int, 3>>& int_vecs) {
    context c;
    c.keyword = defaults_keyword;

    // The allowed axes and the default one.
    std::vector<std::vector<int>> possible;
    std::vector<int> g;
    {
        entries e(defaults_keyword, source::database);
        e.next();
        c.npa = database_value<int>(e, "numbers-per-axis");
        const auto* axes = database_value<const std::vector<int>*>(e, "axes-possible");
        const auto* dflt = database_value<const std::vector<int>*>(e, specifier);
        // A negative count would turn into a huge unsigned number, so it is raised to 0 first. The
        // test for c.npa < 1 must then stand before the remainder, which would otherwise divide by
        // zero. With 3 numbers per axis, 9 numbers give three axes and 10 end the run.
        const auto npa = static_cast<std::size_t>(std::max(c.npa, 0));
        if (c.npa < 1 || axes->size() % npa != 0) error(1, c);
        for (std::size_t j = 0; j < axes->size() / npa; ++j)
            possible.emplace_back(axes->begin() + static_cast<std::ptrdiff_t>(j * npa),
                                  axes->begin() + static_cast<std::ptrdiff_t>((j + 1) * npa));
        // Copied, because g is needed after `e` has gone out of scope and may be replaced by the
        // input value.
        g = *dflt;
        c.axis = g;
        if (g.size() != npa) error(2, c);
        if (!allowed(possible, g)) error(3, c);
    }

    // The growth axis of the run, in the last entry of "$domain-coordinates".
    c.keyword = "$domain-coordinates";
    for (entries e(c.keyword); e.next();) {
        const std::vector<int>* axis = nullptr;
        if (!e.get(specifier, axis)) continue;
        c.line = e.line();
        c.axis = *axis;
        // The axis must stand in the last entry of the block: any entry after it ends the run,
        // even one without an axis, while earlier entries without one are skipped. The line is
        // taken before this call because next() moves on to another entry.
        if (e.next()) error(4, c);
        if (static_cast<int>(axis->size()) != c.npa) error(5, c);
        g = *axis;
    }
    c.axis = g;
    // Without an input value g is still the default, which has already passed this test in the
    // database part.
    if (!allowed(possible, g)) error(6, c);

    // The rows of int_vecs are three integers wide, and the code below reads elements 1 to 3 of
    // each axis. This check has to come before the first such read.
    if (c.npa != 3) {
        out::line(head);
        out::line("Wrong allocation at dim b for int_vecs(a,b)");
        out::line("Allocation was done in SUBROUTINE material_orientation(...)");
        orientation_text::line("Allocation was for b = ", {3});
        orientation_text::line("Expected from database settings for b = ", {c.npa});
        stop();
    }
    const std::array<int, 3> run_wide{at1(g, 1), at1(g, 2), at1(g, 3)};
    // Every row is filled before the materials are read, so a material without an axis of its own
    // keeps the run-wide one.
    std::fill(int_vecs.begin(), int_vecs.end(), run_wide);

    // The growth axes of single materials; a later entry overrides an earlier one.
    c.keyword = "$material";
    for (entries e(c.keyword); e.next();) {
        // Asked for before the specifier is looked up, so material_number also runs for entries
        // that give no axis.
        const int k = orientation_text::material_number(e, n, head);
        const std::vector<int>* axis = nullptr;
        if (!e.get(specifier, axis)) continue;
        c.line = e.line();
        c.axis = *axis;
        if (static_cast<int>(axis->size()) != c.npa) error(8, c);
        if (!allowed(possible, *axis)) error(9, c);
        at1(int_vecs, k) = {at1(*axis, 1), at1(*axis, 2), at1(*axis, 3)};
    }

    // An axis with a component along an axis the domain does not extend
    // along is kept, with a warning.
    const auto& orientation = module_common_masks::simulation_orientation;
    for (const auto& row : int_vecs) {
        bool outside = false;
        // A flag of 1 leaves the component as it is and a flag of 0 turns it into 0, so the two
        // sides differ just where a nonzero component meets a 0. Axis (0, 0, 1) with orientation
        // (1, 0, 0) gives 0 against 1 at m = 3 and is outside.
        for (int m = 1; m <= 3; ++m)
            if (at1(row, m) * at1(orientation, m) != at1(row, m)) outside = true;
        if (!outside) continue;
        // Written once per material, so a run-wide axis that lies outside is reported again for
        // each material that uses it.
        out::line(" Warning detected in SUBROUTINE interface_vectors(): Inconsistent input.");
        out::write("(A,3I2,A)", {" Growth coordinate axis = ", row[0], row[1], row[2],
                                 " is not within simulated subspace specified by:"});
        out::write("(A,3I2)", {" simulation-orientation = ", at1(orientation, 1), at1(orientation, 2),
                               at1(orientation, 3)});
    }
}

} // namespace sq3::mod_interface_vectors
