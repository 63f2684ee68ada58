// The readers of the profiles graded along one axis: linear (kind 8),
// parabolic (21), Fermi-function (24), and the read-only xy-linear (17) and
// xy-constant (16).
#include "input_parser/alloy/alloy_messages.hpp"
#include "input_parser/alloy/alloy_records.hpp"
#include "input_parser/read_profile_parameters/profile_entry.hpp"
#include "input_parser/read_profile_parameters/profile_readers.hpp"

#include "common/one_based.hpp"

#include <cstdlib>
#include <string>

namespace sq3::read_profile_parameters {

namespace {

namespace ar = alloy_records;
namespace msg = alloy_messages;
namespace pa = mod_para_alloy;

// Smallest distance allowed between the two positions of a checked profile. It also excludes equal
// positions, and so keeps the alloy function from overflowing over a vanishing range.
constexpr double smallest_range = 1e-30;

// plain checks contents and positions, fermi does the same and reads two more values, xy skips
// these checks. The orientation is tested for all three.
enum class graded { plain, fermi, xy };

// Begins a report on the two positions and leaves it open: the caller adds the rule that was
// broken and the values found, then calls msg::end().
void position_lines(const profile_entry& e, std::string_view first) {
    e.frame();
    msg::line(first);
    msg::keyword_line();
    msg::specifier_line("vary-from-pos-to-pos");
    msg::line(" Input for variation in position is expected in the form:");
}

// Reads the part common to the graded kinds; start() has already set name and number. For
// graded::fermi, f must point to a record, normally the same object as p, because the origin and
// lambda are written through it. The other kinds may leave it null, as it is not touched for them.
void read_graded(ar::type_linear& p, graded kind, profile_entry& e, ar::type_fermifunction* f = nullptr) {
    const auto& from_to = e.doubles("xalloy-from-to", 2);
    if (kind != graded::xy) e.check_contents("xalloy-from-to", from_to);
    p.xalloy_from_to = {from_to[0], from_to[1]};

    const auto& positions = e.doubles("vary-from-pos-to-pos", 2);
    if (kind != graded::xy) {
        // The difference is tested in two steps to give two messages. Positions 5 and 3 give -2
        // and are reported as reversed; 5 and 5 give 0, pass the first test and are caught by the
        // second as too close.
        const double d = positions[1] - positions[0];
        if (d < 0.0) {
            position_lines(e, " Unexpected input for");
            msg::line(" lower position , higher position . I`ve found");
            msg::line(e.value_line("vary-from-pos-to-pos", positions));
            msg::end();
        }
        if (d < smallest_range) {
            position_lines(e, " Unpleasent input for");
            msg::line(" lower position , higher position , whereby these quantities");
            msg::line(" should differ by at least 10^-30. I`ve found");
            msg::line(e.value_line("vary-from-pos-to-pos", positions));
            msg::line(" This limitation is only to avoid overflow in alloy function");
            msg::line(" If you don`t like it, change the corresponding number in");
            msg::line(" this subroutine.");
            msg::end();
        }
    }
    p.vary_from_pos_to_pos = {positions[0], positions[1]};

    if (kind == graded::fermi) {
        const double origin = e.doubles("origin", 1)[0];
        // The origin must lie strictly between the two positions: for 0 and 10, an origin of 5
        // passes, while 0 and 10 themselves stop. The test needs the positions to be in ascending
        // order, which the steps above have ensured for this kind.
        if (origin <= positions[0] || origin >= positions[1]) {
            e.frame();
            msg::line(" Unpleasent input for");
            msg::keyword_line();
            msg::specifier_line("origin");
            msg::line(" For input of origin of Fermi function it must hold:");
            msg::line(" I found:");
            msg::line(" origin          =", msg::value(origin));
            msg::end();
        }
        f->origin = origin;
        f->fermi_function_lambda = e.number("Fermi-function-lambda");
    }

    const auto& orientation = e.integers("orientation", 3);
    std::copy(orientation.begin(), orientation.end(), p.orientation.begin());
    int sum = 0;
    for (const int a : orientation)
        sum += std::abs(a);
    // Exactly one axis may be chosen. The sum uses absolute values, so 0 -1 0 passes like 0 1 0,
    // while 1 1 0 gives 2 and 0 0 0 gives 0, and both stop.
    if (sum != 1) {
        e.frame();
        msg::line(" Inconsistent input for");
        msg::keyword_line();
        msg::specifier_line("orientation");
        msg::line(" Only one of the following entries allowed:");
        msg::line(" 1 0 0  ||  0 1 0  ||  0 0 1");
        msg::line(" What I`ve found is: ", msg::values(orientation));
        msg::end();
    }
}

// Selects the record by its one-based instance and stores the number and the name, cut to 89
// characters. The result refers into the vector, so the vector must not be resized while a reader
// still works on it.
template <class R>
R& start(std::vector<R>& records, int instance, int function_number, std::string_view name) {
    auto& p = at1(records, instance);
    p.function_name = std::string(name.substr(0, 89));
    p.function_number = function_number;
    return p;
}

} // namespace

void read_para_linear(int instance, int function_number, std::string_view function_name,
                      int material_number) {
    auto& p = start(pa::para_linear, instance, function_number, function_name);
    profile_entry e("read_para_linear.", function_name, material_number);
    read_graded(p, graded::plain, e);
}

// Reads the same values under the same rules as the linear kind; the difference lies in the record
// vector and in the routine name used for reports.
void read_para_parabolic(int instance, int function_number, std::string_view function_name,
                         int material_number) {
    auto& p = start(pa::para_parabolic, instance, function_number, function_name);
    profile_entry e("read_para_parabolic.", function_name, material_number);
    read_graded(p, graded::plain, e);
}

void read_para_fermifunction(int instance, int function_number, std::string_view function_name,
                             int material_number) {
    auto& p = start(pa::para_fermifunction, instance, function_number, function_name);
    profile_entry e("read_para_FermiFunction.", function_name, material_number);
    // The record goes in twice: as the linear part it contains through its base type, and by
    // pointer for the two fields that the base does not have.
    read_graded(p, graded::fermi, e, &p);
}

// Goes through the same specifiers as the linear kind, but contents and positions are stored as
// entered, so the second position may be lower than the first or equal to it.
void read_para_xy_linear(int instance, int function_number, std::string_view function_name,
                         int material_number) {
    auto& p = start(pa::para_xy_linear, instance, function_number, function_name);
    profile_entry e("read_para_xy_linear", function_name, material_number);
    read_graded(p, graded::xy, e);
}

// Has no positions and no orientation, so it bypasses read_graded and takes a single content,
// stored as entered.
void read_para_xy_constant(int instance, int function_number, std::string_view function_name,
                           int material_number) {
    auto& p = start(pa::para_xy_constant, instance, function_number, function_name);
    profile_entry e("read_para_xy_constant", function_name, material_number);
    p.xalloy = e.number("xalloy");
}

} // namespace sq3::read_profile_parameters
